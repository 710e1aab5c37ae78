#include "scan/quarantine.h"

#include <cstdio>

#include "platform/create_folder.h"
#include "platform/home_folder.h"
#include "platform/move_file.h"
#include "platform/path_separator.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

// Past this many numbered names the move gives up rather than search on.
constexpr int kMaxNumberedNames = 9999;

std::string NumberedName(const std::string& base, int number) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03d", number);
  return base + suffix;
}

// Moves `source` into `folder` under its own name, or the first free numbered
// form of it; an existing file is never replaced.
QuarantineMove MoveIntoQuarantine(const std::string& source, const std::string& folder) {
  QuarantineMove move;
  move.source = source;
  const auto slash = source.find_last_of(kPathSeparator);
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  if (name.empty()) {
    move.error = std::make_error_code(std::errc::invalid_argument).message();
    return move;
  }

  const std::string base = folder + kPathSeparator + name;
  std::error_code error;
  for (int number = 0; number <= kMaxNumberedNames; ++number) {
    const std::string destination = number == 0 ? base : NumberedName(base, number);
    // The look skips names plainly taken without trying a (possibly copying)
    // move; the move itself still refuses to replace, whatever happens between.
    if (EntryExists(destination)) {
      error = std::make_error_code(std::errc::file_exists);
      continue;
    }
    error = MoveNoReplace(source, destination);
    if (!error) {
      move.moved = true;
      move.destination = destination;
      return move;
    }
    if (error != std::errc::file_exists) break;
  }
  move.error = error.message();
  return move;
}

}  // namespace

std::optional<std::string> QuarantineFolder() {
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  std::string folder = WithTrailingSeparator(std::move(*home));
  folder += kQuarantineFolderName;
  return folder;
}

int FailedMoves(const std::vector<QuarantineMove>& moves) {
  int failed = 0;
  for (const auto& move : moves) failed += move.moved ? 0 : 1;
  return failed;
}

std::optional<std::vector<QuarantineMove>> QuarantineTicked(ScanSession& session) {
  const auto folder = QuarantineFolder();
  if (!folder) return std::nullopt;
  // A folder that cannot be made shows up as files that could not be moved.
  CreateFolder(*folder, 0700);

  std::vector<QuarantineMove> moves;
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    // Each moved row is removed and the search starts again from the top.
    // The ticked rows above the current one are exactly the files that could
    // not be moved; they keep their rows and are passed over, not retried.
    int failed = 0;
    int r = 0;
    int failedAbove = 0;
    while (r < list.Count()) {
      if (!list.IsTicked(r)) {
        ++r;
        continue;
      }
      if (failedAbove < failed) {
        ++failedAbove;
        ++r;
        continue;
      }
      QuarantineMove move = MoveIntoQuarantine(list.At(r).path, *folder);
      if (move.moved) {
        list.Remove(r);
        r = 0;
        failedAbove = 0;
      } else {
        ++failed;
        ++failedAbove;
        ++r;
      }
      moves.push_back(std::move(move));
    }
  });
  return moves;
}

}  // namespace drevlin
