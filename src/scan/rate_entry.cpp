#include "scan/rate_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "archive/archive_signature.h"
#include "archive/byte_source.h"
#include "platform/attributes.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "platform/sha256.h"
#include "rating/rate_blocks.h"
#include "rating/rate_image.h"
#include "rating/file_blocks.h"
#include "rating/work_buffer.h"
#include "scan/allow_list.h"
#include "scan/rate_file.h"

namespace drevlin {

namespace {

// No archive smaller than this can hold a member the rating reads (1,024
// bytes or more): even a gzip stream's header and trailer take 18 bytes,
// and a zip's end record alone 22. Smaller files are never opened.
constexpr std::uint64_t kSmallestArchive = 32;

// An ISO 9660 image is made of whole 2,048-byte sectors; its mark lies in
// the sector at 0x8000, after the 16 sectors of its system area.
constexpr std::uint64_t kIsoSector = 2048;
constexpr std::uint64_t kIsoMarkOffset = 0x8001;
constexpr std::string_view kIsoMark = "CD001";

constexpr SizeWindow kRatedSizes{kSmallestRated, kLargestRated};

Verdict Stopped(RatingOutcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

class OpenFileBlocks final : public BlockReader {
 public:
  explicit OpenFileBlocks(ReadOnlyFile& file) : file_(file) {}
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_.ReadAt(offset, out);
  }

 private:
  ReadOnlyFile& file_;
};

bool StartsWithMz(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

// Whether the open file is an archive by its first bytes, the head of it
// already in `head` (as much as it has, up to a block). Only an image-sized
// ISO is looked at a second time, where its mark lies.
Result<bool> IsArchive(ReadOnlyFile& file, std::span<const std::uint8_t> head) {
  if (IsArchiveSignature(head)) return true;
  if (StartsWithMz(head)) return false;
  const std::uint64_t size = file.Size();
  if (size < kIsoMarkOffset + kIsoMark.size() || size % kIsoSector != 0) return false;
  std::array<std::uint8_t, kIsoMark.size()> mark{};
  const auto read = file.ReadAt(kIsoMarkOffset, mark);
  if (!read) return read.error();
  return *read == mark.size() && std::memcmp(mark.data(), kIsoMark.data(), mark.size()) == 0;
}

// Reads the archive in `file` into `out`, rating each member that may be an
// image from the buffer.
void ReadMembers(ReadOnlyFile& file, WorkBuffer& buffer, const EntryRules& rules,
                 const std::function<bool()>& goingOn, EntryRating& out) {
  out.archive = true;
  buffer.Clear();
  // The reader decompresses into the whole buffer and leaves zeros past
  // each member it hands on, as the rules expect.
  const std::span<std::uint8_t> room = buffer.Fill(WorkBuffer::kSize);
  FileSource source(file);
  const AllowList* allowed = rules.allowed.get();
  const ArchiveVisitor visit = [&](const ArchiveMember& member) {
    if (goingOn && !goingOn()) return false;
    Verdict verdict = RateMember(room, member);
    const AllowEntry* safe = nullptr;
    if (verdict.Listed() && allowed != nullptr && allowed->HoldsSize(member.bytes.size())) {
      safe = allowed->Find(Sha256Of(member.bytes), member.bytes.size());
    }
    if (verdict.Listed() || rules.allMembers) {
      out.members.push_back({std::vector<std::string>(member.names.begin(), member.names.end()), std::move(verdict), safe});
    }
    return true;
  };
  const Status read = ReadArchive(source, room, rules.limits, visit, &out.tally);
  if (!read && !read.error().Is(ErrorKind::kStopped)) out.archiveError = read.error();
}

// The rating once the file is (or is not) open.
void RateOpened(Result<ReadOnlyFile> opened, std::string_view path, WorkBuffer& buffer, const EntryRules& rules,
                const std::function<std::uint32_t()>& attributes, const std::function<bool()>& goingOn,
                EntryRating& out) {
  if (!opened) {
    if (opened.error().Is(ErrorKind::kTooSmallToRead)) {
      out.verdict = Stopped(RatingOutcome::kTooSmall);
    } else if (opened.error().Is(ErrorKind::kTooLargeToRead)) {
      out.verdict = Stopped(RatingOutcome::kTooLarge);
    } else {
      out.verdict = Stopped(RatingOutcome::kCannotOpen);
      out.why = std::move(opened).error();
    }
    return;
  }
  ReadOnlyFile& file = *opened;
  out.file = file.Identity();
  const std::uint64_t size = file.Size();
  std::span<const std::uint8_t> head;
  if (size >= kSmallestRated && size <= kLargestRated) {
    Error why;
    OpenFileBlocks source(file);
    out.verdict = RateBlocks(source, size, path, buffer, attributes, &why);
    if (out.verdict.outcome == RatingOutcome::kCannotOpen) {
      out.why = std::move(why);
      return;
    }
    // The rating read the first block whatever it found there.
    head = buffer.Bytes().first(static_cast<std::size_t>(std::min<std::uint64_t>(size, WorkBuffer::kBlockSize)));
  } else {
    out.verdict = Stopped(size < kSmallestRated ? RatingOutcome::kTooSmall : RatingOutcome::kTooLarge);
    if (!rules.archives) return;
    const std::span<std::uint8_t> first = buffer.Block(0);
    const auto read = file.ReadAt(0, first.first(static_cast<std::size_t>(std::min<std::uint64_t>(size, first.size()))));
    if (!read) {
      out.verdict = Stopped(RatingOutcome::kCannotOpen);
      out.why = read.error();
      return;
    }
    head = first.first(*read);
  }
  if (rules.archives) {
    const auto archive = IsArchive(file, head);
    if (!archive) {
      out.verdict = Stopped(RatingOutcome::kCannotOpen);
      out.why = archive.error();
      return;
    }
    if (*archive) ReadMembers(file, buffer, rules, goingOn, out);
  }

  // Only what would be listed is hashed: a tree with nothing marked safe is
  // read no further than the rules read it.
  const AllowList* allowed = rules.allowed.get();
  if (allowed != nullptr && out.AnyListed() && allowed->HoldsSize(size)) {
    // A hash that cannot be made leaves the findings as they are.
    if (const auto found = allowed->FindFile(file); found && *found != nullptr) out.allowed = *found;
  }
}

SizeWindow OpenedSizes(const EntryRules& rules) {
  return rules.archives ? SizeWindow{kSmallestArchive, UINT64_MAX} : kRatedSizes;
}

}  // namespace

bool EntryRating::AnyListed() const {
  if (verdict.Listed()) return true;
  return std::any_of(members.begin(), members.end(), [](const MemberVerdict& m) { return m.verdict.Listed(); });
}

std::string_view MemberRatedName(std::string_view memberName) {
  const std::size_t slash = memberName.find_last_of("/\\");
  return slash == std::string_view::npos ? memberName : memberName.substr(slash + 1);
}

Verdict RateMember(std::span<const std::uint8_t> room, const ArchiveMember& member) {
  const std::string_view name = MemberRatedName(member.names.empty() ? std::string_view() : member.names.back());
  return RateImage(room, member.bytes.size(), name, 0);
}

void RateEntry(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
               const EntryRules& rules, const std::function<bool()>& goingOn, EntryRating& out) {
  RateOpened(ReadOnlyFile::OpenIn(folder, name, OpenedSizes(rules)), path, buffer, rules,
             [&] { return QueryAttributesIn(folder, name); }, goingOn, out);
}

void RateEntry(const std::string& path, WorkBuffer& buffer, const EntryRules& rules,
               const std::function<bool()>& goingOn, EntryRating& out) {
  RateOpened(ReadOnlyFile::Open(path, OpenedSizes(rules)), path, buffer, rules, [&] { return QueryAttributes(path); },
             goingOn, out);
}

}  // namespace drevlin
