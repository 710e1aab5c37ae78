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
    "cannot be opened, a log or a quarantine move that failed).\n"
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
    "a numbered name (name.001, ...), so nothing is overwritten.\n"
    "\n"
    "Links and file systems: each folder is walked at most once, however many\n"
    "links lead to it, so no file is listed twice. A link to a folder is followed\n"
    "only within the file system it sits on; a file system mounted inside FOLDER\n"
    "is walked when reached by name (not through a link), unless it is one of the\n"
    "kernel's (proc, sysfs, devtmpfs, devpts, cgroup, ...). --cross-filesystems\n"
    "lifts both limits. FIFOs, devices and sockets are counted, never opened.\n"
    "\n"
    "What could not be read: a file or folder that cannot be opened or listed (no\n"
    "rights, gone, too many open files) is counted as usual and reported on\n"
    "standard error, with a warning that gives the numbers; with --json the\n"
    "document lists them under \"unreadable\" ({\"path\", \"folder\", \"error\"}).";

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
  auto* cross = app.add_flag("--cross-filesystems", options.crossFileSystems,
                             "follow links onto other file systems and walk the kernel's file systems too "
                             "(proc, sysfs, devtmpfs, ...)");
  for (auto* scanOnly : {json, log, quarantine, pace, cross}) {
    scanOnly->excludes(explain);
    scanOnly->excludes(listRules);
  }
  explain->excludes(listRules);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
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
