#include "scan/landing_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/folder_watch.h"

namespace drevlin {

namespace {

// Suffixes of files still being written, compared without regard to case:
// Chromium-based browsers' downloads (".crdownload", also "Unconfirmed
// 123.crdownload") and their saves through the File System Access API
// (".crswap"), Firefox's and many download managers' ".part", Internet
// Explorer's and the old Edge's ".partial", Safari's ".download", the old
// Opera's ".opdownload", temporary files (".tmp"), and the incomplete-file
// suffixes torrent clients offer (qBittorrent's ".!qB", µTorrent's ".!ut",
// BitTorrent's ".!bt"). Tools that write into the final name (wget, curl,
// aria2) are taken once the size holds still, and again if it changes.
constexpr std::array<std::string_view, 10> kPartialSuffixes{
    ".crdownload", ".crswap", ".part", ".partial", ".download", ".opdownload", ".tmp", ".!qb", ".!ut", ".!bt",
};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

bool IsPartialDownload(std::string_view name) {
  return std::any_of(kPartialSuffixes.begin(), kPartialSuffixes.end(),
                     [name](std::string_view suffix) { return name.size() > suffix.size() && EndsWithNoCase(name, suffix); });
}

std::optional<LandingState> FolderLook::Look(const std::string& path) {
  const auto [folderPath, name] = SplitLastName(path);
  if (!held_ || heldPath_ != folderPath) {
    held_.reset();
    auto folder = OpenBelow(root_, folderPath);
    if (!folder) return std::nullopt;
    held_.emplace(std::move(folder).value());
    heldPath_ = folderPath;
  }
  const auto entry = held_->Look(name);
  if (!entry || entry->kind != EntryKind::kFile) return std::nullopt;
  return LandingState{entry->identity, entry->modified};
}

std::size_t HandedFiles::FileHash::operator()(const FileIdentity& id) const noexcept {
  return FileIdentityHash{}(id);
}

FileIdentity HandedFiles::FileOf(const LandingState& state) {
  FileIdentity file = state.identity;
  file.size = 0;
  return file;
}

bool HandedFiles::Holds(const LandingState& state) const {
  const auto it = stamps_.find(FileOf(state));
  return it != stamps_.end() && it->second.size == state.identity.size && it->second.modified == state.modified;
}

void HandedFiles::Remember(const LandingState& state) {
  // A file the system gives no number tells nothing apart from others.
  if (capacity_ == 0 || (state.identity.inode == 0 && state.identity.inodeHigh == 0)) return;
  const FileIdentity file = FileOf(state);
  const Stamp stamp{state.identity.size, state.modified};
  if (const auto it = stamps_.find(file); it != stamps_.end()) {
    it->second = stamp;
    return;
  }
  if (stamps_.size() >= capacity_) {
    stamps_.erase(order_.front());
    order_.pop_front();
  }
  stamps_.emplace(file, stamp);
  order_.push_back(file);
}

void LandingFiles::Noticed(const std::string& path, Clock::time_point now) {
  if (IsPartialDownload(SplitLastName(path).second)) return;
  const std::optional<LandingState> state = look_.Look(path);
  if (!state) {
    waiting_.erase(path);
    DropStale();
    return;
  }
  if (handed_.Holds(*state)) return;
  // Noticed again while it waits: changed since, the wait starts over;
  // unchanged, it goes on.
  const auto waiting = waiting_.find(path);
  if (waiting == waiting_.end() || waiting->second.state != *state) Wait(path, *state, now);
  DropStale();
}

std::vector<std::string> LandingFiles::Settled(Clock::time_point now) {
  std::vector<std::string> settled;
  while (!due_.empty() && now - due_.front().first >= kSettleTime) {
    auto [since, path] = std::move(due_.front());
    due_.pop_front();
    const auto it = waiting_.find(path);
    if (it == waiting_.end() || it->second.since != since) continue;
    const std::optional<LandingState> state = look_.Look(path);
    if (!state) {
      waiting_.erase(it);
    } else if (*state != it->second.state) {
      Wait(path, *state, now);
    } else {
      handed_.Remember(*state);
      waiting_.erase(it);
      settled.push_back(std::move(path));
    }
  }
  DropStale();
  return settled;
}

std::optional<LandingFiles::Clock::time_point> LandingFiles::NextCheck() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().first + kSettleTime;
}

void LandingFiles::Wait(const std::string& path, const LandingState& state, Clock::time_point now) {
  waiting_.insert_or_assign(path, Seen{state, now});
  due_.emplace_back(now, path);
}

bool LandingFiles::Stale(const std::pair<Clock::time_point, std::string>& due) const {
  const auto it = waiting_.find(due.second);
  return it == waiting_.end() || it->second.since != due.first;
}

void LandingFiles::DropStale() {
  while (!due_.empty() && Stale(due_.front())) due_.pop_front();
}

}  // namespace drevlin
