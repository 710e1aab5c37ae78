/*
 * Builds an entry's text from its linked folders, its own name and its chain of member names.
 * Size() counts the very bytes AppendTo() writes, so a change to the format must be made in both,
 * or the text would overrun its space or leave a gap. Whole() and the comparison with text rest on
 * that pair.
 */
#include "scan/entry_path.h"

#include <cstring>
#include <ostream>

namespace drevlin {

EntryPath EntryPath::WithMembers(std::span<const std::string> names) const {
  EntryPath member(folder_, name_);
  // members_ must stay null here: InArchive() tests the pointer, so an empty chain would make a
  // plain file pass for a member.
  if (names.empty() && !members_) return member;
  auto chain = std::make_shared<std::vector<std::string>>();
  if (members_) *chain = *members_;
  chain->insert(chain->end(), names.begin(), names.end());
  member.members_ = std::move(chain);
  return member;
}

std::span<const std::string> EntryPath::Members() const {
  if (!members_) return {};
  return *members_;
}

std::size_t EntryPath::Size() const {
  std::size_t size = name_.size();
  for (const PathFolder* f = folder_.get(); f != nullptr; f = f->parent.get()) size += f->name.size();
  for (const std::string& member : Members()) size += 1 + member.size();
  return size;
}

void EntryPath::AppendTo(std::string& out) const {
  // Filled from the end: the folders are met innermost first.
  const std::size_t start = out.size();
  out.resize(start + Size());
  // For folder "d/", name "a.zip" and member "x", Size() is 9: "x" lands at offset 8, '!' at 7,
  // "a.zip" at 2 and "d/" at 0.
  char* end = out.data() + out.size();
  const std::span<const std::string> members = Members();
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    end -= member->size();
    std::memcpy(end, member->data(), member->size());
    *--end = kMemberSeparator;
  }
  end -= name_.size();
  std::memcpy(end, name_.data(), name_.size());
  for (const PathFolder* f = folder_.get(); f != nullptr; f = f->parent.get()) {
    end -= f->name.size();
    std::memcpy(end, f->name.data(), f->name.size());
  }
}

std::vector<std::string_view> EntryPath::Folders() const {
  std::vector<std::string_view> folders;
  for (const PathFolder* f = folder_.get(); f != nullptr; f = f->parent.get()) folders.push_back(f->name);
  return {folders.rbegin(), folders.rend()};
}

std::string EntryPath::Whole() const {
  std::string out;
  AppendTo(out);
  return out;
}

bool operator==(const EntryPath& a, std::string_view b) {
  // A different length settles it without building the text.
  if (a.Size() != b.size()) return false;
  const std::string whole = a.Whole();
  return std::string_view(whole) == b;
}

std::ostream& operator<<(std::ostream& out, const EntryPath& path) { return out << path.Whole(); }

}  // namespace drevlin
