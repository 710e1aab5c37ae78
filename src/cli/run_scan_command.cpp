#include "cli/run_scan_command.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <algorithm>

#include "cli/cli_options.h"
#include "cli/error_texts.h"
#include "cli/exit_status.h"
#include "cli/explain.h"
#include "cli/quarantine_report.h"
#include "cli/scan_report.h"
#include "cli/terminal_observer.h"
#include "cli/terminal_text.h"
#include "platform/attributes.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/terminal.h"
#include "rating/work_buffer.h"
#include "scan/file_pipeline.h"
#include "scan/quarantine.h"
#include "scan/quarantine_folders.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"
#include "scan/run_outcome.h"
#include "scan/scan_log.h"
#include "scan/scan_session.h"
#include "scan/scan_sink.h"

namespace drevlin::cli {

namespace {

void Error(const std::string& message) { std::fprintf(stderr, "drevlin-scan: %s\n", message.c_str()); }

// Why a path the user gave cannot be used, in words: the two usual slips
// plainly, anything else as the system says it.
std::string PathProblem(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return "it does not exist";
  if (ec == std::errc::not_a_directory) return "it is not a folder";
  return ec.message();
}

// Standard output, remembering why it first failed (the stream itself
// keeps only that it did), so the failure is reported once, with its
// reason, whatever the command printed.
class StandardOutput {
 public:
  // False when standard output did not take all of `text`.
  bool Write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
    Failed();
    return false;
  }
  // Written and flushed at once, so a reader sees it as it comes.
  void Print(std::string_view text) {
    if (Write(text) && std::fflush(stdout) != 0) Failed();
  }
  // Flushes what is left; the reason output failed, if it did.
  std::optional<std::string> Finish() {
    if (std::fflush(stdout) != 0) Failed();
    if (!failure_ && std::ferror(stdout)) failure_ = "output error";
    return failure_;
  }

 private:
  void Failed() {
    if (!failure_) failure_ = std::strerror(errno);
  }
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
void SayWaiting() {
  Error("another Drevlin is using the quarantine folder " + DisplayText(QuarantineFolder().value_or("")) +
        "; waiting until it is done (Ctrl-C stops, with nothing changed)");
}

VaultWait WaitUntilStopped() { return VaultWait{SayWaiting, &g_quarantineStop}; }

// What opening the quarantine found and settled: damaged manifest lines,
// moves a crash cut short, stored files gone.
void ReportNotes(const std::vector<QuarantineNote>& notes) {
  for (const QuarantineNote& note : notes) Error("warning: " + NoteText(note));
}

// Quarantines every listed file of `session`; says once why none could be.
std::vector<QuarantineMove> QuarantineAll(ScanSession& session, int& status) {
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    for (int row = 0; row < list.Count(); ++row) list.SetTicked(row, true);
  });
  QuarantineRun run;
  {
    const QuarantineSignals signals;
    run = QuarantineTicked(session, &g_quarantineStop, SayWaiting);
  }
  ReportNotes(run.notes);

  if (run.error) {
    Error("nothing quarantined: " + ErrorText(*run.error, run.refused));
    status = run.interrupted ? kExitInterrupted : kExitError;
    return {};
  }
  // The report's last line counts what moved, failed and was not tried.
  if (run.interrupted) status = kExitInterrupted;
  if (run.Failed() > 0 && status != kExitInterrupted) status = kExitError;
  // A file moved without its record is said at once, with where it is now.
  for (const QuarantineMove& move : run.moves) {
    if (!move.notRecorded) continue;
    Error("NOT recorded: " + DisplayText(move.source) + ": " + ErrorText(*move.notRecorded));
    if (status != kExitInterrupted) status = kExitError;
  }
  return std::move(run.moves);
}

int ListQuarantine(const CliOptions& options, StandardOutput& out) {
  QuarantineListing listing;
  {
    const QuarantineSignals signals;
    listing = ListQuarantined(WaitUntilStopped());
  }
  if (listing.error) {
    Error(ErrorText(*listing.error, listing.refused));
    return listing.interrupted ? kExitInterrupted : kExitError;
  }
  out.Print(FormatQuarantineList(listing, options.json));
  // Damaged lines and gone files are warned of; the rest is the listing.
  ReportNotes(listing.notes);
  return kExitNothingListed;
}

int Delete(const CliOptions& options, StandardOutput& out) {
  DeleteRun run;
  {
    const QuarantineSignals signals;
    run = DeleteQuarantined(options.stored, WaitUntilStopped());
  }
  out.Print(FormatDelete(run));
  ReportNotes(run.notes);
  int status = kExitNothingListed;
  if (run.error) {
    Error(ErrorText(*run.error, run.refused));
    status = kExitError;
  }
  if (const int failed = run.Failed(); failed > 0) {
    Error(std::to_string(failed) + " file(s) could not be deleted");
    status = kExitError;
  }
  return run.interrupted ? kExitInterrupted : status;
}

int Restore(const CliOptions& options, StandardOutput& out) {
  if (!options.restoreTo.empty() && IsOwnQuarantineFolder(options.restoreTo)) {
    Error("--restore-to names the quarantine folder itself: choose another folder");
    return kExitError;
  }
  RestoreRun run;
  {
    const QuarantineSignals signals;
    run = RestoreQuarantined(options.stored, options.restoreTo, WaitUntilStopped());
  }
  out.Print(FormatRestore(run, !options.restoreTo.empty()));
  ReportNotes(run.notes);
  int status = kExitNothingListed;
  if (run.error) {
    Error(ErrorText(*run.error, run.refused));
    status = kExitError;
  }
  // Names a stop left untried are counted in the report, not as failures.
  if (const int failed = OutcomeOf(run).failed; failed > 0) {
    Error(std::to_string(failed) + " file(s) could not be restored");
    status = kExitError;
  }
  return run.interrupted ? kExitInterrupted : status;
}

// Names each entry that could not be read, then how many there were: the
// scan is incomplete, whatever its totals say. A quarantine folder skipped
// is named as such.
void WarnOfUnreadable(const ScanSummary& summary) {
  if (summary.unreadable.empty()) return;
  for (const UnreadableEntry& entry : summary.unreadable) {
    if (entry.Skipped()) {
      Error("'" + DisplayText(entry.path) + "' " + ErrorText(entry.error));
      continue;
    }
    Error(std::string("cannot read ") + (entry.folder ? "folder" : "file") + " '" + DisplayText(entry.path) +
          "': " + ErrorText(entry.error));
  }
  if (summary.UnreadableFiles() + summary.UnreadableFolders() == 0) return;
  Error("warning: the scan is incomplete: " + std::to_string(summary.UnreadableFiles()) + " file(s) and " +
        std::to_string(summary.UnreadableFolders()) + " folder(s) could not be read");
}

// The default number of rating threads: one per core the system reports.
int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
}

int ListRules(StandardOutput& out) {
  out.Print(FormatRuleTable());
  return kExitNothingListed;
}

// Why `file` could not be rated as a file, as its rating found.
std::string WhyNotOpened(const std::string& file, const drevlin::Error& why) {
  if (why.Is(ErrorKind::kNotRegularFile)) {
    const std::uint32_t attributes = QueryAttributes(file);
    return attributes != kAttrQueryFailed && (attributes & kAttrDirectory) != 0 ? "it is a folder" : "not a regular file";
  }
  const std::error_code code = CodeOf(why);
  return code ? PathProblem(code) : std::string("unknown reason");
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
void FolderError(const std::string& folder, const std::error_code& ec) {
#ifdef _WIN32
  constexpr int kErrorDirectory = 267;  // ERROR_DIRECTORY: the name is not a folder's
  const bool isFile = ec == std::errc::not_a_directory || ec == std::error_code(kErrorDirectory, std::system_category());
#else
  const bool isFile = ec == std::errc::not_a_directory;
#endif
  if (isFile) {
    Error("'" + DisplayText(folder) + "' is a file: use --explain to rate one file");
  } else {
    Error("cannot list folder '" + DisplayText(folder) + "': " + PathProblem(ec));
  }
}

int Explain(const CliOptions& options, StandardOutput& out) {
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) {
    Error("not enough memory to rate a file");
    return kExitError;
  }
  int status = kExitNothingListed;
  bool first = true;
  Unkept unkept;
  for (const std::string& file : options.files) {
    drevlin::Error why;
    const Verdict verdict = SettleFile(file, *buffer, unkept, &why);
    if (!first) out.Print("\n");
    first = false;
    out.Print(FormatExplanation(file, verdict));
    if (verdict.outcome == RatingOutcome::kCannotOpen) {
      Error("cannot open '" + DisplayText(file) + "' as a file: " + WhyNotOpened(file, why));
      status = kExitError;
    } else if (verdict.Listed() && status == kExitNothingListed) {
      status = kExitFindingsListed;
    }
  }
  return status;
}

int Scan(const CliOptions& options, StandardOutput& out) {
  if (options.folder.empty()) {
    Error("no folder given");
    return kExitError;
  }
  // The walk skips a folder it cannot list; here that is the whole scan, so say so.
#ifdef _WIN32
  // The library's own listing would read the UTF-8 name in the ANSI code
  // page and stop at MAX_PATH; the platform's takes any name and length.
  const auto probe = Folder::Open(options.folder);
  const auto names = probe ? probe->Names() : Result<std::vector<std::string>>(probe.error());
  const std::error_code ec = names ? std::error_code() : names.error().system;
  if (!names) {
    FolderError(options.folder, ec);
    return kExitError;
  }
#else
  std::error_code ec;
  std::filesystem::directory_iterator probe(options.folder, ec);
  if (ec) {
    FolderError(options.folder, ec);
    return kExitError;
  }
#endif
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) {
    Error("not enough memory to scan");
    return kExitError;
  }

  // The quarantine folder is never walked, wherever it sits in the tree,
  // and never scanned as the folder named (nor any folder inside it):
  // refused before anything is written.
  std::vector<FolderId> quarantine = QuarantineSkipFolders();
  if (InsideQuarantine(options.folder, quarantine)) {
    Error("cannot scan the quarantine folder; use --quarantined");
    return kExitError;
  }
  const std::string scanPath = WithTrailingSeparator(options.folder);
  ScanSession session(ScanOptions{.writeLog = options.log,
                                  .skipFolders = std::move(quarantine),
                                  .crossFileSystems = options.crossFileSystems,
                                  .jobs = options.jobs > 0 ? options.jobs : CoreCount(),
                                  .keepFindings = !options.jsonl});
  TerminalObserver observer(!options.quiet && StandardErrorIsTerminal(), options.pace, options.jsonl);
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
  WarnOfUnreadable(summary);
  if (options.log && !summary.logWritten) {
    Error("cannot write the log " + std::string(kScanLogName) + " into folder '" + DisplayText(scanPath) +
          "': " + MessageOf(summary.logError.value_or(drevlin::Error{})));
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
      Error("the scan was interrupted: nothing is quarantined");
      status = kExitError;
    } else {
      report.quarantine = QuarantineAll(session, status);
    }
  }

  // A JSON document holds only itself: the quarantine's total goes to the
  // terminal (the table ends with it).
  if (report.quarantine && (options.json || options.jsonl)) {
    std::string total = QuarantineTotalLine(*report.quarantine);
    total.pop_back();
    Error(total);
  }
  if (options.jsonl) {
    out.Print(FormatJsonSummary(report));
  } else if (options.json) {
    WriteJson(report, [&](std::string_view piece) { return out.Write(piece); });
  } else {
    WriteTable(report, [&](std::string_view piece) { return out.Write(piece); });
  }

  if (report.interrupted) return kExitInterrupted;
  if (status != kExitNothingListed) return status;
  return report.suspicious == 0 ? kExitNothingListed : kExitFindingsListed;
}

int RunCommand(int argc, const char* const* argv, StandardOutput& out) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitStatus;
  const CliOptions& options = *parsed.options;
  if (options.listRules) return ListRules(out);
  if (options.explain) return Explain(options, out);
  if (options.listQuarantined) return ListQuarantine(options, out);
  if (options.restore) return Restore(options, out);
  if (options.deleteStored) return Delete(options, out);
  return Scan(options, out);
}

}  // namespace

int RunScanCommand(int argc, const char* const* argv) {
  StandardOutput out;
  const int status = RunCommand(argc, argv, out);
  // What a command prints is its result: output that did not reach its
  // reader (a full disk) is a failure, not a success, whatever was found.
  if (const auto failure = out.Finish()) {
    Error("cannot write the report: " + *failure);
    return kExitError;
  }
  return status;
}

}  // namespace drevlin::cli
