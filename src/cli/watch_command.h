#pragma once

#include <string_view>

#include "cli/cli_options.h"

namespace drevlin::cli {

// Where a watch's lines go: the terminal's standard output and error, or a
// log file (the Windows program that watches at logon has no console).
class WatchOutput {
 public:
  virtual ~WatchOutput() = default;
  // A line of the result (a listed file, a move, the totals), with its line
  // end; false when it could not be written.
  virtual bool Line(std::string_view text) = 0;
  // A message (trouble, a warning), without a line end.
  virtual void Note(std::string_view text) = 0;
};

// drevlin-scan --watch: rates what lands below each of options.watchFolders
// until EndWatch, then says the totals. The exit status: the one EndWatch
// gave, else 2 when no folder could be watched or every watch failed.
int RunWatch(const CliOptions& options, WatchOutput& out);

// Ends the running watch (or the next one, at once) with exit status
// `status`; the first call decides. From any thread or a signal handler.
void EndWatch(int status) noexcept;

}  // namespace drevlin::cli
