#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace drevlin::testing {

// Writes 8-bit RGB pixels (rows top to bottom, 3 bytes per pixel) as a PNG
// with stored (uncompressed) deflate blocks. False when the file cannot be written.
bool WritePng(const std::wstring& path, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace drevlin::testing
