/*
 * Locates a zip's central directory from its end record, holds the claimed entry count against the
 * caller's limit, then turns the entries into the byte ranges their local headers and data take
 * up. Ranges that overlap fail the archive, so the same stored bytes cannot be counted as several
 * members. A directory that is not found, or an entry that breaks off, gives no error of its own
 * here.
 */
#include "archive/zip_directory.h"

#include <algorithm>
#include <vector>

#include "archive/checked_source.h"

namespace drevlin {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kLongestComment = 0xFFFF;
constexpr std::uint16_t kZip64Extra = 0x0001;

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t offset = 0;
};

// The end record nearest the end of the file, and the zip64 record it
// points to when its own fields are saturated.
bool FindDirectory(CheckedSource& zip, Directory& found) {
  const std::uint64_t size = zip.Size();
  if (size < kEndSize) return false;
  const std::uint64_t lowest = size - kEndSize > kLongestComment ? size - kEndSize - kLongestComment : 0;
  // Starts one too high because at-- lowers it before the body runs: a 100-byte file is searched
  // from 78 down to 0.
  for (std::uint64_t at = size - kEndSize + 1; at-- > lowest;) {
    if (zip.Read32(at) != kEndSignature) continue;
    found.entries = zip.Read16(at + 10);
    found.offset = zip.Read32(at + 16);
    // The zip64 locator is 20 bytes long and sits right before the end record; at >= 20 keeps the
    // subtraction from wrapping.
    if ((found.entries == 0xFFFF || found.offset == 0xFFFFFFFF) && at >= 20 &&
        zip.Read32(at - 20) == kEnd64LocatorSignature) {
      const std::uint64_t end64 = zip.Read64(at - 20 + 8);
      if (zip.Read32(end64) == kEnd64Signature) {
        found.entries = zip.Read64(end64 + 32);
        found.offset = zip.Read64(end64 + 48);
      }
    }
    return true;
  }
  return false;
}

struct Span {
  std::uint64_t start;
  std::uint64_t end;
};

}  // namespace

Status CheckZipDirectory(ByteSource& source, std::uint64_t maxMembers) {
  CheckedSource zip(source);
  Directory directory;
  if (!FindDirectory(zip, directory)) return {};
  if (directory.entries > maxMembers) return Error::Of(ErrorKind::kArchiveTooManyMembers, Operation::kRead);

  std::vector<Span> spans;
  // Bounded by the check above, so a claimed count alone cannot reserve more than maxMembers
  // spans.
  spans.reserve(static_cast<std::size_t>(directory.entries));
  std::uint64_t at = directory.offset;
  for (std::uint64_t i = 0; i < directory.entries; ++i) {
    if (at >= zip.Size() || zip.Read32(at) != kCentralSignature) break;
    std::uint64_t compressed = zip.Read32(at + 20);
    const std::uint32_t uncompressed = zip.Read32(at + 24);
    const std::uint16_t nameLength = zip.Read16(at + 28);
    const std::uint16_t extraLength = zip.Read16(at + 30);
    const std::uint16_t commentLength = zip.Read16(at + 32);
    std::uint64_t local = zip.Read32(at + 42);
    // The zip64 field holds, in this order, only the values saturated above.
    for (std::uint64_t extra = at + 46 + nameLength, end = extra + extraLength; extra + 4 <= end;) {
      const std::uint16_t id = zip.Read16(extra);
      const std::uint16_t length = zip.Read16(extra + 2);
      if (id == kZip64Extra) {
        std::uint64_t field = extra + 4;
        // This size is not used, but its 8 bytes come first when present. With all three values
        // saturated, compressed is read at extra + 12 and local at extra + 20.
        if (uncompressed == 0xFFFFFFFF) field += 8;
        if (compressed == 0xFFFFFFFF) {
          compressed = zip.Read64(field);
          field += 8;
        }
        if (local == 0xFFFFFFFF) local = zip.Read64(field);
        break;
      }
      extra += 4ull + length;
    }
    at += 46ull + nameLength + extraLength + commentLength;
    // A local header that is not there is the reader's to call damaged.
    if (zip.Read32(local) != kLocalSignature) continue;
    // The local header has its own name and extra lengths, which may differ from the central
    // entry's.
    const std::uint64_t data = local + 30 + zip.Read16(local + 26) + zip.Read16(local + 28);
    // Sizes near 2^64 are no file's: they end at the largest offset.
    const std::uint64_t end = compressed > UINT64_MAX - data ? UINT64_MAX : data + compressed;
    spans.push_back({local, end});
  }
  // Failed reads came back as zeros, so the spans mean nothing until this is ruled out.
  if (zip.ReadError()) return zip.ReadError()->During(Operation::kRead, {});

  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  std::uint64_t reach = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Ranges may touch but not overlap: after one ending at 50, a start of 50 passes and 49 fails.
    // Two entries naming the same local header fail too.
    if (i > 0 && spans[i].start < reach) return Error::Of(ErrorKind::kArchiveOverlap, Operation::kRead);
    reach = std::max(reach, spans[i].end);
  }
  return {};
}

}  // namespace drevlin
