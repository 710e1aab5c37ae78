#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drevlin {

class ScanSession;

inline constexpr std::string_view kQuarantineFolderName = "Virus-Quarantine";

// What became of one ticked row's file.
struct QuarantineMove {
  std::string source;
  std::string destination;  // empty when the move failed
  bool moved = false;
  std::string error;  // why the move failed, for the terminal scan's report
};

// The quarantine folder: Virus-Quarantine in the user's home folder.
std::optional<std::string> QuarantineFolder();

// Moves the file of every ticked finding of `session` into the quarantine
// folder (made when missing) and removes the findings moved; a file that
// cannot be moved keeps its ticked row. Returns what happened to each ticked
// row in turn, or nothing when there is no quarantine folder (no home).
std::optional<std::vector<QuarantineMove>> QuarantineTicked(ScanSession& session);

// How many of `moves` failed.
int FailedMoves(const std::vector<QuarantineMove>& moves);

}  // namespace drevlin
