/*
 * Vets a named file before reading it, then streams its contents in 64 KiB chunks through a
 * splitter that calls back once per line. The splitter carries an unfinished line from one chunk
 * to the next, so Finish has to follow the last Feed. Callbacks run while reading is still under
 * way, so an error return can come after some lines were already delivered.
 */
#include "platform/owned_file_lines.h"

#include <cstdint>
#include <vector>

#include "platform/read_only_file.h"

namespace drevlin {

namespace {

// Splits bytes fed in pieces into lines, holding at most `maxLine` bytes.
class LineSplitter {
 public:
  LineSplitter(std::size_t maxLine, const std::function<void(const FileLine&)>& each) : maxLine_(maxLine), each_(each) {}

  void Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, end);
      // A line of exactly maxLine_ bytes is kept. With a limit of 5, "abc" followed by "def" in
      // the next chunk makes 6, so the whole line is dropped and the flag skips its remaining
      // pieces.
      if (!tooLong_ && line_.size() + piece.size() > maxLine_) {
        tooLong_ = true;
        line_.clear();
      }
      if (!tooLong_) line_.append(piece);
      // No newline left: the piece was the whole rest, and the line stays open for the next Feed.
      if (end == std::string_view::npos) return;
      EndLine();
      bytes.remove_prefix(end + 1);
    }
  }

  void Finish() {
    // "a\n" ends as one line, not two. An overlong last line has an empty buffer, so its flag is
    // tested too.
    if (tooLong_ || !line_.empty()) EndLine();
  }

 private:
  void EndLine() {
    // The text views line_, which is cleared right after, so a callback must copy what it keeps.
    // Overlong lines still take a number.
    each_({.number = ++number_, .text = tooLong_ ? std::string_view() : std::string_view(line_), .tooLong = tooLong_});
    line_.clear();
    tooLong_ = false;
  }

  std::size_t maxLine_;
  const std::function<void(const FileLine&)>& each_;
  std::string line_;
  bool tooLong_ = false;
  int number_ = 0;
};

}  // namespace

Result<bool> ReadOwnedFileLines(const Folder& folder, std::string_view name, const std::string& path,
                                std::size_t maxLine, const std::function<void(const FileLine&)>& each,
                                RefusedOwner* refused) {
  const auto entry = folder.Look(name);
  if (!entry) return entry.error().During(Operation::kRead, path);
  switch (entry->kind) {
    case EntryKind::kMissing: return false;
    case EntryKind::kLink: return Error::Of(ErrorKind::kListIsLink, Operation::kRead, path);
    case EntryKind::kFile: break;
    default: return Error::Of(ErrorKind::kListNotAFile, Operation::kRead, path);
  }
  const auto ownership = folder.OwnershipOf(name);
  if (!ownership) return ownership.error().During(Operation::kRead, path);
  if (auto refusal = RefusedOwnership(*ownership, path, refused, kUserListRefusal)) return std::move(*refusal);
  if (entry->links > 1) return Error::Of(ErrorKind::kListHasLinks, Operation::kRead, path);

  auto file = ReadOnlyFile::OpenIn(folder, std::string(name));
  if (!file) return file.error().During(Operation::kRead, path);
  // The file read is the one whose owner and links were checked (a folder
  // only its owner may change cannot have it swapped meanwhile, but one
  // look more costs nothing).
  if (file->Identity().device != entry->identity.device || file->Identity().inode != entry->identity.inode ||
      file->Identity().inodeHigh != entry->identity.inodeHigh) {
    // The name led to a different file between the look and the open.
    return Error::System(std::make_error_code(std::errc::resource_unavailable_try_again), Operation::kRead, path);
  }
  LineSplitter lines(maxLine, each);
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (std::uint64_t offset = 0;;) {
    const auto got = file->ReadAt(offset, chunk);
    if (!got) return got.error().During(Operation::kRead, path);
    const std::size_t read = *got;
    if (read == 0) break;
    lines.Feed(std::string_view(reinterpret_cast<const char*>(chunk.data()), read));
    offset += read;
  }
  lines.Finish();
  return true;
}

}  // namespace drevlin
