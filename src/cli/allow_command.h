#pragma once

#include <functional>
#include <string_view>

#include "cli/cli_options.h"
#include "scan/user_lists.h"

namespace drevlin::cli {

// Where a command's result goes: standard output, in pieces.
using PrintOut = std::function<void(std::string_view)>;

// --allow, --allowed or --disallow, as `options` asks: the result printed,
// each failure said on standard error. The exit status.
int RunListCommand(const CliOptions& options, const PrintOut& print);

// The user's lists as a scan (or --explain) takes them: read unless
// --no-lists asks otherwise, with every list not used and every line
// skipped said on standard error, and the --exclude patterns added.
UserLists ListsForScan(const CliOptions& options);

}  // namespace drevlin::cli
