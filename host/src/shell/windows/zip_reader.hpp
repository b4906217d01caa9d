#pragma once
// Just enough of the zip format to take an installer out of a release archive: the central
// directory, stored and deflated entries, sizes and CRC checked.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace dojova::shell::windows {

struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_header_offset = 0;
};

Result<std::vector<ZipEntry>> list_zip(std::span<const std::uint8_t> archive);
Result<std::vector<std::uint8_t>> extract_zip_entry(std::span<const std::uint8_t> archive,
                                                    const ZipEntry& entry);

}  // namespace dojova::shell::windows
