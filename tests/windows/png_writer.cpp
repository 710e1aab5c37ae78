/*
 * Builds a whole PNG in memory, then writes it in one go. Pixel rows gain a filter byte, are
 * wrapped in a zlib stream of stored blocks, and go out as the IDAT chunk between IHDR and IEND.
 * Nothing is compressed, so no deflate library is needed.
 */
#include "png_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace drevlin::testing {

namespace {

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    // The subtraction gives all ones when the low bit is set, else zero, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC also covers the type: IEND has length 0 but a
// CRC over its four letters.
void Chunk(std::vector<std::uint8_t>& png, std::string_view type, const std::vector<std::uint8_t>& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc(body));
}

}  // namespace

bool WritePng(const std::wstring& path, int width, int height, std::span<const std::uint8_t> rgb) {
  std::vector<std::uint8_t> raw;  // each row: filter 0, then its pixels
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // `rgb` must hold at least width * height * 3 bytes, since subspan checks no bounds.
    const auto row = rgb.subspan(static_cast<std::size_t>(y) * width * 3, static_cast<std::size_t>(width) * 3);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  std::vector<std::uint8_t> zlib{0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length field has 16 bits: 70000 bytes become blocks of 65535 and 4465, the
  // second flagged final.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib.push_back(at + n >= raw.size() ? 1 : 0);
    zlib.push_back(n & 0xFF);
    zlib.push_back(n >> 8);
    zlib.push_back(~n & 0xFF);
    zlib.push_back((~n >> 8) & 0xFF);
    zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
    if (n == 0) break;
  }
  Put32(zlib, (b << 16) | a);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, width);
  Put32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  std::FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // fclose comes first so the file is closed even after a short write; its flush can fail too.
  return std::fclose(out) == 0 && ok;
}

}  // namespace drevlin::testing
