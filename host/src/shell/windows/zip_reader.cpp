/*
 * Reads entries from a zip archive held entirely in memory. list_zip finds the end record, walks
 * the central directory and returns one ZipEntry per record; extract_zip_entry follows an entry's
 * offset to its local header and returns the content once length and CRC-32 agree. No state is
 * kept between the calls, so both must be given the same archive bytes.
 */
#include "shell/windows/zip_reader.hpp"

#include <zlib.h>

namespace dojova::shell::windows {
namespace {

constexpr std::uint64_t kMaxEntryBytes = 1024ull * 1024 * 1024;

// Builds a little-endian value byte by byte, so alignment and host byte order do not matter: 50 4b
// 05 06 reads as 0x06054b50. The caller must have checked that four bytes exist at `at`.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

const Error kDamaged{"the update archive is damaged"};

}  // namespace

Result<std::vector<ZipEntry>> list_zip(std::span<const std::uint8_t> a) {
  // The end-of-central-directory record sits in the last 22 + 65535 bytes.
  if (a.size() < 22) return kDamaged;
  std::size_t eocd = a.size() - 22;
  const std::size_t lowest = a.size() > 22 + 65535 ? a.size() - 22 - 65535 : 0;
  // Searches backwards because a comment of up to 65535 bytes may follow the record. Starting 22
  // bytes before the end keeps the reads at +10 and +16 inside the archive.
  while (u32(a, eocd) != 0x06054b50) {
    if (eocd == lowest) return kDamaged;
    --eocd;
  }
  const std::uint16_t count = u16(a, eocd + 10);
  std::size_t at = u32(a, eocd + 16);
  std::vector<ZipEntry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + 46 > a.size() || u32(a, at) != 0x02014b50) return kDamaged;
    ZipEntry e;
    e.method = u16(a, at + 10);
    e.crc32 = u32(a, at + 16);
    e.compressed_size = u32(a, at + 20);
    e.size = u32(a, at + 24);
    const std::size_t name_len = u16(a, at + 28), extra_len = u16(a, at + 30),
                      comment_len = u16(a, at + 32);
    e.local_header_offset = u32(a, at + 42);
    if (at + 46 + name_len + extra_len + comment_len > a.size()) return kDamaged;
    e.name.assign(reinterpret_cast<const char*>(a.data() + at + 46), name_len);
    entries.push_back(std::move(e));
    at += 46 + name_len + extra_len + comment_len;
  }
  return entries;
}

Result<std::vector<std::uint8_t>> extract_zip_entry(std::span<const std::uint8_t> a,
                                                    const ZipEntry& e) {
  const std::size_t at = e.local_header_offset;
  if (at + 30 > a.size() || u32(a, at) != 0x04034b50) return kDamaged;
  // The lengths come from the local header, whose extra field may differ in size from the one in
  // the central directory.
  const std::size_t data = at + 30 + u16(a, at + 26) + u16(a, at + 28);
  // `data` is compared with the archive size first, so the subtraction cannot wrap. The size cap
  // applies before the output is allocated.
  if (data > a.size() || e.compressed_size > a.size() - data || e.size > kMaxEntryBytes)
    return kDamaged;
  std::vector<std::uint8_t> out(e.size);
  const auto* in = a.data() + data;
  if (e.method == 0) {
    if (e.compressed_size != e.size) return kDamaged;
    std::copy(in, in + e.size, out.begin());
  } else if (e.method == 8) {
    z_stream z{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return kDamaged;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(e.compressed_size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool complete = rc == Z_STREAM_END && z.total_out == e.size;
    inflateEnd(&z);
    if (!complete) return kDamaged;
  } else {
    return Error{"the update archive uses an unsupported compression"};
  }
  if (crc32(0L, out.data(), static_cast<uInt>(out.size())) != e.crc32) return kDamaged;
  return out;
}

}  // namespace dojova::shell::windows
