/*
 * Turns the command line into CliOptions, or into an exit status when there is nothing left to
 * run. The language is looked for first, since the help and the error texts need it; then the
 * parser is given the options with their exclusions, and parses. What those rules cannot express
 * is checked afterwards, and last the PATH words are moved into the field that the chosen command
 * reads. An error goes to standard error with a usage hint and yields no options. ByteCountOf both
 * checks and converts the value of --archive-max-bytes, and RatingRules carries the archive
 * options into the limits of a rating.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "platform/command_line.h"
#include "platform/display_text.h"
#include "scan/exclusions.h"
#include "text/cli_texts.h"
#include "text/watch_texts.h"
#include "text/list_texts.h"

namespace drevlin::cli {

namespace {

// The whole --help in place of the parser's generated help: one screen, one
// line per option; the details are in the manual page.
class HelpText : public CLI::FormatterBase {
 public:
  explicit HelpText(Language language) : language_(language) {}
  // The parser's arguments are ignored, so the descriptions given with each option in
  // ParseCommandLine never reach --help: a new option needs its line in the kHelp wording too.
  std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
#ifdef _WIN32
    constexpr CliText kMore = CliText::kHelpMoreInReadme;
#else
    constexpr CliText kMore = CliText::kHelpMoreInManual;
#endif
    return std::string(CliWording(CliText::kHelp, language_)) + std::string(CliWording(kMore, language_));
  }

 private:
  Language language_;
};

// The language --lang asks for, looked for before the parse so that its
// errors and --help are already in it: the last --lang before "--" that
// names one, else English.
Language LanguageAsked(int argc, const char* const* argv) {
  Language language = Language::kEnglish;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    std::optional<Language> named;
    if (arg == "--lang" && i + 1 < argc) {
      // The word after --lang is consumed as its value, so in "--lang --" the dashes are not a
      // separator. A --lang at the very end has no value and is left for the parser to report.
      named = LanguageOfOption(argv[++i]);
    } else if (arg.starts_with("--lang=")) {
      named = LanguageOfOption(arg.substr(7));
    }
    // An unknown name keeps the language found so far: "--lang=zh --lang=xx" stays with zh, and
    // the kBadLanguage message about xx is worded in it.
    if (named) language = *named;
  }
  return language;
}

// A path named like an option is taken for one: the command line that
// passes it, and every other such word, after "--", with the options in
// use kept ("drevlin-scan --restore -- -x.exe"). Empty when every word
// starting with '-' is an option.
std::string SeparatorHint(const CLI::App& app, int argc, const char* const* argv, Language language) {
  // Words before "--" that start with '-' and are no known option go to `paths`, the others before
  // it to `kept`. For "--explain a.exe -b.exe", `kept` is "--explain a.exe" and the command shown
  // is "drevlin-scan --explain a.exe -- -b.exe".
  std::vector<std::string> kept;
  std::vector<std::string> paths;
  bool afterSeparator = false;
  std::string first;  // the first word taken for an unknown option
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!afterSeparator && arg == "--") {
      afterSeparator = true;
    } else if (afterSeparator) {
      paths.push_back(DisplayText(arg));
    } else if (arg.size() > 1 && arg[0] == '-' && app.get_option_no_throw(arg.substr(0, arg.find('='))) == nullptr) {
      // The lookup above takes only the part before '=', so "--jobs=4" counts as the option
      // --jobs; a lone "-" is an ordinary word.
      if (first.empty()) first = DisplayText(arg);
      paths.push_back(DisplayText(arg));
    } else {
      kept.push_back(DisplayText(arg));
    }
  }
  if (first.empty()) return {};
  // The parse has failed, so the command is looked for in the words and not in CliOptions, which
  // may be only partly filled.
  const bool restore = std::find(kept.begin(), kept.end(), "--restore") != kept.end();
  const bool explain = std::find(kept.begin(), kept.end(), "--explain") != kept.end();
  std::string command = "drevlin-scan";
  for (const std::string& arg : kept) command += " " + arg;
  command += " --";
  for (const std::string& path : paths) command += " " + path;
  const CliText what = restore ? CliText::kHintStoredName : explain ? CliText::kHintFile : CliText::kHintFolderOrFile;
  return CliSays(CliText::kSeparatorHint, language,
                 {{"word", first}, {"what", CliWording(what, language)}, {"command", command}});
}

// The view need not end in a null character, which %s requires, hence the copy. Returns the status
// so that a caller can put it straight into its result.
int UsageError(std::string_view message, Language language) {
  std::fprintf(stderr, "drevlin-scan: %s\n%s\n", std::string(message).c_str(),
               std::string(CliWording(CliText::kUsageHint, language)).c_str());
  return kExitError;
}

int UsageError(CliText message, Language language) { return UsageError(CliWording(message, language), language); }

// Each level of nesting may hold an archive whole in memory: deeper than
// this is no archive anyone means to open.
constexpr int kDeepestArchives = 10;

}  // namespace

EntryRules RatingRules(const CliOptions& options) {
  EntryRules rules;
  rules.archives = options.archives;
  rules.limits.maxDepth = options.archiveDepth;
  rules.limits.maxTotalBytes = options.archiveMaxBytes;
  return rules;
}

// A positive decimal number with an optional unit, or nothing if it has no digits, an unknown
// suffix, the value zero or more than 64 bits. "400M" reads 400, then shifts by 20 bits:
// 419430400.
std::optional<std::uint64_t> ByteCountOf(std::string_view text) {
  std::size_t digits = 0;
  std::uint64_t count = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
    // Tested before multiplying, as unsigned arithmetic would wrap unnoticed. With
    // 1844674407370955161 read so far, a further 5 still fits and gives UINT64_MAX; a 6 is
    // refused.
    if (count > (UINT64_MAX - digit) / 10) return std::nullopt;
    count = count * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  const std::string_view suffix = text.substr(digits);
  // -1 stands for no match, because 0 is a real shift: that of a number without a suffix.
  int shift = -1;
  for (const auto& [unit, bits] : {std::pair{"", 0}, {"K", 10}, {"k", 10}, {"KiB", 10}, {"M", 20}, {"m", 20},
                                   {"MiB", 20}, {"G", 30}, {"g", 30}, {"GiB", 30}}) {
    if (suffix == unit) shift = bits;
  }
  // The negative shift is tested first, since shifting by it would be undefined. The last test
  // keeps bits from falling off the top: with G the largest count is 17179869183.
  if (shift < 0 || count == 0 || count > (UINT64_MAX >> shift)) return std::nullopt;
  return count << shift;
}

// The result holds either options to run with, or none and the status to exit with; --help and
// --version end the second way too, with kExitNothingListed. `watchByDefault` is the folder
// --watch takes when none is typed.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::optional<std::string>& watchByDefault) {
  const Language language = LanguageAsked(argc, argv);
  CLI::App app("", "drevlin-scan");
  app.formatter(std::make_shared<HelpText>(language));
  // The parser's own errors ("--json excludes --jsonl") read as ours do;
  // their words are the parser's, in English.
  app.failure_message([language](const CLI::App*, const CLI::Error& error) {
    // It repeats what was typed: escaped like every line shown.
    return "drevlin-scan: " + DisplayText(error.what()) + "\n" + std::string(CliWording(CliText::kUsageHint, language)) +
           "\n";
  });
  app.set_version_flag("--version", std::string("drevlin-scan ") + DREVLIN_VERSION);

  // The parser keeps references to these variables and writes through them during the parse, so
  // they must stay in place until then.
  CliOptions options;
  options.language = language;
  std::vector<std::string> paths;
  std::string languageWord;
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
  // languageWord is not read again: LanguageAsked has already chosen. The option is declared so
  // that the parser accepts it and checks its value.
  app.add_option("--lang", languageWord, "the messages' language: zh or en (default en); the JSON never changes")
      ->type_name("zh|en")
      ->check(CLI::Validator(
          [language](const std::string& word) {
            return LanguageOfOption(word) ? std::string() : std::string(CliWording(CliText::kBadLanguage, language));
          },
          "zh|en"));
  auto* pace = app.add_flag("--pace", options.pace, "pause as the window does (10 ms a file, 1 ms a finding)");
  auto* cross = app.add_flag("--cross-filesystems", options.crossFileSystems,
                             "follow links onto other file systems and walk the kernel's file systems too "
                             "(proc, sysfs, devtmpfs, ...)");
  auto* jobs = app.add_option("-j,--jobs", options.jobs,
                              "rate files in N threads while one walks the tree (default: one per core); the "
                              "output is the same for any N")
                   ->type_name("N")
                   ->check(CLI::Range(1, 1024));
  auto* watch = app.add_flag("--watch", options.watch,
                              "rate each file that lands below each DIR once its size has held still for 2 s, "
                              "until Ctrl-C or SIGTERM");
  auto* archiveDepth = app.add_option("--archive-depth", options.archiveDepth,
                                      "open archives nested up to N deep, the outermost being 1 (default 5)")
                           ->type_name("N")
                           ->check(CLI::Range(1, kDeepestArchives));
  // Taken as text so that ByteCountOf can read the units; the validator below checks it, and the
  // number is set after the parse.
  std::string archiveMaxBytes;
  auto* archiveBytes =
      app.add_option("--archive-max-bytes", archiveMaxBytes,
                     "stop reading an archive (nested ones included) past N bytes decompressed; K, M, G: "
                     "KiB, MiB, GiB (default 400M)")
          ->type_name("N")
          ->check(CLI::Validator(
              [language](const std::string& word) {
                return ByteCountOf(word) ? std::string()
                                         : std::string(CliWording(CliText::kBadByteCount, language));
              },
              "N"));
  bool noArchives = false;
  auto* archivesOff =
      app.add_flag("--no-archives", noArchives, "rate files only: open no archive, read no file outside 1 KiB-2 MiB");
  // An exclusion holds in both directions, so each pair need be declared on one side only.
  for (auto* archiveOption : {archiveDepth, archiveBytes}) archivesOff->excludes(archiveOption);
  // The log and the quarantine need the whole list, which --jsonl does not
  // keep; a watch moves each file as it is rated (checked after the parse).
  for (auto* other : {json, log}) jsonl->excludes(other);
  // Not named here are --jsonl, --quarantine and --jobs: a watch may be combined with them.
  for (auto* other : {json, log, pace, cross, explain, listRules, quarantined, restore, remove}) watch->excludes(other);
  for (auto* scanOnly : {json, jsonl, log, quarantine, pace, cross, jobs}) {
    scanOnly->excludes(explain);
    scanOnly->excludes(listRules);
    scanOnly->excludes(restore);
    scanOnly->excludes(remove);
    // --quarantined is a listing that --json may format; the other scan options here are refused
    // with it.
    if (scanOnly != json) scanOnly->excludes(quarantined);
  }
  // The user's lists: three commands of their own, and what a scan takes.
  auto* allow = app.add_flag("--allow", options.allow,
                             "mark each FILE safe by its content (SHA-256 and size); a member of an archive as "
                             "a.zip!x.exe");
  auto* note = app.add_option("--note", options.note, "with --allow: why the files are safe")->type_name("TEXT");
  note->needs(allow);
  auto* allowed = app.add_flag("--allowed", options.listAllowed, "list the files marked safe: SHA-256, size, date, note");
  auto* disallow = app.add_flag("--disallow", options.disallow, "remove the entries of each SHA256 from the allow-list");
  auto* showAllowed = app.add_flag("--show-allowed", options.showAllowed,
                                   "list the findings marked safe too, apart; they still count as not suspicious");
  // allow_extra_args(false) gives each --exclude exactly one pattern: in "--exclude *.iso folder"
  // the folder stays a PATH and is not swallowed as a second pattern.
  auto* exclude = app.add_option("--exclude", options.exclude,
                                 "leave out what PATTERN matches below FOLDER (repeatable; *, ?, ** for any depth, a "
                                 "trailing / for folders), besides the patterns of excluded.txt")
                      ->type_name("PATTERN")
                      ->allow_extra_args(false);
  auto* noLists = app.add_flag("--no-lists", options.noLists, "read neither allowed.txt nor excluded.txt");
  // --json is missing from the inner list because --allowed can print JSON; --allow and --disallow
  // refuse it one by one below.
  for (auto* command : {allow, allowed, disallow}) {
    for (auto* other : {explain, listRules, quarantined, restore, remove, jsonl, log, quarantine, pace, cross, jobs,
                        showAllowed, exclude, noLists}) {
      command->excludes(other);
    }
  }
  allow->excludes(allowed);
  allow->excludes(disallow);
  allow->excludes(json);
  allowed->excludes(disallow);
  disallow->excludes(json);
  for (auto* scanOnly : {showAllowed, exclude}) {
    for (auto* other : {explain, listRules, quarantined, restore, remove}) scanOnly->excludes(other);
  }
  for (auto* other : {allow, allowed, disallow, showAllowed}) watch->excludes(other);
  // --explain is not among these: it takes the user's lists as a scan does, so it may ask for
  // none.
  noLists->excludes(listRules);
  noLists->excludes(quarantined);
  noLists->excludes(restore);
  noLists->excludes(remove);
  // The archive options shape a rating: a scan's, or --explain's.
  for (auto* archiveOption : {archiveDepth, archiveBytes, archivesOff}) {
    for (auto* other : {listRules, restore, remove, quarantined}) archiveOption->excludes(other);
  }
  // With these pairs the commands all shut each other out, so at most one is set when the PATH
  // words are handed out below.
  explain->excludes(listRules);
  for (auto* other : {explain, listRules, quarantined}) restore->excludes(other);
  for (auto* other : {explain, listRules, quarantined, restore}) remove->excludes(other);
  quarantined->excludes(explain);
  quarantined->excludes(listRules);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help, the version or the error, and returns 0 for the first two. The hint is
    // added only to a real error, which ends as kExitError whatever the parser's code was.
    const int code = app.exit(e);
    if (code != 0) {
      if (const std::string hint = SeparatorHint(app, argc, argv, language); !hint.empty()) {
        std::fputs(hint.c_str(), stderr);
      }
    }
    return {std::nullopt, code == 0 ? kExitNothingListed : kExitError};
  }

  options.archives = !noArchives;
  // The dereference relies on the validator above, which lets through only words ByteCountOf can
  // read; without the option the default of CliOptions stays.
  if (!archiveMaxBytes.empty()) options.archiveMaxBytes = *ByteCountOf(archiveMaxBytes);

  // Copied before the separators are changed: --explain keeps the words as typed beside the
  // converted paths.
  const std::vector<std::string> typed = paths;
  // Paths as the system writes them, whichever separator was typed.
  for (std::string& path : paths) path = WithNativeSeparators(std::move(path));
  options.restoreTo = WithNativeSeparators(std::move(options.restoreTo));

  // A pattern that can match nothing is a slip, said before anything runs.
  for (const std::string& pattern : options.exclude) {
    // Tried on a set thrown away at once, only for the fault. ListsForScan adds the patterns for
    // real and ignores what Add returns, so a bad one must be stopped here.
    if (const auto fault = Exclusions().Add(pattern)) {
      std::fprintf(stderr, "drevlin-scan: %s\n%s\n",
                   CliSays(CliText::kBadExclude, language,
                           {{"pattern", DisplayText(pattern)}, {"reason", ListLineFaultText(*fault, language)}})
                       .c_str(),
                   std::string(CliWording(CliText::kUsageHint, language)).c_str());
      return {std::nullopt, kExitError};
    }
  }

  // Three options are involved, which the parser's pairwise exclusions cannot say: the pair is
  // allowed only with --watch.
  if (options.jsonl && options.quarantine && !options.watch) {
    return {std::nullopt, UsageError(WatchWording(WatchText::kJsonlExcludesQuarantine, language), language)};
  }
  if (options.listRules || options.listQuarantined || options.listAllowed) {
    if (!paths.empty()) {
      return {std::nullopt, UsageError(options.listRules         ? CliText::kListRulesTakesNoPath
                                       : options.listQuarantined ? CliText::kQuarantinedTakesNoPath
                                                                 : CliText::kAllowedTakesNoPath,
                                       language)};
    }
  } else if (options.allow) {
    if (paths.empty()) return {std::nullopt, UsageError(CliText::kAllowNeedsFile, language)};
    options.files = std::move(paths);
  } else if (options.disallow) {
    if (paths.empty()) return {std::nullopt, UsageError(CliText::kDisallowNeedsDigest, language)};
    options.digests = std::move(paths);
  } else if (options.restore || options.deleteStored) {
    if (paths.empty()) {
      return {std::nullopt,
              UsageError(options.restore ? CliText::kRestoreNeedsName : CliText::kDeleteNeedsName, language)};
    }
    options.stored = std::move(paths);
  } else if (options.watch) {
    // Typed folders replace the default; they are not added to it.
    if (paths.empty() && watchByDefault) paths.push_back(*watchByDefault);
    if (paths.empty()) return {std::nullopt, UsageError(WatchWording(WatchText::kNeedsFolder, language), language)};
    options.watchFolders = std::move(paths);
  } else if (options.explain) {
    if (paths.empty()) return {std::nullopt, UsageError(CliText::kExplainNeedsFile, language)};
    options.files = std::move(paths);
    options.filesAsTyped = typed;
  } else {
    if (paths.size() != 1) return {std::nullopt, UsageError(CliText::kGiveOneFolder, language)};
    options.folder = std::move(paths.front());
  }
  return {options, kExitNothingListed};
}

}  // namespace drevlin::cli
