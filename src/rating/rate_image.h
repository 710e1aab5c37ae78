#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "rating/image_reader.h"
#include "rating/verdict.h"

namespace drevlin {

// The identity checks, in order: "MZ", an e_lfanew not past `fileSize`,
// 'PE\0\0' there, and a Magic other than PE32+. Nothing when the bytes are a
// 32-bit PE image; otherwise the check that failed (kNoMzSignature,
// kNtOffsetPastEnd, kNoPeSignature or kPe32Plus).
std::optional<RatingOutcome> CheckIdentity(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);
// The same through a reader, which may fill its buffer on demand.
std::optional<RatingOutcome> CheckIdentity(const ImageReader& image, std::uint64_t fileSize);

// Rates one file from its bytes alone: `bytes` is the work buffer (the file
// at its start, zero after it), `fileSize` the file's whole size, `path` the
// full path, `attributes` its attribute word (hidden 0x2, read-only 0x1; all
// bits set when the query failed). Never reads outside `bytes`, and
// allocates nothing for bytes that fail the identity checks.
Verdict RateImage(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, std::string_view path,
                  std::uint32_t attributes);
// The same through a reader over the work buffer, which may fill it on
// demand: the verdict is the same as over the whole buffer.
Verdict RateImage(const ImageReader& image, std::uint64_t fileSize, std::string_view path, std::uint32_t attributes);

}  // namespace drevlin
