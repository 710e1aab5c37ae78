#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace drevlin {

// The kinds of archive told apart by their first bytes.
enum class ArchiveKind : std::uint8_t {
  kNone = 0,
  kZip,
  kSevenZip,
  kRar,
  kCab,
  kIso,   // "CD001" at 0x8001
  kTar,   // "ustar" at 257
  kXz,    // a compressed stream: most often a tar inside
  kGzip,
  kBzip2,
  kCpio,  // the three text forms (newc, crc, odc)
};

// How many first bytes tell every kind apart (the ISO's mark lies furthest).
inline constexpr std::size_t kArchiveSignatureBytes = 0x8006;

// The archive `first` (a file's first bytes, as many as it has up to
// kArchiveSignatureBytes) starts with, by its bytes and never its name. A
// PE image ("MZ") is never an archive, whatever it carries after the image.
ArchiveKind ArchiveKindOf(std::span<const std::uint8_t> first);
inline bool IsArchiveSignature(std::span<const std::uint8_t> first) {
  return ArchiveKindOf(first) != ArchiveKind::kNone;
}

}  // namespace drevlin
