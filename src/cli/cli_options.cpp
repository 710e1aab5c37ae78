#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/exit_status.h"
#include "platform/command_line.h"

namespace drevlin::cli {

namespace {

// The whole --help: one screen, one line per option; the details are in the
// manual page.
constexpr const char* kHelp =
    "Usage: drevlin-scan [options] FOLDER  rate the 32-bit executables below FOLDER\n"
    "       drevlin-scan --explain FILE... show how each file is rated, rule by rule\n"
    "       drevlin-scan --list-rules      print every rule with its points\n"
    "       drevlin-scan --quarantined     list what the quarantine holds\n"
    "       drevlin-scan --restore NAME... give quarantined files back (stored names)\n"
    "       drevlin-scan --delete NAME...  delete quarantined files for good\n"
    "\n"
    "Scan:\n"
    "  -j, --jobs N           rate in N threads (default: one per core; same output)\n"
    "  --cross-filesystems    follow links onto other file systems too\n"
    "  --pace                 pause as the window does\n"
    "  -q, --quiet            no progress line on standard error\n"
    "Output:\n"
    "  --json                 one JSON document instead of the table\n"
    "  --jsonl                one JSON line per finding as found, then the totals\n"
    "  --log                  also write tolbrin.log into FOLDER, as the window does\n"
    "Quarantine:\n"
    "  --quarantine           move every listed file into the quarantine folder\n"
    "  --quarantined --json   the list with rules, mode, owner, size and SHA-256\n"
    "  --restore-to DIR       with --restore: put the files into DIR instead\n"
    "  Refused, nothing moved: a quarantine folder or manifest that another user\n"
    "  owns or may write to (they could steer a restore), or that is a link.\n"
    "  -h, --help             this help; --version: the version\n"
    "\n"
    "The scan options go with a scan only, and --jsonl not with --json, --log or\n"
    "--quarantine. A FOLDER whose name starts with '-' goes after --.\n"
    "Exit status: 0 nothing listed, 1 something listed, 2 an error (a folder that\n"
    "cannot be listed, a file not opened, a log, move, restore or report that\n"
    "failed), 130 stopped by Ctrl-C (what was found so far is still printed).\n"
    "More in the manual page: man drevlin-scan\n";

// Prints kHelp in place of the parser's generated help.
class HelpText : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override { return kHelp; }
};

int UsageError(const char* message) {
  std::fprintf(stderr, "drevlin-scan: %s\nRun with --help for more information.\n", message);
  return kExitError;
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app("", "drevlin-scan");
  app.formatter(std::make_shared<HelpText>());
  app.set_version_flag("--version", std::string("drevlin-scan ") + DREVLIN_VERSION);

  CliOptions options;
  std::vector<std::string> paths;
  app.add_option("PATH", paths,
                 "FOLDER to scan, with everything below it; with --explain, the FILEs to explain; with --restore, "
                 "the stored NAMEs to give back");
  auto* explain = app.add_flag("--explain", options.explain,
                               "rate each FILE given and show its outcome, every rule that fired with its "
                               "points, the total, the divisor and the percentage");
  auto* listRules = app.add_flag("--list-rules", options.listRules, "print every rule: identifier, points, what it looks for");
  auto* json = app.add_flag("--json", options.json, "print one JSON document instead of a table");
  auto* jsonl = app.add_flag("--jsonl", options.jsonl,
                             "print each finding as one JSON line as soon as it is found (in the order found), "
                             "then one line with the totals and what could not be read; nothing is kept in memory");
  auto* log = app.add_flag("--log", options.log, "also write tolbrin.log into FOLDER, as the window does");
  auto* quarantine = app.add_flag("--quarantine", options.quarantine,
                                  "move every listed file into ~/Virus-Quarantine and report each move");
  auto* quarantined = app.add_flag("--quarantined", options.listQuarantined,
                                   "list what ~/Virus-Quarantine holds: stored name, when, percent, original path");
  auto* restore = app.add_flag("--restore", options.restore,
                               "put each quarantined file NAME (its stored name) back at its original path");
  auto* restoreTo = app.add_option("--restore-to", options.restoreTo, "with --restore: put the files into DIR instead")
                        ->type_name("DIR");
  restoreTo->needs(restore);
  auto* remove = app.add_flag("--delete", options.deleteStored,
                              "delete each quarantined file NAME (its stored name) for good; a record whose "
                              "stored file is gone is dropped");
  app.add_flag("-q,--quiet", options.quiet, "no progress on standard error");
  auto* pace = app.add_flag("--pace", options.pace, "pause as the window does (10 ms a file, 1 ms a finding)");
  auto* cross = app.add_flag("--cross-filesystems", options.crossFileSystems,
                             "follow links onto other file systems and walk the kernel's file systems too "
                             "(proc, sysfs, devtmpfs, ...)");
  auto* jobs = app.add_option("-j,--jobs", options.jobs,
                              "rate files in N threads while one walks the tree (default: one per core); the "
                              "output is the same for any N")
                   ->type_name("N")
                   ->check(CLI::Range(1, 1024));
  // The log and the quarantine need the whole list, which --jsonl does not keep.
  for (auto* other : {json, log, quarantine}) jsonl->excludes(other);
  for (auto* scanOnly : {json, jsonl, log, quarantine, pace, cross, jobs}) {
    scanOnly->excludes(explain);
    scanOnly->excludes(listRules);
    scanOnly->excludes(restore);
    scanOnly->excludes(remove);
    if (scanOnly != json) scanOnly->excludes(quarantined);
  }
  explain->excludes(listRules);
  for (auto* other : {explain, listRules, quarantined}) restore->excludes(other);
  for (auto* other : {explain, listRules, quarantined, restore}) remove->excludes(other);
  quarantined->excludes(explain);
  quarantined->excludes(listRules);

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

  // Paths as the system writes them, whichever separator was typed.
  for (std::string& path : paths) path = WithNativeSeparators(std::move(path));
  options.restoreTo = WithNativeSeparators(std::move(options.restoreTo));

  if (options.listRules || options.listQuarantined) {
    if (!paths.empty()) {
      return {std::nullopt, UsageError(options.listRules ? "--list-rules takes no FOLDER or FILE"
                                                         : "--quarantined takes no FOLDER or FILE")};
    }
  } else if (options.restore || options.deleteStored) {
    if (paths.empty()) {
      return {std::nullopt, UsageError(options.restore ? "--restore needs at least one stored NAME"
                                                       : "--delete needs at least one stored NAME")};
    }
    options.stored = std::move(paths);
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
