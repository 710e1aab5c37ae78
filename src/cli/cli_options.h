#pragma once

#include <optional>
#include <string>

namespace drevlin::cli {

struct CliOptions {
  std::string folder;
  bool json = false;
  bool log = false;
  bool quarantine = false;
  bool quiet = false;
  bool pace = false;
};

// What parsing the command line came to: options to run with, or an exit
// status (after --help, --version or a usage error, already printed).
struct ParsedCommandLine {
  std::optional<CliOptions> options;
  int exitStatus = 0;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace drevlin::cli
