/*
 * Steps through the marker segments of a JPEG held in memory and returns its size, or the first
 * problem found. One position moves forward through the bytes, and each read is preceded by a
 * length check. Two flags record whether a frame header and a scan have been seen, which the end
 * marker requires.
 */
#include "pictures/jpeg.hpp"

namespace dojova::pictures {

namespace {

// A fresh result has ok false and no size, so dimensions already read are not passed on with a
// failure.
JpegInfo fail(const char* why) {
  JpegInfo j;
  j.problem = why;
  return j;
}

bool is_sof(unsigned char m) {
  // C0..CF are frame headers except DHT (C4), JPG (C8) and DAC (CC).
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

JpegInfo inspect_jpeg(std::string_view data, int max_side) {
  const auto* b = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t n = data.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return fail("no_soi");
  JpegInfo info;
  bool frame = false, scanned = false;
  std::size_t pos = 2;
  for (;;) {
    if (pos >= n) return fail("truncated");
    if (b[pos] != 0xFF) return fail("bad_marker");
    while (pos < n && b[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) return fail("truncated");
    const unsigned char m = b[pos++];
    if (m == 0xD9) {  // EOI
      if (!frame || !scanned) return fail("no_image");
      if (pos != n) return fail("data_after_end");
      info.ok = true;
      return info;
    }
    if (m == 0x00 || m == 0xD8) return fail("bad_marker");
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
    if (pos + 2 > n) return fail("truncated");
    // The big-endian length includes its own two bytes. A length of 17 means 15 bytes of content,
    // and adding 17 to pos lands on the next marker.
    const std::size_t len = (std::size_t{b[pos]} << 8) | b[pos + 1];
    if (len < 2) return fail("bad_segment");
    if (pos + len > n) return fail("truncated");
    const unsigned char* seg = b + pos + 2;
    const std::size_t seg_len = len - 2;
    if (is_sof(m)) {
      if (frame) return fail("bad_segment");
      if (seg_len < 6) return fail("bad_segment");
      // The content holds one byte of precision, two of height, two of width and the component
      // count, then three bytes per component. Three components therefore need at least 15 bytes.
      const int height = (seg[1] << 8) | seg[2];
      const int width = (seg[3] << 8) | seg[4];
      const int comps = seg[5];
      if (comps < 1 || comps > 4 || seg_len < 6 + 3u * static_cast<unsigned>(comps))
        return fail("bad_segment");
      if (width < 1 || height < 1) return fail("bad_dimensions");
      if (width > max_side || height > max_side) return fail("too_many_pixels");
      info.width = width;
      info.height = height;
      frame = true;
    }
    pos += len;
    if (m == 0xDA) {  // SOS: entropy-coded data runs to the next real marker
      if (!frame) return fail("no_frame");
      scanned = true;
      for (;;) {
        // Stops with pos on the 0xFF of the next marker, where the outer loop expects it, so a
        // picture with several scans passes through here once for each.
        if (pos + 1 >= n) return fail("truncated");
        if (b[pos] == 0xFF) {
          const unsigned char next = b[pos + 1];
          if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos += 2;  // stuffed byte or restart marker
            continue;
          }
          if (next == 0xFF) {
            // Moves by one byte only, as the second 0xFF may itself begin the marker.
            ++pos;
            continue;
          }
          break;
        }
        ++pos;
      }
    }
  }
}

}  // namespace dojova::pictures
