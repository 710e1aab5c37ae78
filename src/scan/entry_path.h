#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drevlin {

// A folder as the walk names it: its name with the separator after it, and
// the folder it lies in (none for the scanned folder, whose name is its
// whole path). Shared by every entry below it, so a path costs its own name
// only, however deep it lies.
struct PathFolder {
  std::shared_ptr<const PathFolder> parent;
  std::string name;
};

// What joins an archive's path to the names of its members, and each
// member's name to the names inside it when it is an archive itself:
// "Downloads/setup.zip!bin/tool.exe", "a.7z!inner.zip!x.exe".
inline constexpr char kMemberSeparator = '!';

// An entry's path, kept as its folder and its own name; the whole text is
// made only when it is shown or written. A path made from whole text keeps
// it as its name. A member of an archive is the archive's path (its folder
// and name on the disk) with the chain of the member's names in each
// archive, outermost first: the whole text shows both, while what is moved
// or opened on the disk is always the archive itself (OnDisk()).
class EntryPath {
 public:
  EntryPath() = default;
  EntryPath(std::string whole) : name_(std::move(whole)) {}  // NOLINT: a path is its text
  EntryPath(const char* whole) : name_(whole) {}             // NOLINT
  EntryPath(std::shared_ptr<const PathFolder> folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {}

  // The same archive's member `names` (outermost first): the archive's own
  // names inside archives, when it is a member itself, come first.
  EntryPath WithMembers(std::span<const std::string> names) const;

  // The whole path, every folder's name then the entry's own, then for a
  // member each of its names after kMemberSeparator.
  std::string Whole() const;
  operator std::string() const { return Whole(); }  // NOLINT: wherever text is wanted
  // Appends the whole path to `out`.
  void AppendTo(std::string& out) const;
  std::size_t Size() const;
  bool Empty() const { return Size() == 0; }
  // The name of the file on the disk in its folder (an archive's, for a member).
  const std::string& Name() const { return name_; }
  // For a member of an archive, its names in each archive, outermost
  // first; empty for a file on the disk.
  std::span<const std::string> Members() const;
  bool InArchive() const { return members_ != nullptr; }
  // The file on the disk: the path itself, or the archive a member lies in.
  EntryPath OnDisk() const { return EntryPath(folder_, name_); }
  // The folders the path runs through as the walk named them, the top one
  // first (the scanned folder's whole path), each ending with the
  // separator; none for a path made from whole text. Valid while the path is.
  std::vector<std::string_view> Folders() const;

  friend bool operator==(const EntryPath& a, const EntryPath& b) { return a.Whole() == b.Whole(); }
  friend bool operator==(const EntryPath& a, std::string_view b);
  friend bool operator==(const EntryPath& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const EntryPath& a, const char* b) { return a == std::string_view(b); }
  friend std::ostream& operator<<(std::ostream& out, const EntryPath& path);

 private:
  std::shared_ptr<const PathFolder> folder_;
  std::string name_;
  std::shared_ptr<const std::vector<std::string>> members_;  // none for a file on the disk
};

}  // namespace drevlin
