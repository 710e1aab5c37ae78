#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/exit_status.h"

namespace drevlin::cli {

namespace {

constexpr const char* kDescription =
    "Rates every 32-bit Windows executable (PE image) under FOLDER by heuristic points\n"
    "and lists those rated 5 % or more, highest first.\n"
    "\n"
    "  drevlin-scan [options] FOLDER     scan a folder tree\n"
    "  drevlin-scan --explain FILE...    show how each file is rated, rule by rule\n"
    "  drevlin-scan --list-rules         print every rule with its points";

constexpr const char* kFooter =
    "Exit status: 0 when nothing is listed, 1 when something is, 2 on an error\n"
    "(a folder that does not exist or cannot be listed, a file to explain that\n"
    "cannot be opened, a log or a quarantine move that failed), 130 when Ctrl-C\n"
    "stopped the scan: what was found so far is still printed, marked as\n"
    "interrupted (\"interrupted\": true with --json).\n"
    "\n"
    "A FOLDER whose name starts with '-' goes after --: drevlin-scan -- -folder\n"
    "\n"
    "Names in the table, the progress line and --explain are shown with control\n"
    "characters and bytes that are not UTF-8 escaped (\\r, \\033, \\377, and \\\\ for\n"
    "a backslash), so no file name can steer the terminal; --json gives them exactly.\n"
    "\n"
    "Paths: a finding's path is FOLDER exactly as given, with '/' appended when it\n"
    "is missing, followed by the names below it. With --json, a path that is not\n"
    "valid UTF-8 is given twice: \"path\" shows it with each invalid byte replaced by\n"
    "U+FFFD, and \"path_bytes\" holds its exact bytes as an array of numbers\n"
    "(0-255). \"path_bytes\" appears only on such paths, so \"path\" alone is exact\n"
    "whenever \"path_bytes\" is absent. The same holds for \"folder\" and\n"
    "\"destination\".\n"
    "\n"
    "Rules: with --json each finding carries \"rules\", the rules that fired in\n"
    "the order they fired ({\"rule\": \"S9\", \"section\": 1, \"points\": 3}; the\n"
    "section counted from 0), and \"divisor\": percent = points x 100 / (5 x\n"
    "divisor). V2, the division by 6 for version information, is shown as the\n"
    "points it took away, so the points always add up to the total.\n"
    "\n"
    "The quarantine folder is ~/Virus-Quarantine; a name already taken there gets\n"
    "a numbered name (name.001, ...), so nothing is overwritten.";

int UsageError(const char* message) {
  std::fprintf(stderr, "drevlin-scan: %s\nRun with --help for more information.\n", message);
  return kExitError;
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app(kDescription, "drevlin-scan");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("drevlin-scan ") + DREVLIN_VERSION);

  CliOptions options;
  std::vector<std::string> paths;
  app.add_option("PATH", paths, "FOLDER to scan, with everything below it; with --explain, the FILEs to explain");
  auto* explain = app.add_flag("--explain", options.explain,
                               "rate each FILE given and show its outcome, every rule that fired with its "
                               "points, the total, the divisor and the percentage");
  auto* listRules = app.add_flag("--list-rules", options.listRules, "print every rule: identifier, points, what it looks for");
  auto* json = app.add_flag("--json", options.json, "print one JSON document instead of a table");
  auto* log = app.add_flag("--log", options.log, "also write tolbrin.log into FOLDER, as the window does");
  auto* quarantine = app.add_flag("--quarantine", options.quarantine,
                                  "move every listed file into ~/Virus-Quarantine and report each move");
  app.add_flag("-q,--quiet", options.quiet, "no progress on standard error");
  auto* pace = app.add_flag("--pace", options.pace, "pause as the window does (10 ms a file, 1 ms a finding)");
  for (auto* scanOnly : {json, log, quarantine, pace}) {
    scanOnly->excludes(explain);
    scanOnly->excludes(listRules);
  }
  explain->excludes(listRules);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    if (code != 0) {
      // A folder named like an option is taken for one; say how to pass it.
      for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.size() > 1 && arg[0] == '-' && app.get_option_no_throw(arg.substr(0, arg.find('='))) == nullptr) {
          std::fprintf(stderr, "If %s is a FOLDER or FILE, put it after --: drevlin-scan -- %s\n", arg.c_str(),
                       arg.c_str());
          break;
        }
      }
    }
    return {std::nullopt, code == 0 ? kExitNothingListed : kExitError};
  }

  if (options.listRules) {
    if (!paths.empty()) return {std::nullopt, UsageError("--list-rules takes no FOLDER or FILE")};
  } else if (options.explain) {
    if (paths.empty()) return {std::nullopt, UsageError("--explain needs at least one FILE")};
    options.files = std::move(paths);
  } else {
    if (paths.size() != 1) return {std::nullopt, UsageError("give exactly one FOLDER to scan")};
    options.folder = std::move(paths.front());
  }
  return {options, kExitNothingListed};
}

}  // namespace drevlin::cli
