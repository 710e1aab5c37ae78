#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace drevlin::cli {

namespace {

constexpr const char* kDescription =
    "Rates every 32-bit Windows executable (PE image) under FOLDER by heuristic points\n"
    "and lists those rated 5 % or more, highest first.";

constexpr const char* kFooter =
    "Exit status: 0 when nothing is listed, 1 when something is, 2 on an error\n"
    "(a folder that does not exist or cannot be listed, a log or a quarantine move\n"
    "that failed).\n"
    "\n"
    "Paths: a finding's path is FOLDER exactly as given, with '/' appended when it\n"
    "is missing, followed by the names below it. With --json, a path that is not\n"
    "valid UTF-8 is given twice: \"path\" shows it with each invalid byte replaced by\n"
    "U+FFFD, and \"path_bytes\" holds its exact bytes as an array of numbers\n"
    "(0-255). \"path_bytes\" appears only on such paths, so \"path\" alone is exact\n"
    "whenever \"path_bytes\" is absent. The same holds for \"folder\" and\n"
    "\"destination\".\n"
    "\n"
    "The quarantine folder is ~/Virus-Quarantine; a name already taken there gets\n"
    "a numbered name (name.001, ...), so nothing is overwritten.";

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app(kDescription, "drevlin-scan");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("drevlin-scan ") + DREVLIN_VERSION);

  CliOptions options;
  app.add_option("FOLDER", options.folder, "the folder to scan, with everything below it")->required();
  app.add_flag("--json", options.json, "print one JSON document instead of a table");
  app.add_flag("--log", options.log, "also write tolbrin.log into FOLDER, as the window does");
  app.add_flag("--quarantine", options.quarantine,
               "move every listed file into ~/Virus-Quarantine and report each move");
  app.add_flag("-q,--quiet", options.quiet, "no progress on standard error");
  app.add_flag("--pace", options.pace, "pause as the window does (10 ms a file, 1 ms a finding)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return {std::nullopt, code == 0 ? kExitNothingListed : kExitError};
  }
  return {options, kExitNothingListed};
}

}  // namespace drevlin::cli
