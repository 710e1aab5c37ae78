#pragma once

#include <optional>
#include <string>
#include <vector>

namespace drevlin {

class Dialog;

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

// The Quarantine button's handler: moves the file of every ticked row into
// the quarantine folder, removes the rows of the files moved, and shows the
// status. Returns what happened to each ticked row.
std::vector<QuarantineMove> OnQuarantine(Dialog& dialog);

}  // namespace drevlin
