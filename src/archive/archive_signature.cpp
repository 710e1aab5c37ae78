#include "archive/archive_signature.h"

#include <array>
#include <cstring>
#include <string_view>

namespace drevlin {

namespace {

struct Signature {
  ArchiveKind kind;
  std::size_t offset;
  std::string_view bytes;
};

using namespace std::string_view_literals;

// Marks long enough that a file of another kind does not start with one by
// chance (the two-byte binary cpio form is left out for that reason).
constexpr std::array kSignatures{
    Signature{ArchiveKind::kZip, 0, "PK\x03\x04"sv},
    Signature{ArchiveKind::kSevenZip, 0, "7z\xBC\xAF\x27\x1C"sv},
    Signature{ArchiveKind::kRar, 0, "Rar!\x1A\x07"sv},
    Signature{ArchiveKind::kCab, 0, "MSCF\0\0\0\0"sv},
    Signature{ArchiveKind::kXz, 0, "\xFD" "7zXZ\0"sv},
    Signature{ArchiveKind::kGzip, 0, "\x1F\x8B\x08"sv},
    Signature{ArchiveKind::kCpio, 0, "070701"sv},
    Signature{ArchiveKind::kCpio, 0, "070702"sv},
    Signature{ArchiveKind::kCpio, 0, "070707"sv},
    Signature{ArchiveKind::kTar, 257, "ustar"sv},
    Signature{ArchiveKind::kIso, 0x8001, "CD001"sv},
};

bool HasAt(std::span<const std::uint8_t> first, std::size_t offset, std::string_view bytes) {
  return first.size() >= offset + bytes.size() && std::memcmp(first.data() + offset, bytes.data(), bytes.size()) == 0;
}

}  // namespace

ArchiveKind ArchiveKindOf(std::span<const std::uint8_t> first) {
  if (HasAt(first, 0, "MZ")) return ArchiveKind::kNone;
  for (const Signature& s : kSignatures) {
    if (HasAt(first, s.offset, s.bytes)) return s.kind;
  }
  // bzip2: "BZh" and the block size, '1' to '9'.
  if (HasAt(first, 0, "BZh") && first.size() > 3 && first[3] >= '1' && first[3] <= '9') return ArchiveKind::kBzip2;
  return ArchiveKind::kNone;
}

}  // namespace drevlin
