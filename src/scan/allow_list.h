#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/owner_check.h"
#include "platform/sha256.h"
#include "scan/list_line.h"

namespace drevlin {

class ReadOnlyFile;

// The list's name in the user's configuration folder.
inline constexpr std::string_view kAllowListName = "allowed.txt";

// A file the user marked safe, known by its content: its SHA-256 and size.
// A line of the list reads
//   <sha256> <size> <date>  <note>
// 64 hexadecimal digits, the size in decimal, the day it was marked
// (YYYY-MM-DD, UTC) each after one space, then two spaces and the note to
// the end of the line. The date and the note may be left out of a line
// written by hand ("<sha256> <size>", "<sha256> <size>  <note>").
struct AllowEntry {
  Sha256Digest digest{};
  std::uint64_t size = 0;
  std::string date;  // empty when the line gives none
  std::string note;
};

// The allow-list as its file holds it. Every line is kept as it stands:
// blank lines, '#' comments and damaged lines (skipped, and named in
// Skipped()) are written back byte for byte, so changing the list loses
// nothing a user wrote there.
class AllowList {
 public:
  // The list `text` holds (a file's bytes); `path` names it in Skipped().
  static AllowList Parse(std::string_view text, const std::string& path = {});

  // The entry for that content, or nullptr.
  const AllowEntry* Find(const Sha256Digest& digest, std::uint64_t size) const;
  // Whether an entry has that size: only then is content of it worth hashing.
  bool HoldsSize(std::uint64_t size) const { return sizes_.contains(size); }
  bool Empty() const { return byDigest_.empty(); }
  // The entry for what `file` holds, or nullptr. The file is read whole
  // (from its start) only when an entry has its size: a list that holds
  // no file of that size costs no read.
  Result<const AllowEntry*> FindFile(ReadOnlyFile& file) const;
  // Every entry, in the order of the lines.
  std::vector<AllowEntry> Entries() const;
  const std::vector<SkippedLine>& Skipped() const { return skipped_; }

  // Adds `entry` as a new last line; false, and nothing changes, when that
  // content is already listed. The note is kept to one line: a line end or
  // other control character in it becomes a space (it would otherwise
  // start a line of its own), and a note too long for a line is cut.
  bool Add(AllowEntry entry);
  // Removes every entry of that digest, whatever its size; how many.
  std::size_t Remove(const Sha256Digest& digest);

  // The file's bytes: every line, each ending in '\n'.
  std::string Text() const;
  // False when a line was too long to be kept in memory: written back, the
  // list would lose it.
  bool Writable() const { return writable_; }

  // Takes one line of the file (for the readers).
  void TakeLine(int number, std::string_view text, bool tooLong, const std::string& path);

 private:
  struct Line {
    std::string text;        // as it stands, without its '\n'
    bool isEntry = false;
    AllowEntry entry;
  };
  struct DigestHash {
    std::size_t operator()(const Sha256Digest& digest) const noexcept;
  };
  void Index();

  std::vector<Line> lines_;
  std::unordered_multimap<Sha256Digest, std::size_t, DigestHash> byDigest_;
  std::unordered_set<std::uint64_t> sizes_;
  std::vector<SkippedLine> skipped_;
  bool writable_ = true;
};

// The line an entry is written as, without its '\n'.
std::string AllowLineOf(const AllowEntry& entry);

// The list in `config`, the configuration folder at `configPath`; an empty
// list when it holds none. Read a piece at a time through the owner and
// link checks of ReadOwnedFileLines.
Result<AllowList> ReadAllowList(const Folder& config, const std::string& configPath,
                                RefusedOwner* refused = nullptr);

// The user's list; empty when there is no configuration folder yet or no
// list in it (nothing is made).
Result<AllowList> LoadAllowList(RefusedOwner* refused = nullptr);

// Changes the list in `config`: the folder is locked against another
// Drevlin changing it meanwhile, the list read, `change` run on it and,
// when it says it changed something, written back whole with the folder's
// replacing write (0600), so a crash leaves the old list or the new one.
// The list as it then stands. A list holding a line too long to keep is
// not written (kListLineTooLong): it would lose that line. The temporary
// files of writes a crash cut short are removed first: the lock proves
// them stale, since every write into the folder is made under it.
Result<AllowList> ChangeAllowListIn(const Folder& config, const std::string& configPath,
                                    const std::function<bool(AllowList&)>& change, RefusedOwner* refused = nullptr);

// The same for the user's list; the configuration folder is made when
// missing.
Result<AllowList> ChangeAllowList(const std::function<bool(AllowList&)>& change, RefusedOwner* refused = nullptr);

// The entry that marks the file at `path` safe: its content hashed now,
// marked on the day of `now` (seconds since 1970, UTC), with `note`. A path
// that names a member of an archive as findings name it ("a.zip!x.exe")
// marks that member's own content (SplitMemberName, FindMember).
Result<AllowEntry> AllowEntryForFile(const std::string& path, std::string note, std::int64_t now);

}  // namespace drevlin
