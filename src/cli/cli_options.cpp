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
    "  drevlin-scan --list-rules         print every rule with its points\n"
    "  drevlin-scan --quarantined        list what the quarantine folder holds\n"
    "  drevlin-scan --restore NAME...    give quarantined files back";

constexpr const char* kFooter =
    "Exit status: 0 when nothing is listed, 1 when something is, 2 on an error\n"
    "(a folder that does not exist or cannot be listed, a file to explain that\n"
    "cannot be opened, a log, a quarantine move or the report itself that\n"
    "could not be written), 130 when Ctrl-C\n"
    "stopped the scan (what was found so far is still printed, marked as\n"
    "interrupted: \"interrupted\": true with --json), the quarantine or a\n"
    "restore.\n"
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
    "Quarantine: the folder is ~/Virus-Quarantine (mode 0700); scans never enter\n"
    "it, wherever it sits in the tree. Refused, with nothing moved: a quarantine\n"
    "folder or manifest owned by another user or writable by anyone else (its\n"
    "group included), since whoever can change the manifest could make a restore\n"
    "put files where they choose; and a quarantine folder that is a link or a\n"
    "file. The error names the folder, its owner and mode. While another Drevlin\n"
    "uses the quarantine this says so at once and waits; Ctrl-C or SIGTERM ends\n"
    "the wait with nothing moved (exit status 130).\n"
    "Only the file that was rated is moved: a listed symbolic link, a file\n"
    "replaced or changed since it was rated, or one reached through a folder\n"
    "that is now a symbolic link stays where it is, with the reason. The FOLDER\n"
    "you name (and your home folder, and a --restore-to DIR) is taken as given,\n"
    "links and all, when the command starts; no link below it is followed. A\n"
    "stored file is plain data (mode 0600, owned by you); a name already taken\n"
    "there gets a numbered one (name.001, ...), shortened to fit when needed, so\n"
    "nothing is overwritten. Across file systems a file is copied, flushed and\n"
    "verified before its original is removed. ~/Virus-Quarantine/manifest.jsonl\n"
    "is a journal, only appended to (one JSON object a line: the original path,\n"
    "the stored name, the time, the percent and rules, the mode, owner, size and\n"
    "SHA-256): each move is announced and flushed before it happens and recorded\n"
    "after, so a crash loses no record; the next run settles what it left and\n"
    "says so. A damaged line is named with its line number and skipped; nothing\n"
    "is rewritten. Ctrl-C during --quarantine finishes the file in hand and\n"
    "reports what moved (exit status 130); a scan stopped with Ctrl-C\n"
    "quarantines nothing.\n"
    "\n"
    "--quarantined lists the files held (stored name, when, percent, original\n"
    "path; names are shown with \\n, \\xNN, ... for control characters and\n"
    "bytes that are not UTF-8, as bash's $'...' writes them). --restore NAME...\n"
    "puts each stored file back where it came from with its mode, after checking\n"
    "its SHA-256; it never overwrites what is there now and never follows a\n"
    "symbolic link on the way; --restore-to DIR puts the files into DIR instead.\n"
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
    if (scanOnly != json) scanOnly->excludes(quarantined);
  }
  explain->excludes(listRules);
  for (auto* other : {explain, listRules, quarantined}) restore->excludes(other);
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

  if (options.listRules || options.listQuarantined) {
    if (!paths.empty()) {
      return {std::nullopt, UsageError(options.listRules ? "--list-rules takes no FOLDER or FILE"
                                                         : "--quarantined takes no FOLDER or FILE")};
    }
  } else if (options.restore) {
    if (paths.empty()) return {std::nullopt, UsageError("--restore needs at least one stored NAME")};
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
