#include "scan/landing_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/folder_watch.h"

namespace drevlin {

namespace {

// Suffixes of files still being downloaded, compared without regard to
// case: Chromium-based browsers' ".crdownload", Firefox's ".part" (and
// KDE's), Safari's ".download", ".partial" (Firefox on Windows and the old
// Edge), ".opdownload" (Opera), ".tmp" (Internet Explorer and many tools),
// and the incomplete-file suffixes torrent clients offer, ".!qB" and ".!ut".
constexpr std::array<std::string_view, 8> kPartialSuffixes{
    ".crdownload", ".part", ".partial", ".download", ".opdownload", ".tmp", ".!qb", ".!ut",
};

// How long a handed-on file is remembered: far longer than a folder's walk
// and its files' own notices can lie apart.
constexpr std::chrono::seconds kRememberHanded{60};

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
  auto folder = OpenBelow(root_, folderPath);
  if (!folder) return std::nullopt;
  const auto entry = folder->Look(name);
  if (!entry || entry->kind != EntryKind::kFile) return std::nullopt;
  return LandingState{entry->identity, entry->modified};
}

void LandingFiles::Noticed(const std::string& path, Clock::time_point now) {
  if (IsPartialDownload(SplitLastName(path).second)) return;
  const std::optional<LandingState> state = look_.Look(path);
  if (!state) {
    waiting_.erase(path);
    return;
  }
  if (const auto handed = handed_.find(path); handed != handed_.end() && handed->second.state == *state) {
    return;
  }
  // Noticed again while it waits: changed since, the wait starts over;
  // unchanged, it goes on.
  const auto waiting = waiting_.find(path);
  if (waiting == waiting_.end() || waiting->second.state != *state) waiting_.insert_or_assign(path, Seen{*state, now});
}

std::vector<std::string> LandingFiles::Settled(Clock::time_point now) {
  std::vector<std::string> settled;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    Seen& seen = it->second;
    if (now - seen.since < kSettleTime) {
      ++it;
      continue;
    }
    const std::optional<LandingState> state = look_.Look(it->first);
    if (!state) {
      it = waiting_.erase(it);
    } else if (*state != seen.state) {
      seen = {*state, now};
      ++it;
    } else {
      handed_.insert_or_assign(it->first, Seen{seen.state, now});
      settled.push_back(it->first);
      it = waiting_.erase(it);
    }
  }
  std::erase_if(handed_, [now](const auto& handed) { return now - handed.second.since >= kRememberHanded; });
  return settled;
}

std::optional<LandingFiles::Clock::time_point> LandingFiles::NextCheck() const {
  std::optional<Clock::time_point> next;
  for (const auto& [path, seen] : waiting_) {
    const Clock::time_point due = seen.since + kSettleTime;
    if (!next || due < *next) next = due;
  }
  return next;
}

}  // namespace drevlin
