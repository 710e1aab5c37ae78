#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_reader.h"
#include "platform/error.h"
#include "scan/rate_entry.h"

namespace drevlin {

class ReadOnlyFile;
class WorkBuffer;

// A member named the way findings name it: the archive's path on the disk,
// then the member's names inside, joined with kMemberSeparator.
struct MemberName {
  std::string archive;  // the file on the disk
  std::string chain;    // "bin/tool.exe", "inner.zip!x.exe"
};

// How `text` splits into an archive on the disk and a member chain: at the
// first kMemberSeparator whose text before it names a regular file, so that
// a '!' in a folder's name is no separator. Nothing when `text` names a
// file of its own (as a name holding '!' may) or no split names a file.
std::optional<MemberName> SplitMemberName(const std::string& text);

// Reads the archive `name.archive` (opened as the scan opens files) and
// hands `found` the member whose names, joined with kMemberSeparator, are
// `name.chain`, decompressed at the start of `buffer` (zero after it), as
// the scan rated it. kMemberNotFound when the file is no archive or holds
// no such member that may be an image; an archive's own limits and damage
// as the scan meets them.
Status FindMember(const MemberName& name, WorkBuffer& buffer, const ArchiveLimits& limits,
                  const std::function<void(const ArchiveMember& member)>& found);
// The same in the archive `file`, opened already (`path` names it in errors).
Status FindMemberIn(ReadOnlyFile& file, const std::string& path, const std::string& chain, WorkBuffer& buffer,
                    const ArchiveLimits& limits, const std::function<void(const ArchiveMember& member)>& found);

}  // namespace drevlin
