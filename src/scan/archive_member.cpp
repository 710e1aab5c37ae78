/*
 * Finds a member of an archive from text that names both, such as "a.zip!x.exe". SplitMemberName
 * asks the disk which '!' ends the archive's path, since the text alone can't tell. FindMember
 * then opens that archive and leaves the rest to FindMemberIn, which compares members' joined
 * names with the chain asked for and stops at the first match. The callback runs during that read,
 * while the member's bytes lie in the caller's buffer.
 */
#include "scan/archive_member.h"

#include "archive/archive_signature.h"
#include "archive/byte_source.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "rating/work_buffer.h"
#include "scan/entry_path.h"

namespace drevlin {

namespace {

bool IsRegularFile(const std::string& path) {
  const auto opened = ReadOnlyFile::Open(path, {0, 0});
  // Typed and sized without being opened: too large to read is a file.
  return opened || opened.error().Is(ErrorKind::kTooLargeToRead);
}

std::string Joined(std::span<const std::string> names) {
  std::string chain;
  for (const std::string& name : names) {
    if (!chain.empty()) chain += kMemberSeparator;
    chain += name;
  }
  return chain;
}

// Whether the member chain `joined` is the one `asked` names. Where the
// system separates folders with '\\', a path typed there has every '/'
// made '\\' (the member part too), so either stands for the other.
bool SameChain(std::string_view joined, std::string_view asked) {
  if constexpr (kPathSeparator == '/') {
    return joined == asked;
  } else {
    // Separators stand for each other one character for one, so a match has the same length; the
    // check also keeps asked[i] in range.
    if (joined.size() != asked.size()) return false;
    for (std::size_t i = 0; i < joined.size(); ++i) {
      const bool separators = (joined[i] == '/' || joined[i] == '\\') && (asked[i] == '/' || asked[i] == '\\');
      if (joined[i] != asked[i] && !separators) return false;
    }
    return true;
  }
}

}  // namespace

std::optional<MemberName> SplitMemberName(const std::string& text) {
  if (IsRegularFile(text)) return std::nullopt;
  // With "a!b/c.zip!x.exe", "a" is tried first and, if no such file exists, passed over;
  // "a!b/c.zip" comes next and leaves "x.exe" as the chain.
  for (std::size_t at = text.find(kMemberSeparator); at != std::string::npos; at = text.find(kMemberSeparator, at + 1)) {
    std::string archive = text.substr(0, at);
    if (archive.empty() || at + 1 >= text.size()) continue;
    if (IsRegularFile(archive)) return MemberName{std::move(archive), text.substr(at + 1)};
  }
  return std::nullopt;
}

Status FindMember(const MemberName& name, WorkBuffer& buffer, const ArchiveLimits& limits,
                  const std::function<void(const ArchiveMember& member)>& found) {
  auto file = ReadOnlyFile::Open(name.archive);
  if (!file) return std::move(file).error();
  return FindMemberIn(*file, name.archive, name.chain, buffer, limits, found);
}

Status FindMemberIn(ReadOnlyFile& file, const std::string& path, const std::string& chain, WorkBuffer& buffer,
                    const ArchiveLimits& limits, const std::function<void(const ArchiveMember& member)>& found) {
  std::array<std::uint8_t, kArchiveSignatureBytes> head{};
  const auto read = file.ReadAt(0, head);
  if (!read) return read.error().During(Operation::kRead, path);
  if (!IsArchiveSignature(std::span(head).first(*read))) return Error::Of(ErrorKind::kMemberNotFound);
  buffer.Clear();
  FileSource source(file);
  bool seen = false;
  const Status status = ReadArchive(source, buffer.Fill(WorkBuffer::kSize), limits, [&](const ArchiveMember& member) {
    if (!SameChain(Joined(member.names), chain)) return true;
    seen = true;
    found(member);
    return false;
  });
  // A match settles the result whatever the status says: the callback cut the read short on
  // purpose and the member is already handed over.
  if (seen) return {};
  // An archive reported as encrypted counts as one without the member; other failures reach the
  // caller as they are.
  if (!status && !status.error().Is(ErrorKind::kArchiveEncrypted)) return status;
  return Error::Of(ErrorKind::kMemberNotFound);
}

}  // namespace drevlin
