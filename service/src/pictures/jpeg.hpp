#pragma once
// A structural check of uploaded JPEG bytes: enough to refuse anything that is not one whole
// baseline or progressive JPEG picture of sane size, without decoding the pixels.
#include <cstdint>
#include <string>
#include <string_view>

namespace dojova::pictures {

struct JpegInfo {
  bool ok = false;
  std::string problem;  // when !ok: a short stable reason ("no_soi", "truncated", ...)
  int width = 0;
  int height = 0;
};

// Walks the segments from SOI to EOI: a frame header (SOF) with 1..max_side pixels each way
// must come before the first scan, scans must be complete, and nothing may follow EOI.
JpegInfo inspect_jpeg(std::string_view bytes, int max_side);

}  // namespace dojova::pictures
