#include "archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#ifndef _WIN32
#include <locale.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "archive/archive_signature.h"
#include "archive/cpio_headers.h"
#include "archive/archive_gate.h"
#include "archive/zip_directory.h"

namespace drevlin {

namespace {

// How much of a file is read per call from the library: large enough that
// a member's data comes in few reads, small beside the work buffer.
constexpr std::size_t kFeedBlock = 64 * 1024;

// A nested archive's bytes as its container's reader decompresses them:
// its first bytes (already read to tell its kind), then whatever `pull`
// brings, in order. It cannot seek, so it is read by formats that need
// not; its size is unknown until `pull` brings nothing.
class StreamSource final : public ByteSource {
 public:
  using Pull = std::function<Result<std::size_t>(std::span<std::uint8_t>)>;
  StreamSource(std::span<const std::uint8_t> head, Pull pull) : head_(head.begin(), head.end()), pull_(std::move(pull)) {}

  std::uint64_t Size() const override { return UINT64_MAX; }
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset < head_.size()) {
      const std::size_t n = std::min<std::size_t>(out.size(), head_.size() - static_cast<std::size_t>(offset));
      std::memcpy(out.data(), head_.data() + offset, n);
      return n;
    }
    // Reached only in order: the library is given no way to seek.
    if (offset != head_.size() + pulled_) return Error::Of(ErrorKind::kArchiveDamaged, Operation::kRead);
    Result<std::size_t> got = pull_(out);
    if (got) pulled_ += *got;
    return got;
  }

 private:
  std::vector<std::uint8_t> head_;
  Pull pull_;
  std::uint64_t pulled_ = 0;
};

// The library's view of a byte source: read, seek and skip over it, from
// the source's memory when it has some, else through a block of our own.
struct Feed {
  Feed(ByteSource& from, bool streamed)
      : source(from), memory(from.Memory()), size(from.Size()), seekable(!streamed) {
    if (memory.empty()) block.resize(kFeedBlock);
  }
  ByteSource& source;
  std::span<const std::uint8_t> memory;
  std::uint64_t size;
  bool seekable;
  std::uint64_t position = 0;
  // The library's seeks so far, and where the last one went.
  std::uint64_t seeks = 0;
  std::uint64_t seekedTo = 0;
  std::vector<std::uint8_t> block;
  std::optional<Error> error;
};

la_ssize_t FeedRead(struct archive* a, void* data, const void** out) {
  Feed& feed = *static_cast<Feed*>(data);
  if (feed.position >= feed.size) return 0;
  if (!feed.memory.empty()) {
    const std::uint64_t left = feed.size - feed.position;
    *out = feed.memory.data() + feed.position;
    feed.position = feed.size;
    return static_cast<la_ssize_t>(left);
  }
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kFeedBlock, feed.size - feed.position));
  const auto read = feed.source.ReadAt(feed.position, std::span(feed.block).first(want));
  if (!read) {
    feed.error = read.error();
    archive_set_error(a, EIO, "the archive could not be read");
    return ARCHIVE_FATAL;
  }
  // A file that shrank ends early; the library calls what it lacks damage.
  const std::size_t got = *read;
  feed.position += got;
  *out = feed.block.data();
  return static_cast<la_ssize_t>(got);
}

la_int64_t FeedSeek(struct archive* /*a*/, void* data, la_int64_t offset, int whence) {
  Feed& feed = *static_cast<Feed*>(data);
  const auto size = static_cast<la_int64_t>(feed.size);
  const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(feed.position) : size;
  // Kept within [0, size], so no sum can overflow.
  if (offset < -base || offset > size - base) return ARCHIVE_FATAL;
  feed.position = static_cast<std::uint64_t>(base + offset);
  ++feed.seeks;
  feed.seekedTo = feed.position;
  return base + offset;
}

la_int64_t FeedSkip(struct archive* /*a*/, void* data, la_int64_t request) {
  Feed& feed = *static_cast<Feed*>(data);
  if (request <= 0) return 0;
  const std::uint64_t step = std::min<std::uint64_t>(static_cast<std::uint64_t>(request), feed.size - feed.position);
  feed.position += step;
  return static_cast<la_int64_t>(step);
}

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveFree>;

ArchiveHandle OpenReader(bool streamed) {
  ArchiveHandle a(archive_read_new());
  if (!a) return a;
  struct archive* r = a.get();
  // Zip through its central directory only (what CheckZipDirectory saw),
  // so never in a stream: a zip there (one gzipped, say) is the raw form's
  // one member, held whole and checked like any nested zip. The raw form
  // reads a compressed stream that holds no archive as one member, never
  // an uncompressed file.
  if (!streamed) archive_read_support_format_zip_seekable(r);
  archive_read_support_format_7zip(r);
  archive_read_support_format_rar(r);
  archive_read_support_format_rar5(r);
  archive_read_support_format_cab(r);
  archive_read_support_format_iso9660(r);
  archive_read_support_format_tar(r);
  archive_read_support_format_cpio(r);
  archive_read_support_format_raw(r);
  archive_read_support_filter_gzip(r);
  archive_read_support_filter_bzip2(r);
  archive_read_support_filter_xz(r);
  return a;
}

// The library converts a member's name (a UTF-8 zip's, any 7z's) through
// the thread's character set; in the C locale a program starts in, any name
// beyond ASCII would come back as none. So the reading thread takes UTF-8
// names while an archive is read, whatever the process's locale. (Windows'
// build converts through the system's own calls.)
class Utf8Names {
 public:
#ifdef _WIN32
  Utf8Names() = default;
#else
  Utf8Names() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 != static_cast<locale_t>(0)) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }

 private:
  locale_t previous_ = static_cast<locale_t>(0);
#endif
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
};

std::string NameOf(struct archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
  if (const char* raw = archive_entry_pathname(entry)) return raw;
  return {};
}

// The bytes one member has cost so far: decompressed, and taken from its
// archive's source since its data began. The library may seek while it
// reads a member (a 7z's reader reads its header at the end, then seeks
// back to the data): the source's position then starts again from where
// the seek went, and what was taken before it still counts.
struct MemberCost {
  MemberCost(struct archive* a, const Feed& feed)
      : from(archive_filter_bytes(a, -1)), lastSeen(from), seeks(feed.seeks) {}
  la_int64_t from;      // the source's position the count goes on from
  la_int64_t lastSeen;  // the position when last counted
  std::uint64_t seeks;  // the seeks made when `from` was set
  std::uint64_t taken = 0;  // taken before the last seek
  std::uint64_t decompressed = 0;
  // In a solid block or a compressed stream a member has no compressed
  // bytes of its own: what the library took while it decompressed one may
  // have been read ahead for an earlier one, and a copy of an earlier
  // member takes next to nothing. The ratio is then weighed over the
  // whole archive so far (this cost), not the member.
  MemberCost* whole = nullptr;

  // What the member has taken from the source, the library now at `now`.
  std::uint64_t Taken(const Feed& feed, la_int64_t now) {
    if (feed.seeks != seeks) {
      taken += static_cast<std::uint64_t>(std::max<la_int64_t>(0, lastSeen - from));
      from = static_cast<la_int64_t>(feed.seekedTo);
      seeks = feed.seeks;
    }
    lastSeen = now;
    return taken + static_cast<std::uint64_t>(std::max<la_int64_t>(0, now - from));
  }
};

class Walker {
 public:
  Walker(std::span<std::uint8_t> buffer, const ArchiveLimits& limits, const ArchiveVisitor& visit,
         ArchiveTally& tally)
      : buffer_(buffer), limits_(limits), visit_(visit), tally_(tally) {}

  // Reads the archive in `source`; `streamed`: one that cannot seek (a
  // StreamSource), which needs no check of its directory.
  Status Read(ByteSource& source, int depth, bool streamed = false) {
    ++tally_.archives;
    std::uint8_t first[8] = {};
    if (const auto read = source.ReadAt(0, first); !read) return Fail(read.error().During(Operation::kRead, {}));
    const std::uint64_t room = limits_.maxMembers - std::min(limits_.maxMembers, tally_.members);
    const ArchiveKind kind = ArchiveKindOf(first);
    Spent dictionary;
    if (ArchiveGate::Gated(kind)) Spend(dictionary, ArchiveGate::kDictionaryCost);
    if (streamed) {
      // Nothing to check beforehand: what is read is read in order.
    } else if (kind == ArchiveKind::kZip) {
      if (Status checked = CheckZipDirectory(source, room); !checked) {
        Error error = checked.error();
        if (error.Is(ErrorKind::kArchiveTooManyMembers)) error.limit = limits_.maxMembers;
        return Fail(std::move(error));
      }
    } else if (kind == ArchiveKind::kCpio) {
      if (Status checked = CheckCpioHeaders(source); !checked) return Fail(checked.error());
    }

    ArchiveHandle a = OpenReader(streamed);
    if (!a) return Fail(Error::System(std::make_error_code(std::errc::not_enough_memory), Operation::kRead));
    Feed feed(source, streamed);
    archive_read_set_read_callback(a.get(), FeedRead);
    if (feed.seekable) {
      archive_read_set_seek_callback(a.get(), FeedSeek);
      archive_read_set_skip_callback(a.get(), FeedSkip);
    }
    archive_read_set_callback_data(a.get(), &feed);
    if (archive_read_open1(a.get()) != ARCHIVE_OK) return Fail(OpenFailure(a.get(), feed));
    MemberCost whole(a.get(), feed);
    bool solid = false;  // known once the first header is read, as the format is

    for (bool first_entry = true;; first_entry = false) {
      struct archive_entry* entry = nullptr;
      const int r = archive_read_next_header(a.get(), &entry);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Fail(Failure(a.get(), feed));
      if (first_entry && archive_format(a.get()) == ARCHIVE_FORMAT_RAW &&
          archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE) {
        return Fail(Error::Of(ErrorKind::kArchiveDamaged, Operation::kRead));
      }
      if (first_entry) {
        const int format = archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK;
        solid = archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_NONE || format == ARCHIVE_FORMAT_7ZIP ||
                format == ARCHIVE_FORMAT_RAR || format == ARCHIVE_FORMAT_RAR_V5 || format == ARCHIVE_FORMAT_CAB;
      }
      if (++tally_.members > limits_.maxMembers) {
        return Fail(Error::Of(ErrorKind::kArchiveTooManyMembers, Operation::kRead).Limit(limits_.maxMembers));
      }
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      names_.push_back(NameOf(entry));
      Status done = Member(a.get(), feed, entry, depth, solid ? &whole : nullptr);
      names_.pop_back();
      if (!done) return done;
    }
    // A stream's failure the library took for its end.
    if (feed.error) return Fail(feed.error->During(Operation::kRead, {}));
    return {};
  }

  // Spends `bytes` of the scan's room for costly archives (waiting for it
  // when this reader spends nothing yet), given back when the returned
  // object goes.
  struct Spent {
    ArchiveGate::Account* account = nullptr;
    std::uint64_t bytes = 0;
    Spent() = default;
    Spent(const Spent&) = delete;
    Spent& operator=(const Spent&) = delete;
    ~Spent() {
      if (account != nullptr) account->Give(bytes);
    }
  };
  void Spend(Spent& spent, std::uint64_t bytes) {
    if (limits_.gate == nullptr) return;
    if (!account_) account_.emplace(*limits_.gate);
    account_->Take(bytes);
    spent.account = &*account_;
    spent.bytes = bytes;
  }

  // The first member left unread on the way, once the walk is through.
  Status Skipped() const {
    if (skipped_) return *skipped_;
    return {};
  }

 private:
  Status Member(struct archive* a, const Feed& feed, struct archive_entry* entry, int depth, MemberCost* whole) {
    if (archive_entry_is_encrypted(entry)) {
      Remember(ErrorKind::kArchiveEncrypted);
      return {};  // the next header skips it
    }
    const bool sized = archive_entry_size_is_set(entry) != 0;
    const std::uint64_t size = sized ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry))) : 0;
    const bool imageSized = !sized || (size >= limits_.smallestMember && size <= limits_.largestMember);
    MemberCost cost(a, feed);
    cost.whole = whole;

    // The first bytes tell an image from a nested archive from the rest;
    // every member is looked at this far, so no archive inside goes unsaid.
    const std::size_t peek = std::min(kArchiveSignatureBytes, buffer_.size());
    Result<std::size_t> got = ReadData(a, feed, entry, buffer_.first(peek), cost);
    if (!got) return got.error();
    const std::span<const std::uint8_t> prefix = buffer_.first(*got);
    const bool image = *got >= 2 && prefix[0] == 'M' && prefix[1] == 'Z';

    if (image && imageSized) {
      Result<std::size_t> rest = ReadData(a, feed, entry, buffer_.subspan(*got), cost);
      if (!rest) return rest.error();
      const std::uint64_t whole = *got + *rest;
      if (whole == buffer_.size()) {
        // Fills the buffer: it may go on, and then it is larger than any
        // member rated.
        std::uint8_t probe = 0;
        Result<std::size_t> more = ReadData(a, feed, entry, std::span(&probe, 1), cost);
        if (!more) return more.error();
        if (*more > 0) return SkipRest(a, feed, entry, sized, size, cost);
      }
      if (whole < limits_.smallestMember || whole > limits_.largestMember) return {};
      // Whatever earlier members left past this one's end is zero again.
      const std::size_t end = static_cast<std::size_t>(whole);
      if (dirty_ > end) std::memset(buffer_.data() + end, 0, dirty_ - end);
      dirty_ = end;
      ++tally_.handed;
      if (!visit_(ArchiveMember{names_, buffer_.first(static_cast<std::size_t>(whole))})) {
        return Error::Of(ErrorKind::kStopped, Operation::kRead, Chain());
      }
      return {};
    }
    if (const ArchiveKind kind = ArchiveKindOf(prefix); kind != ArchiveKind::kNone) {
      if (depth >= limits_.maxDepth) {
        return Fail(Error::Of(ErrorKind::kArchiveTooDeep, Operation::kRead).Limit(static_cast<std::uint64_t>(limits_.maxDepth)));
      }
      if (!HeldWhole(kind)) return Streamed(a, feed, entry, sized, size, prefix, cost, depth);
      if (!sized || size <= limits_.maxNestedBytes) return Nested(a, feed, entry, sized, size, prefix, cost, depth);
      Remember(ErrorKind::kArchiveNestedTooLarge);
    }
    return SkipRest(a, feed, entry, sized, size, cost);
  }

  // A zip's directory (checked for members whose data overlap) and a 7z's
  // index lie at their ends, and a cpio's headers are checked before the
  // library reads them: these are held whole to be read. Every other nested
  // archive (tar, its compressions, ISO, cab, rar) is read as its container
  // decompresses it, so it costs its reader's state and never its size.
  static bool HeldWhole(ArchiveKind kind) {
    return kind == ArchiveKind::kZip || kind == ArchiveKind::kSevenZip || kind == ArchiveKind::kCpio;
  }

  // Reads the nested archive in a stream from its container's reader, then
  // passes over whatever its reader left of the member.
  Status Streamed(struct archive* a, const Feed& feed, struct archive_entry* entry, bool sized, std::uint64_t size,
                  std::span<const std::uint8_t> prefix, MemberCost& cost, int depth) {
    StreamSource inner(prefix, [&](std::span<std::uint8_t> out) { return ReadData(a, feed, entry, out, cost); });
    if (Status read = Read(inner, depth + 1, true); !read) return read;
    return SkipRest(a, feed, entry, sized, size, cost);
  }

  // Holds the nested archive whole and reads it.
  Status Nested(struct archive* a, const Feed& feed, struct archive_entry* entry, bool sized, std::uint64_t size,
                std::span<const std::uint8_t> prefix, MemberCost& cost, int depth) {
    // Counted as the most it may hold (its own size, and the archives held
    // inside it, which take theirs without waiting).
    Spent held;
    Spend(held, limits_.maxNestedBytes);
    std::vector<std::uint8_t> bytes(prefix.begin(), prefix.end());
    if (sized) bytes.reserve(static_cast<std::size_t>(size));
    for (;;) {
      const std::size_t at = bytes.size();
      const std::size_t step = std::min<std::size_t>(kFeedBlock, limits_.maxNestedBytes + 1 - std::min<std::uint64_t>(at, limits_.maxNestedBytes));
      bytes.resize(at + step);
      Result<std::size_t> got = ReadData(a, feed, entry, std::span(bytes).subspan(at), cost);
      if (!got) return got.error();
      bytes.resize(at + *got);
      if (*got == 0) break;
      if (bytes.size() > limits_.maxNestedBytes) {
        Remember(ErrorKind::kArchiveNestedTooLarge);
        bytes = {};
        return SkipRest(a, feed, entry, sized, size, cost);
      }
    }
    MemorySource inner(bytes);
    return Read(inner, depth + 1);
  }

  // Reads the member's next bytes into `out`, as many as it has up to
  // out.size(), counting them against the limits.
  Result<std::size_t> ReadData(struct archive* a, const Feed& feed, struct archive_entry* entry,
                               std::span<std::uint8_t> out, MemberCost& cost) {
    std::size_t filled = 0;
    while (filled < out.size()) {
      const la_ssize_t n = archive_read_data(a, out.data() + filled, out.size() - filled);
      if (n == 0) break;
      if (n < 0) {
        if (archive_entry_is_encrypted(entry)) return Fail(Error::Of(ErrorKind::kArchiveEncrypted, Operation::kRead));
        return Fail(Failure(a, feed));
      }
      filled += static_cast<std::size_t>(n);
      if (out.data() >= buffer_.data() && out.data() < buffer_.data() + buffer_.size()) {
        dirty_ = std::max(dirty_, static_cast<std::size_t>(out.data() - buffer_.data()) + filled);
      }
      if (Status counted = Count(a, feed, static_cast<std::uint64_t>(n), cost); !counted) return counted.error();
    }
    return filled;
  }

  // Passes over the rest of a member: a seek where the format allows one;
  // else its declared size is counted before the library decompresses past
  // it, or (no size declared) it is read through, counted as it goes.
  Status SkipRest(struct archive* a, const Feed& feed, struct archive_entry* entry, bool sized, std::uint64_t size,
                  MemberCost& cost) {
    const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    const bool seeks = archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE &&
                       (format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_ISO9660 ||
                        format == ARCHIVE_FORMAT_TAR || format == ARCHIVE_FORMAT_CPIO);
    if (seeks) {
      if (archive_read_data_skip(a) != ARCHIVE_OK) return Fail(Failure(a, feed));
      return {};
    }
    if (sized) {
      const std::uint64_t left = size - std::min(size, cost.decompressed);
      if (left > limits_.maxTotalBytes - std::min(limits_.maxTotalBytes, tally_.decompressed)) {
        return Fail(Error::Of(ErrorKind::kArchiveTooLarge, Operation::kRead).Limit(limits_.maxTotalBytes));
      }
      if (archive_read_data_skip(a) != ARCHIVE_OK) {
        if (archive_entry_is_encrypted(entry)) return Fail(Error::Of(ErrorKind::kArchiveEncrypted, Operation::kRead));
        return Fail(Failure(a, feed));
      }
      return Count(a, feed, left, cost);
    }
    for (;;) {
      Result<std::size_t> got = ReadData(a, feed, entry, buffer_.first(std::min(buffer_.size(), kFeedBlock)), cost);
      if (!got) return got.error();
      if (*got == 0) return {};
    }
  }

  // Adds `n` decompressed bytes to the member's and the archive's cost.
  Status Count(struct archive* a, const Feed& feed, std::uint64_t n, MemberCost& cost) {
    cost.decompressed += n;
    tally_.decompressed += n;
    // What the member took from the source since its data began, followed
    // at every step so that no seek goes unseen.
    const la_int64_t now = archive_filter_bytes(a, -1);
    std::uint64_t consumed = std::max<std::uint64_t>(1, cost.Taken(feed, now));
    std::uint64_t made = cost.decompressed;
    if (cost.whole != nullptr) {
      cost.whole->decompressed += n;
      consumed = std::max<std::uint64_t>(1, cost.whole->Taken(feed, now));
      made = cost.whole->decompressed;
    }
    if (tally_.decompressed > limits_.maxTotalBytes) {
      return Fail(Error::Of(ErrorKind::kArchiveTooLarge, Operation::kRead).Limit(limits_.maxTotalBytes));
    }
    if (cost.decompressed > limits_.ratioFloor) {
      if (consumed <= UINT64_MAX / limits_.maxRatio && made > limits_.maxRatio * consumed) {
        return Fail(Error::Of(ErrorKind::kArchiveRatio, Operation::kRead).Limit(limits_.maxRatio));
      }
    }
    return {};
  }

  static Error OutOfMemory() {
    return Error::System(std::make_error_code(std::errc::not_enough_memory), Operation::kRead);
  }

  // What a failed opening means: the source's read failed, the memory the
  // library asked for could not be had, or no format took the bytes. The
  // library is not asked about encryption then: after a failed opening its
  // format points past its table of formats, and asking reads whatever lies
  // there (a hostile file crashed the fuzzer so).
  static Error OpenFailure(struct archive* a, const Feed& feed) {
    if (feed.error) return feed.error->During(Operation::kRead, {});
    if (archive_errno(a) == ENOMEM) return OutOfMemory();
    return Error::Of(ErrorKind::kArchiveDamaged, Operation::kRead);
  }

  // What a failed call of the library on an open archive means: the
  // source's read failed, the memory it asked for could not be had (a
  // dictionary as large as the archive declares, up to 4 GiB, reserved
  // before any of it is used), the archive is encrypted, or it is damaged.
  static Error Failure(struct archive* a, const Feed& feed) {
    if (feed.error) return feed.error->During(Operation::kRead, {});
    if (archive_errno(a) == ENOMEM) return OutOfMemory();
    if (archive_read_has_encrypted_entries(a) > 0) return Error::Of(ErrorKind::kArchiveEncrypted, Operation::kRead);
    return Error::Of(ErrorKind::kArchiveDamaged, Operation::kRead);
  }

  // The error, said of the member chain it happened in.
  Error Fail(Error error) const { return std::move(error).At(Chain()); }

  void Remember(ErrorKind kind) {
    if (!skipped_) {
      skipped_ = Error::Of(kind, Operation::kRead, Chain());
      if (kind == ErrorKind::kArchiveNestedTooLarge) skipped_->limit = limits_.maxNestedBytes;
    }
  }

  std::string Chain() const {
    std::string chain;
    for (const std::string& name : names_) {
      if (!chain.empty()) chain += '!';
      chain += name;
    }
    return chain;
  }

  std::span<std::uint8_t> buffer_;
  const ArchiveLimits& limits_;
  const ArchiveVisitor& visit_;
  ArchiveTally& tally_;
  std::vector<std::string> names_;
  std::optional<Error> skipped_;
  // How far into the buffer anything was written since the last member
  // handed on; the buffer is zero past it.
  std::size_t dirty_ = 0;
  // What this reader spends of the scan's room for costly archives.
  std::optional<ArchiveGate::Account> account_;
};

}  // namespace

Status ReadArchive(ByteSource& source, std::span<std::uint8_t> buffer, const ArchiveLimits& limits,
                   const ArchiveVisitor& visit, ArchiveTally* tally) {
  const Utf8Names names;
  ArchiveTally own;
  Walker walker(buffer, limits, visit, tally != nullptr ? *tally : own);
  if (Status read = walker.Read(source, 1); !read) return read;
  return walker.Skipped();
}

}  // namespace drevlin
