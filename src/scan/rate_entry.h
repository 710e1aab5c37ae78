#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_limits.h"
#include "archive/archive_reader.h"
#include "platform/error.h"
#include "platform/file_identity.h"
#include "rating/verdict.h"

namespace drevlin {

class AllowList;
struct AllowEntry;
class ArchiveGate;
class Folder;
class WorkBuffer;

// How the files a scan meets are rated besides their own bytes: whether
// archives are opened, within which limits, and what the user marked safe.
struct EntryRules {
  // Archives (told by their first bytes) are opened and their members rated.
  bool archives = true;
  ArchiveLimits limits;
  // Files whose content the user marked safe: rated, but not listed. None:
  // nothing is hashed.
  std::shared_ptr<const AllowList> allowed;
  // Every member's verdict is kept, not only the listed ones' (to explain one).
  bool allMembers = false;
  // Shared by a scan's threads: how many of them read a costly archive at
  // once (limits.gate points here while the rules live). None: no bound
  // (one thread).
  std::shared_ptr<ArchiveGate> gate;
};

// A member of an archive as it was rated: its names in each archive,
// outermost first, and its verdict.
struct MemberVerdict {
  std::vector<std::string> names;
  Verdict verdict;
  // Its content is marked safe: it is not listed.
  const AllowEntry* allowed = nullptr;
};

// What rating one regular file came to.
struct EntryRating {
  // The file's own verdict. An archive's is whatever its bytes gave as an
  // image (they are none), its members' are below.
  Verdict verdict;
  FileIdentity file;         // the file that was read, when it could be opened
  std::optional<Error> why;  // why it was not opened or read (verdict kCannotOpen)
  // It was read as an archive: its members, listed or (allMembers) all,
  // in the order read, and how the reading went.
  bool archive = false;
  std::vector<MemberVerdict> members;
  std::optional<Error> archiveError;  // why it was not read to its end; the path is the member chain
  ArchiveTally tally;
  // The file's content is marked safe: nothing of it is listed.
  const AllowEntry* allowed = nullptr;

  // Whether anything of the file would be listed, were it not marked safe.
  bool AnyListed() const;
};

// Rates the regular file `name` of `folder` (`path` its whole path, which
// the rules read): as the image it may be, and, when its first bytes are an
// archive's, each member that may be an image, nested archives included,
// within `rules.limits`. A file within the rating's size window is read only
// as far as the rules look (and the archive's signature lies); a file
// outside it is opened only to read its first bytes, and only when archives
// are opened. `goingOn` is asked between an archive's members: false stops
// the reading (no outcome is said of it then). When something of it would
// be listed and the allow-list holds content of its size, the content is
// hashed and, when it is listed there, marked allowed.
// `buffer` must be all zero on entry.
void RateEntry(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
               const EntryRules& rules, const std::function<bool()>& goingOn, EntryRating& out);
// The same for the file at `path`, opened by its path (links followed).
void RateEntry(const std::string& path, WorkBuffer& buffer, const EntryRules& rules,
               const std::function<bool()>& goingOn, EntryRating& out);

// The name the rules read for a member: its own last name, after the last
// '/' (or '\', which some archives use) of its name in its archive.
std::string_view MemberRatedName(std::string_view memberName);

// A member handed on by the archive reader, rated as the scan rates it:
// from `room` (the work buffer the reader filled: the member at its start,
// zero after it), by its own last name, with no attributes (a member has
// none of its own: nothing hidden, nothing read-only).
Verdict RateMember(std::span<const std::uint8_t> room, const ArchiveMember& member);

}  // namespace drevlin
