#include "cli/run_scan_command.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <algorithm>

#include "cli/allow_command.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/explain.h"
#include "cli/quarantine_report.h"
#include "cli/scan_report.h"
#include "cli/terminal_observer.h"
#include "cli/terminal_text.h"
#include "cli/watch_command.h"
#include "platform/attributes.h"
#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/terminal.h"
#include "rating/work_buffer.h"
#include "scan/archive_member.h"
#include "scan/file_pipeline.h"
#include "scan/quarantine.h"
#include "scan/quarantine_folders.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"
#include "scan/run_outcome.h"
#include "scan/scan_log.h"
#include "scan/scan_session.h"
#include "text/cli_texts.h"
#include "text/error_texts.h"
#include "scan/scan_sink.h"

namespace drevlin::cli {

namespace {

void Tell(const std::string& message) { std::fprintf(stderr, "drevlin-scan: %s\n", message.c_str()); }

// Why a path the user gave cannot be used, in words: the two usual slips
// plainly, anything else as the error says it.
std::string PathProblem(const Error& error, Language language) {
  if (error.Is(std::errc::no_such_file_or_directory)) return std::string(CliWording(CliText::kPathMissing, language));
  if (error.Is(std::errc::not_a_directory)) return std::string(CliWording(CliText::kPathNotAFolder, language));
  return ReasonText(error, language);
}

// Standard output, remembering why it first failed (the stream itself
// keeps only that it did), so the failure is reported once, with its
// reason, whatever the command printed.
class StandardOutput {
 public:
  explicit StandardOutput(Language language) : language_(language) {}
  // False when standard output did not take all of `text`.
  bool Write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
    Failed();
    return false;
  }
  // Written and flushed at once, so a reader sees it as it comes; false
  // when it did not get through.
  bool Print(std::string_view text) {
    if (!Write(text)) return false;
    if (std::fflush(stdout) == 0) return true;
    Failed();
    return false;
  }
  // Flushes what is left; the reason output failed, if it did.
  std::optional<std::string> Finish() {
    if (std::fflush(stdout) != 0) Failed();
    if (!failure_ && std::ferror(stdout)) failure_ = std::string(CliWording(CliText::kOutputError, language_));
    return failure_;
  }

 private:
  void Failed() {
    if (!failure_) failure_ = ReasonText(Error::OfErrno(errno), language_);
  }
  Language language_;
  std::optional<std::string> failure_;
};

// The scan Ctrl-C stops. A signal handler can reach nothing else; the
// session's stop is one lock-free store, safe to make from it.
std::atomic<ScanSession*> g_interruptTarget{nullptr};

// The first Ctrl-C ends the walk after the file in hand, so what was found
// is still printed (and logged); a second one ends the program at once.
extern "C" void StopOnInterrupt(int) {
  if (ScanSession* session = g_interruptTarget.load()) session->RequestStop();
  std::signal(SIGINT, SIG_DFL);
}

// Set by Ctrl-C (or a termination request) while files are being
// quarantined: the file in hand is finished, the rest stay, and what moved is
// still printed. Repeated signals change nothing, so no move is cut off
// halfway with a copy left behind.
std::atomic<bool> g_quarantineStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void StopQuarantine(int) { g_quarantineStop.store(true); }

// Ctrl-C and a termination request stop the quarantine's work (a wait for
// another Drevlin included) for the object's lifetime.
class QuarantineSignals {
 public:
  QuarantineSignals() {
    g_quarantineStop.store(false);
    previousInt_ = std::signal(SIGINT, StopQuarantine);
    previousTerm_ = std::signal(SIGTERM, StopQuarantine);
  }
  QuarantineSignals(const QuarantineSignals&) = delete;
  QuarantineSignals& operator=(const QuarantineSignals&) = delete;
  ~QuarantineSignals() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }

 private:
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
};

// Said at once when another Drevlin holds the quarantine folder: the
// program waits for it, and says how to stop waiting.
std::function<void()> SayWaiting(Language language) {
  return [language] {
    Tell(CliSays(CliText::kWaitingForQuarantine, language,
                  {{"folder", DisplayText(QuarantineFolder().value_or(""))}}));
  };
}

VaultWait WaitUntilStopped(Language language) { return VaultWait{SayWaiting(language), &g_quarantineStop}; }

// What opening the quarantine found and settled: damaged manifest lines,
// moves a crash cut short, stored files gone.
void ReportNotes(const std::vector<QuarantineNote>& notes, Language language) {
  for (const QuarantineNote& note : notes) {
    Tell(CliSays(CliText::kWarning, language, {{"text", NoteText(note, language)}}));
  }
}

// Quarantines every listed file of `session`; says once why none could be.
std::vector<QuarantineMove> QuarantineAll(ScanSession& session, int& status, Language language) {
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    for (int row = 0; row < list.Count(); ++row) list.SetTicked(row, true);
  });
  QuarantineRun run;
  {
    const QuarantineSignals signals;
    run = QuarantineTicked(session, &g_quarantineStop, SayWaiting(language));
  }
  ReportNotes(run.notes, language);

  if (run.error) {
    Tell(CliSays(CliText::kNothingQuarantined, language, {{"error", ErrorText(*run.error, run.refused, language)}}));
    status = run.interrupted ? kExitInterrupted : kExitError;
    return {};
  }
  // The report's last line counts what moved, failed and was not tried.
  if (run.interrupted) status = kExitInterrupted;
  if (run.Failed() > 0 && status != kExitInterrupted) status = kExitError;
  // A file moved without its record is said at once, with where it is now.
  for (const QuarantineMove& move : run.moves) {
    if (!move.notRecorded) continue;
    Tell(CliSays(CliText::kNotRecorded, language,
                  {{"path", DisplayText(move.source)}, {"error", ErrorText(*move.notRecorded, language)}}));
    if (status != kExitInterrupted) status = kExitError;
  }
  return std::move(run.moves);
}

int ListQuarantine(const CliOptions& options, StandardOutput& out) {
  QuarantineListing listing;
  {
    const QuarantineSignals signals;
    listing = ListQuarantined(WaitUntilStopped(options.language));
  }
  if (listing.error) {
    Tell(ErrorText(*listing.error, listing.refused, options.language));
    return listing.interrupted ? kExitInterrupted : kExitError;
  }
  out.Print(FormatQuarantineList(listing, options.json, options.language));
  // Damaged lines and gone files are warned of; the rest is the listing.
  ReportNotes(listing.notes, options.language);
  return kExitNothingListed;
}

int Delete(const CliOptions& options, StandardOutput& out) {
  DeleteRun run;
  {
    const QuarantineSignals signals;
    run = DeleteQuarantined(options.stored, WaitUntilStopped(options.language));
  }
  out.Print(FormatDelete(run, options.language));
  ReportNotes(run.notes, options.language);
  int status = kExitNothingListed;
  if (run.error) {
    Tell(ErrorText(*run.error, run.refused, options.language));
    status = kExitError;
  }
  if (const int failed = run.Failed(); failed > 0) {
    Tell(CliSays(CliText::kDeleteFailedCount, options.language, {{"count", std::to_string(failed)}}));
    status = kExitError;
  }
  return run.interrupted ? kExitInterrupted : status;
}

int Restore(const CliOptions& options, StandardOutput& out) {
  if (!options.restoreTo.empty() && IsOwnQuarantineFolder(options.restoreTo)) {
    Tell(std::string(CliWording(CliText::kRestoreToIsQuarantine, options.language)));
    return kExitError;
  }
  RestoreRun run;
  {
    const QuarantineSignals signals;
    run = RestoreQuarantined(options.stored, options.restoreTo, WaitUntilStopped(options.language));
  }
  out.Print(FormatRestore(run, options.language, !options.restoreTo.empty()));
  ReportNotes(run.notes, options.language);
  int status = kExitNothingListed;
  if (run.error) {
    Tell(ErrorText(*run.error, run.refused, options.language));
    status = kExitError;
  }
  // Names a stop left untried are counted in the report, not as failures.
  if (const int failed = OutcomeOf(run).failed; failed > 0) {
    Tell(CliSays(CliText::kRestoreFailedCount, options.language, {{"count", std::to_string(failed)}}));
    status = kExitError;
  }
  return run.interrupted ? kExitInterrupted : status;
}

// Names each entry that could not be read, then how many there were: the
// scan is incomplete, whatever its totals say. A quarantine folder skipped
// is named as such.
void WarnOfUnreadable(const ScanSummary& summary, Language language) {
  if (summary.unreadable.empty()) return;
  bool partly = false;  // an archive among them was opened but not read to its end
  for (const UnreadableEntry& entry : summary.unreadable) {
    const CliText said = entry.Skipped()        ? CliText::kSkippedEntry
                         : entry.NotFullyRead() ? CliText::kArchiveNotFullyRead
                         : entry.folder         ? CliText::kCannotReadFolder
                                                : CliText::kCannotReadFile;
    partly = partly || entry.NotFullyRead();
    Tell(CliSays(said, language, {{"path", DisplayText(entry.path)}, {"reason", ErrorText(entry.error, language)}}));
  }
  if (summary.UnreadableFiles() + summary.UnreadableFolders() == 0) return;
  Tell(CliSays(partly ? CliText::kScanIncompleteArchives : CliText::kScanIncomplete, language,
                {{"files", std::to_string(summary.UnreadableFiles())},
                 {"folders", std::to_string(summary.UnreadableFolders())}}));
}

// The default number of rating threads: one per core the system reports.
int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
}

int ListRules(const CliOptions& options, StandardOutput& out) {
  out.Print(FormatRuleTable(options.language));
  return kExitNothingListed;
}

// Why `file` could not be rated as a file, as its rating found.
std::string WhyNotOpened(const std::string& file, const drevlin::Error& why, Language language) {
  if (why.Is(ErrorKind::kNotRegularFile)) {
    const std::uint32_t attributes = QueryAttributes(file);
    const bool folder = attributes != kAttrQueryFailed && (attributes & kAttrDirectory) != 0;
    return std::string(CliWording(folder ? CliText::kIsAFolder : CliText::kNotARegularFile, language));
  }
  const bool known = why.kind != ErrorKind::kSystem || why.system;
  return known ? PathProblem(why, language) : std::string(CliWording(CliText::kUnknownReason, language));
}

// Explaining keeps no scan: the pipeline's steps are shown by the
// explanation itself.
class Unkept final : public ScanSink {
 public:
  bool GoingOn() const override { return true; }
  void FileStarted(std::string_view) override {}
  void FileListed(EntryPath, Verdict, const FileIdentity&) override {}
  void Unreadable(UnreadableEntry) override {}
  void FileSettled() override {}
  void FolderWalked() override {}
};

// A FOLDER that cannot be listed; a file given in its place gets a hint.
void FolderError(const std::string& folder, const Error& error, Language language) {
#ifdef _WIN32
  constexpr int kErrorDirectory = 267;  // ERROR_DIRECTORY: the name is not a folder's
  const bool isFile = error.Is(std::errc::not_a_directory) ||
                      (error.system.category() == std::system_category() && error.system.value() == kErrorDirectory);
#else
  const bool isFile = error.Is(std::errc::not_a_directory);
#endif
  if (isFile) {
    Tell(CliSays(CliText::kFolderIsAFile, language, {{"path", DisplayText(folder)}}));
  } else {
    Tell(CliSays(CliText::kCannotListFolder, language,
                  {{"path", DisplayText(folder)}, {"reason", PathProblem(error, language)}}));
  }
}

// Whether `folder` can be listed: opened and its first entries read, through
// the platform's folders (the library's own would read a UTF-8 name in the
// ANSI code page on Windows and stop at MAX_PATH).
Status Listable(const std::string& folder) {
  const auto opened = Folder::Open(folder);
  if (!opened) return opened.error();
  auto listing = Folder::Listing::Open(*opened);
  if (!listing) return listing.error();
  FolderEntry entry;
  if (const auto next = listing->Next(entry); !next) return next.error();
  return {};
}

// The entry that marks the content of `file` safe, or nullptr. The rating
// hashes only what it would list; anything else (and a member named as
// findings name it) is hashed here, when the list holds content of its size.
const AllowEntry* MarkedSafe(const std::string& file, const EntryRating& rating, const AllowList& list) {
  if (rating.allowed != nullptr) return rating.allowed;
  if (list.Empty()) return nullptr;
  if (rating.verdict.outcome != RatingOutcome::kCannotOpen && !list.HoldsSize(rating.file.size)) return nullptr;
  const auto entry = AllowEntryForFile(file, {}, 0);
  return entry ? list.Find(entry->digest, entry->size) : nullptr;
}

// The member `file` names, if it names one: the archive's path as the
// system writes it, the names inside as `typed` (the same text before its
// separators were made the system's, which leaves the length as it is):
// inside an archive '/' is no separator of the system's.
std::optional<MemberName> NamedMember(const std::string& file, const std::string& typed) {
  std::optional<MemberName> member = SplitMemberName(file);
  if (member && typed.size() == file.size()) member->chain = typed.substr(typed.size() - member->chain.size());
  return member;
}

// `--explain ARCHIVE!MEMBER`: the member found in its archive and rated as
// the scan rates it, or why it could not be.
std::optional<Verdict> RateNamedMember(const MemberName& name, const std::string& text, WorkBuffer& buffer,
                                       const EntryRules& rules, Language language) {
  std::optional<Verdict> verdict;
  const Status found = FindMember(name, buffer, rules.limits,
                                  [&](const ArchiveMember& member) { verdict = RateMember(buffer.Bytes(), member); });
  if (verdict) return verdict;
  const drevlin::Error& error = found.error();
  if (StopsArchive(error)) {
    // Said as a scan says it: where the reading stopped, and why.
    const std::string where = error.path.empty() ? name.archive : name.archive + kMemberSeparator + error.path;
    Tell(CliSays(CliText::kArchiveNotFullyRead, language,
                  {{"path", DisplayText(where)}, {"reason", ReasonText(error, language)}}));
  } else {
    const std::string reason =
        error.kind == ErrorKind::kSystem ? PathProblem(error, language) : ReasonText(error, language);
    Tell(CliSays(CliText::kCannotRateMember, language, {{"path", DisplayText(text)}, {"reason", reason}}));
  }
  return std::nullopt;
}

int Explain(const CliOptions& options, StandardOutput& out) {
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) {
    Tell(std::string(CliWording(CliText::kNoMemoryToRate, options.language)));
    return kExitError;
  }
  const UserLists lists = ListsForScan(options);
  // An archive's every member that may be an image is told, listed or not.
  EntryRules rules = RatingRules(options);
  rules.allMembers = true;
  if (!lists.allowed->Empty()) rules.allowed = lists.allowed;
  int status = kExitNothingListed;
  const auto outcome = [&](bool failed, bool listed) {
    if (failed) {
      status = kExitError;
    } else if (listed && status == kExitNothingListed) {
      status = kExitFindingsListed;
    }
  };
  bool first = true;
  const auto print = [&](const std::string& text) {
    if (!first) out.Print("\n");
    first = false;
    out.Print(text);
  };
  Unkept unkept;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    // A name that is no file of its own may name a member, as findings do.
    if (const auto member = options.archives ? NamedMember(file, options.filesAsTyped[i]) : std::nullopt) {
      // Named as the scan names it.
      const std::string name = member->archive + kMemberSeparator + member->chain;
      const std::optional<Verdict> verdict = RateNamedMember(*member, name, *buffer, rules, options.language);
      if (verdict) {
        const AllowEntry* safe = nullptr;
        if (!lists.allowed->Empty()) {
          const auto entry = AllowEntryForFile(name, {}, 0);
          if (entry) safe = lists.allowed->Find(entry->digest, entry->size);
        }
        print(FormatExplanation(name, *verdict, options.language, safe));
      }
      outcome(!verdict, verdict && verdict->Listed());
      continue;
    }
    const EntryRating rating = SettleFile(file, *buffer, unkept, rules);
    if (rating.archive) {
      print(FormatArchiveExplanation(file, rating, options.language));
      outcome(false, rating.AnyListed());
      continue;
    }
    const Verdict& verdict = rating.verdict;
    const drevlin::Error why = rating.why.value_or(drevlin::Error{});
    print(FormatExplanation(file, verdict, options.language, MarkedSafe(file, rating, *lists.allowed)));
    if (verdict.outcome == RatingOutcome::kCannotOpen) {
      Tell(CliSays(CliText::kCannotOpenAsFile, options.language,
                    {{"path", DisplayText(file)}, {"reason", WhyNotOpened(file, why, options.language)}}));
    }
    outcome(verdict.outcome == RatingOutcome::kCannotOpen, verdict.Listed());
  }
  return status;
}

int Scan(const CliOptions& options, StandardOutput& out) {
  if (options.folder.empty()) {
    Tell(std::string(CliWording(CliText::kNoFolderGiven, options.language)));
    return kExitError;
  }
  // The walk skips a folder it cannot list; here that is the whole scan, so say so.
  if (const Status listable = Listable(options.folder); !listable) {
    FolderError(options.folder, listable.error(), options.language);
    return kExitError;
  }
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) {
    Tell(std::string(CliWording(CliText::kNoMemoryToScan, options.language)));
    return kExitError;
  }

  // The quarantine folder is never walked, wherever it sits in the tree,
  // and never scanned as the folder named (nor any folder inside it):
  // refused before anything is written.
  std::vector<FolderId> quarantine = QuarantineSkipFolders();
  if (InsideQuarantine(options.folder, quarantine)) {
    Tell(std::string(CliWording(CliText::kCannotScanQuarantine, options.language)));
    return kExitError;
  }
  const std::string scanPath = WithTrailingSeparator(options.folder);
  ScanOptions scanOptions{.writeLog = options.log,
                          .skipFolders = std::move(quarantine),
                          .crossFileSystems = options.crossFileSystems,
                          .jobs = options.jobs > 0 ? options.jobs : CoreCount(),
                          .keepFindings = !options.jsonl,
                          .rating = RatingRules(options)};
  // What the user marked safe is not listed, and what they excluded is not
  // opened; --show-allowed lists the first apart (--jsonl as it comes).
  ListsForScan(options).ApplyTo(scanOptions);
  scanOptions.keepAllowed = options.showAllowed && !options.jsonl;
  ScanSession session(std::move(scanOptions));
  TerminalObserver observer(!options.quiet && StandardErrorIsTerminal(), options.pace, options.jsonl,
                            options.language);
  observer.StreamAllowed(options.showAllowed);
  g_interruptTarget.store(&session);
  const auto previous = std::signal(SIGINT, StopOnInterrupt);
  const auto started = std::chrono::steady_clock::now();
  session.Run(scanPath, *buffer, observer);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::signal(SIGINT, previous);
  g_interruptTarget.store(nullptr);
  observer.FinishProgress();

  int status = kExitNothingListed;
  const ScanSummary summary = session.Summary();
  WarnOfUnreadable(summary, options.language);
  if (options.log && !summary.logWritten) {
    Tell(CliSays(CliText::kCannotWriteLog, options.language,
                  {{"log", kScanLogName},
                   {"folder", DisplayText(scanPath)},
                   {"reason", ReasonText(*summary.logError, options.language)}}));
    status = kExitError;
  }

  // Only a quarantine still needs the session's findings.
  ScanReport report =
      options.quarantine ? TakeReport(session, options.folder) : HandOverReport(session, options.folder);
  report.interrupted = summary.end == ScanEnd::kStopped;
  report.seconds = took.count();
  if (options.quarantine) {
    if (summary.end == ScanEnd::kStopped) {
      // A stopped scan has seen part of the tree: its findings are shown, but
      // quarantining them was not what was asked for.
      Tell(std::string(CliWording(CliText::kScanInterruptedNothingQuarantined, options.language)));
      status = kExitError;
    } else {
      report.quarantine = QuarantineAll(session, status, options.language);
    }
  }

  // A JSON document holds only itself: the quarantine's total goes to the
  // terminal (the table ends with it).
  if (report.quarantine && (options.json || options.jsonl)) {
    std::string total = QuarantineTotalLine(*report.quarantine, options.language);
    total.pop_back();
    Tell(total);
  }
  if (options.jsonl) {
    out.Print(FormatJsonSummary(report));
  } else if (options.json) {
    WriteJson(report, [&](std::string_view piece) { return out.Write(piece); });
  } else {
    WriteTable(report, [&](std::string_view piece) { return out.Write(piece); }, options.language);
  }

  if (report.interrupted) return kExitInterrupted;
  if (status != kExitNothingListed) return status;
  return report.suspicious == 0 ? kExitNothingListed : kExitFindingsListed;
}

// A watch's lines on the terminal: results on standard output, messages on
// standard error, as a scan's.
class TerminalWatchOutput final : public WatchOutput {
 public:
  explicit TerminalWatchOutput(StandardOutput& out) : out_(out) {}
  bool Line(std::string_view text) override { return out_.Print(text); }
  void Note(std::string_view text) override { Tell(std::string(text)); }

 private:
  StandardOutput& out_;
};

int Watch(const CliOptions& options, StandardOutput& out) {
  TerminalWatchOutput terminal(out);
  return RunWatch(options, terminal);
}

int RunCommand(const CliOptions& options, StandardOutput& out) {
  if (options.watch) return Watch(options, out);
  if (options.allow || options.listAllowed || options.disallow) {
    return RunListCommand(options, [&](std::string_view text) { out.Print(text); });
  }
  if (options.listRules) return ListRules(options, out);
  if (options.explain) return Explain(options, out);
  if (options.listQuarantined) return ListQuarantine(options, out);
  if (options.restore) return Restore(options, out);
  if (options.deleteStored) return Delete(options, out);
  return Scan(options, out);
}

}  // namespace

int RunScanCommand(int argc, const char* const* argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  const Language language = parsed.options ? parsed.options->language : Language::kEnglish;
  StandardOutput out(language);
  const int status = parsed.options ? RunCommand(*parsed.options, out) : parsed.exitStatus;
  // What a command prints is its result: output that did not reach its
  // reader (a full disk) is a failure, not a success, whatever was found.
  if (const auto failure = out.Finish()) {
    Tell(CliSays(CliText::kCannotWriteReport, language, {{"reason", *failure}}));
    return kExitError;
  }
  return status;
}

}  // namespace drevlin::cli
