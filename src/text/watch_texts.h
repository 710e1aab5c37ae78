#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/fill.h"
#include "text/language.h"

namespace drevlin {

// What drevlin-scan --watch (and the Windows program that watches at
// logon) says to a person, in either language; its JSON lines never change
// with the language.
enum class WatchText : std::uint8_t {
  kNeedsFolder,
  kWatching,             // {path}
  kCannotWatch,          // {path} {reason}
  kNoFolderWatched,
  kCannotWatchQuarantine,
  kWatchEnded,           // {path} {reason}
  kRescanning,           // {path}
  kListNotUsed,          // {list} {reason}
  kQuarantineBusy,       // {folder} {count}
  kSummary,              // {rated} {listed} {allowed} {moved} {unreadable}
  kStoppedByRequest,
  kCommandLineNotUnderstood,
  kJsonlExcludesQuarantine,
  kLogStarted,           // {version}
};

// The wording of `id`; "{name}" stands where a value goes.
std::string_view WatchWording(WatchText id, Language language);
// The wording with its values filled in.
std::string WatchSays(WatchText id, Language language, std::initializer_list<Slot> slots = {});

}  // namespace drevlin
