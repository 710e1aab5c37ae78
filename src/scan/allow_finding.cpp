/*
 * Turns a finding into an entry that holds the SHA-256 digest and size of its content, a date and
 * a note. The file is opened once and its identity compared with the finding's before any hashing.
 * The digest then comes from that same handle, over the whole file or over one archive member.
 */
#include "scan/allow_finding.h"

#include <system_error>

#include "platform/read_only_file.h"
#include "platform/sha256.h"
#include "rating/work_buffer.h"
#include "scan/archive_member.h"
#include "scan/quarantine_manifest.h"

namespace drevlin {

namespace {

constexpr std::size_t kDateSize = 10;  // YYYY-MM-DD

// Joins the member names with separators between them only: "a" and "b" give "a", the separator,
// "b".
std::string MemberChain(const EntryPath& path) {
  std::string chain;
  for (const std::string& name : path.Members()) {
    if (!chain.empty()) chain += kMemberSeparator;
    chain += name;
  }
  return chain;
}

}  // namespace

Result<AllowEntry> AllowEntryForFinding(const Finding& finding, std::string note, std::int64_t now) {
  // Errors name the full path, members included; only the on-disk part can be opened.
  const std::string shown = finding.path.Whole();
  const std::string onDisk = finding.path.OnDisk().Whole();
  auto file = ReadOnlyFile::Open(onDisk);
  if (!file) return file.error().During(Operation::kRead, shown);
  // Without this check, a file since put at the same path would have its own digest recorded.
  if (file->Identity() != finding.file) return Error::Of(ErrorKind::kNotTheRatedFile, Operation::kRead, shown);
  AllowEntry entry{.date = UtcTimeText(now).substr(0, kDateSize), .note = std::move(note)};
  if (!finding.path.InArchive()) {
    const auto hashed = HashFile(*file);
    if (!hashed) return hashed.error().During(Operation::kRead, shown);
    // Changed in place while it was read: not the content that was rated.
    if (hashed->size != finding.file.size) return Error::Of(ErrorKind::kNotTheRatedFile, Operation::kRead, shown);
    entry.digest = hashed->digest;
    entry.size = hashed->size;
    return entry;
  }
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) return Error::System(std::make_error_code(std::errc::not_enough_memory), Operation::kRead, shown);
  const Status found = FindMemberIn(*file, onDisk, MemberChain(finding.path), *buffer, {}, [&](const ArchiveMember& m) {
    entry.digest = Sha256Of(m.bytes);
    entry.size = m.bytes.size();
  });
  // A failed search discards the partly filled entry.
  if (!found) return found.error().During(Operation::kRead, shown);
  return entry;
}

}  // namespace drevlin
