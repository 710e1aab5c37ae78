// drevlin-scan --watch: the folders' notices sleep on their own threads;
// this one rates what settles, prints each listed file as it is rated and,
// with --quarantine, moves it.
#include "cli/watch_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/exit_status.h"
#include "cli/scan_report.h"
#include "platform/config_folder.h"
#include "platform/display_text.h"
#include "platform/folder_watch.h"
#include "platform/path_separator.h"
#include "platform/watch_stop.h"
#include "rating/work_buffer.h"
#include "scan/allow_list.h"
#include "scan/exclusions.h"
#include "scan/json_writer.h"
#include "scan/landing_watch.h"
#include "scan/quarantine.h"
#include "scan/quarantine_folders.h"
#include "scan/scan_options.h"
#include "scan/scan_session.h"
#include "scan/scan_sink.h"
#include "scan/user_lists.h"
#include "text/cli_texts.h"
#include "text/error_texts.h"
#include "text/list_texts.h"
#include "text/watch_texts.h"

namespace drevlin::cli {

namespace {

// The exit status the watch ends with, once asked to end (-1 until then),
// and the stop its notices sleep on. A signal handler can reach nothing
// else: both are lock-free.
std::atomic<int> g_endStatus{-1};
std::atomic<const WatchStop*> g_watchStop{nullptr};
// Ends a run of moves after the file in hand: set with the end, and when
// another Drevlin holds the quarantine (the watch does not wait for it).
std::atomic<bool> g_movesStop{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const WatchStop*>::is_always_lock_free);

extern "C" void EndOnInterrupt(int) { EndWatch(kExitInterrupted); }
extern "C" void EndOnTerminate(int) { EndWatch(kExitNothingListed); }

// Ctrl-C and a termination request end the watch for the object's lifetime.
class WatchSignals {
 public:
  WatchSignals() {
    previousInt_ = std::signal(SIGINT, EndOnInterrupt);
    previousTerm_ = std::signal(SIGTERM, EndOnTerminate);
  }
  WatchSignals(const WatchSignals&) = delete;
  WatchSignals& operator=(const WatchSignals&) = delete;
  ~WatchSignals() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }

 private:
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
};

bool Ending() { return g_endStatus.load() >= 0; }

// How long a quarantine held by another Drevlin is left before the files
// that wait for it are tried again.
constexpr std::chrono::seconds kBusyRetry{10};
// The company column of a watch's rows: fixed, since rows are printed one
// by one, wide enough for most names (longer ones end with "…").
constexpr std::size_t kCompanyWidth = 24;

// Why a folder named cannot be watched, in words: the two usual slips
// plainly, anything else as the error says it.
std::string WhyNotWatched(const Error& error, Language language) {
  if (error.Is(std::errc::no_such_file_or_directory)) return std::string(CliWording(CliText::kPathMissing, language));
  if (error.Is(std::errc::not_a_directory)) return std::string(CliWording(CliText::kPathNotAFolder, language));
  return ReasonText(error, language);
}

// The user's allow-list and exclusions as a scan takes them (unless
// --no-lists; the --exclude patterns added), read again whenever either
// file changes while the watch goes on. What cannot be used, and each line
// skipped, is said each time it is read.
class WatchLists {
 public:
  explicit WatchLists(const CliOptions& options) : options_(options) {}

  // Reads both lists when either file changed since the last look (the
  // first look reads them); true when they were read.
  bool Refresh(WatchOutput& out) {
    const auto config = OpenConfigFolder(ConfigOpen::kExisting);
    const std::pair<Stamp, Stamp> now{StampOf(config, kAllowListName), StampOf(config, kExclusionListName)};
    if (stamps_ && *stamps_ == now) return false;
    stamps_ = now;
    lists_ = options_.noLists ? UserLists() : LoadUserLists();
    const Language language = options_.language;
    const auto warn = [&](const std::string& text) {
      out.Note(CliSays(CliText::kWarning, language, {{"text", text}}));
    };
    for (const ListNotUsed& notUsed : lists_.notUsed) warn(ListNotUsedText(notUsed, language));
    for (const SkippedLine& skipped : lists_.skipped) warn(SkippedLineText(skipped, language));
    // Each was checked when the command line was read.
    for (const std::string& pattern : options_.exclude) lists_.exclusions->Add(pattern);
    return true;
  }

  // `rules` with the lists as they stand.
  void ApplyTo(LandingRules& rules) const {
    ScanOptions options;
    lists_.ApplyTo(options);
    rules.rating.allowed = options.rating.allowed;
    rules.exclusions = options.exclusions;
  }

 private:
  // What a list's file is now: enough to tell that it changed.
  struct Stamp {
    bool present = false;
    FileIdentity file;
    std::int64_t modified = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };

  static Stamp StampOf(const Result<Folder>& config, std::string_view name) {
    if (!config) return {};
    const auto entry = config->Look(name);
    if (!entry || entry->kind == EntryKind::kMissing) return {};
    return {true, entry->identity, entry->modified};
  }

  const CliOptions& options_;
  std::optional<std::pair<Stamp, Stamp>> stamps_;
  UserLists lists_;
};

// What the watch tells the user: each listed file as it is rated, each
// move, what cannot be watched or read, and the totals at the end.
class WatchPrinter final : public ScanSink, public WatchReport {
 public:
  WatchPrinter(const CliOptions& options, WatchOutput& out) : options_(options), out_(out) {}

  // ---- the sink the pipeline settles into ----
  bool GoingOn() const override { return !Ending(); }
  void FileStarted(std::string_view) override {}
  void FileListed(EntryPath path, Verdict verdict, const FileIdentity& file) override {
    Finding finding{std::move(path), static_cast<std::int32_t>(listed_), std::move(verdict), file};
    ++listed_;
    Print(options_.jsonl ? FormatJsonLine(finding) : FormatTableRow(finding, kCompanyWidth, options_.language) + "\n");
    if (options_.quarantine) pending_.push_back(std::move(finding));
  }
  void FileAllowed(EntryPath, Verdict, const FileIdentity&, const AllowEntry&) override { ++allowed_; }
  void Unreadable(UnreadableEntry entry) override {
    ++unreadable_;
    out_.Note(CliSays(CliText::kCannotReadFile, options_.language,
                      {{"path", DisplayText(entry.path)}, {"reason", ErrorText(entry.error, options_.language)}}));
  }
  void FileSettled() override { ++rated_; }
  void FolderWalked() override {}

  // ---- the watch's own news ----
  void Trouble(const std::string&, const Error& error) override { out_.Note(ErrorText(error, options_.language)); }
  void Rescanning(const std::string& path) override {
    out_.Note(WatchSays(WatchText::kRescanning, options_.language, {{"path", DisplayText(path)}}));
  }
  void Ended(const std::string& watched, const Error& error) override {
    out_.Note(WatchSays(WatchText::kWatchEnded, options_.language,
                        {{"path", DisplayText(watched)}, {"reason", ReasonText(error, options_.language)}}));
  }
  void BeforeBatch() override {
    if (lists_) lists_->Refresh(out_);
    if (refresh_) refresh_();
  }
  std::optional<Clock::time_point> AfterBatch(Clock::time_point now) override { return MovePending(now); }

  // Read again before each batch; `refresh` passes the rules on to the watch.
  void Follow(WatchLists& lists, std::function<void()> refresh) {
    lists_ = &lists;
    refresh_ = std::move(refresh);
  }

  // The totals: a line for a person (on standard error beside JSON lines),
  // and with --jsonl a JSON line too.
  void Summary(bool interrupted) {
    const std::string line = WatchSays(WatchText::kSummary, options_.language,
                                       {{"rated", std::to_string(rated_)},
                                        {"listed", std::to_string(listed_)},
                                        {"allowed", std::to_string(allowed_)},
                                        {"moved", std::to_string(moved_)},
                                        {"unreadable", std::to_string(unreadable_)}});
    if (!options_.jsonl) {
      Print(line);
      return;
    }
    out_.Note(std::string_view(line).substr(0, line.size() - 1));
    std::string json;
    JsonWriter w(json, -1);
    w.BeginObject();
    w.Key("allowed");
    w.Number(allowed_);
    w.Key("interrupted");
    w.Bool(interrupted);
    w.Key("listed");
    w.Number(listed_);
    w.Key("quarantined");
    w.Number(moved_);
    w.Key("rated");
    w.Number(rated_);
    w.Key("unreadable");
    w.Number(unreadable_);
    w.EndObject();
    json += '\n';
    Print(json);
  }

 private:
  void Print(std::string_view text) {
    // Output nobody receives makes the watch pointless: it ends.
    if (!out_.Line(text)) EndWatch(kExitError);
  }

  void SayMove(const QuarantineMove& move) {
    if (options_.jsonl) {
      Print(FormatMoveJsonLine(move));
      return;
    }
    const Language language = options_.language;
    std::string links;
    if (move.otherLinks == 1) links = CliWording(CliText::kOneOtherLink, language);
    if (move.otherLinks > 1) links = CliSays(CliText::kOtherLinks, language, {{"count", std::to_string(move.otherLinks)}});
    Print(move.moved ? CliSays(CliText::kQuarantinedLine, language,
                               {{"source", DisplayText(move.source)},
                                {"destination", DisplayText(move.destination)},
                                {"links", links}})
                     : CliSays(CliText::kNotQuarantinedLine, language,
                               {{"source", DisplayText(move.source)}, {"error", ErrorText(move.error, language)}}));
  }

  // Moves what was listed since the last batch, one run per watched folder
  // (whose handle each file is reached through). Another Drevlin holding
  // the quarantine is not waited for: the files wait, the watch goes on.
  std::optional<Clock::time_point> MovePending(Clock::time_point now) {
    if (pending_.empty()) return std::nullopt;
    if (retryAt_ && now < *retryAt_) return retryAt_;
    retryAt_.reset();
    std::map<std::string, std::vector<Finding>> byFolder;
    for (Finding& finding : pending_) {
      const std::vector<std::string_view> folders = finding.path.Folders();
      std::string top = folders.empty() ? std::string() : std::string(folders.front());
      byFolder[std::move(top)].push_back(std::move(finding));
    }
    pending_.clear();
    for (auto& [folder, findings] : byFolder) {
      if (Ending()) break;
      if (!Move(folder, findings)) {
        for (Finding& finding : findings) pending_.push_back(std::move(finding));
      }
    }
    if (!pending_.empty() && !Ending()) retryAt_ = now + kBusyRetry;
    return retryAt_;
  }

  // False when another Drevlin holds the quarantine: nothing was tried.
  bool Move(const std::string& folder, const std::vector<Finding>& findings) {
    const Language language = options_.language;
    ScanSession session(ScanOptions{.writeLog = false});
    session.Begin(folder);
    for (const Finding& finding : findings) session.FileListed(finding.path, finding.verdict, finding.file);
    session.Exclusive([&] {
      FindingList& list = session.Findings();
      for (int row = 0; row < list.Count(); ++row) list.SetTicked(row, true);
    });
    bool busy = false;
    const QuarantineRun run = QuarantineTicked(
        session, &g_movesStop,
        [&busy] {
          busy = true;
          g_movesStop.store(true);
        },
        [this](const Finding&, const QuarantineMove& move) {
          if (move.moved) ++moved_;
          SayMove(move);
        });
    g_movesStop.store(Ending());
    if (busy && run.error && run.error->Is(ErrorKind::kStoppedWhileBusy) && !Ending()) {
      if (!busySaid_) {
        out_.Note(WatchSays(WatchText::kQuarantineBusy, language,
                            {{"folder", DisplayText(run.folder)}, {"count", std::to_string(findings.size())}}));
      }
      busySaid_ = true;
      return false;
    }
    busySaid_ = false;
    for (const QuarantineNote& note : run.notes) {
      out_.Note(CliSays(CliText::kWarning, language, {{"text", NoteText(note, language)}}));
    }
    if (run.error) {
      out_.Note(CliSays(CliText::kNothingQuarantined, language, {{"error", ErrorText(*run.error, run.refused, language)}}));
      return true;
    }
    for (const QuarantineMove& move : run.moves) {
      if (!move.notRecorded) continue;
      out_.Note(CliSays(CliText::kNotRecorded, language,
                        {{"path", DisplayText(move.source)}, {"error", ErrorText(*move.notRecorded, language)}}));
    }
    return true;
  }

  const CliOptions& options_;
  WatchOutput& out_;
  WatchLists* lists_ = nullptr;
  std::function<void()> refresh_;
  std::int64_t rated_ = 0;
  std::int64_t listed_ = 0;
  std::int64_t allowed_ = 0;
  std::int64_t moved_ = 0;
  std::int64_t unreadable_ = 0;
  // Listed, to be moved after the batch (or once the quarantine is free).
  std::vector<Finding> pending_;
  std::optional<Clock::time_point> retryAt_;
  bool busySaid_ = false;
};

// The default number of rating threads: one per core the system reports.
int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
}

}  // namespace

void EndWatch(int status) noexcept {
  int none = -1;
  g_endStatus.compare_exchange_strong(none, status);
  g_movesStop.store(true);
  if (const WatchStop* stop = g_watchStop.load()) stop->Request();
}

int RunWatch(const CliOptions& options, WatchOutput& out) {
  const Language language = options.language;
  // Taken from the start, so that a stop while the folders are opened still
  // ends the watch with its summary.
  const WatchSignals signals;
  auto stop = WatchStop::Make();
  if (!stop) {
    out.Note(ErrorText(stop.error(), language));
    return kExitError;
  }
  // The quarantine folder is never watched: what the watch moves there
  // would land again.
  std::vector<FolderId> quarantine = QuarantineSkipFolders();
  std::vector<FolderWatch> watches;
  for (const std::string& folder : options.watchFolders) {
    if (InsideQuarantine(folder, quarantine)) {
      out.Note(WatchSays(WatchText::kCannotWatchQuarantine, language));
      continue;
    }
    auto watch = FolderWatch::Open(folder, *stop);
    if (!watch) {
      out.Note(WatchSays(WatchText::kCannotWatch, language,
                         {{"path", DisplayText(folder)}, {"reason", WhyNotWatched(watch.error(), language)}}));
      continue;
    }
    out.Note(WatchSays(WatchText::kWatching, language, {{"path", DisplayText(folder)}}));
    watches.push_back(std::move(watch).value());
  }
  if (watches.empty()) {
    out.Note(WatchWording(WatchText::kNoFolderWatched, language));
    return kExitError;
  }
  const auto buffer = WorkBuffer::Allocate();
  if (!buffer) {
    out.Note(CliWording(CliText::kNoMemoryToScan, language));
    return kExitError;
  }

  WatchPrinter printer(options, out);
  WatchLists lists(options);
  lists.Refresh(out);
  const auto rulesNow = [&] {
    LandingRules rules;
    rules.rating = RatingRules(options);
    lists.ApplyTo(rules);
    rules.jobs = options.jobs > 0 ? options.jobs : CoreCount();
    // Looked for again each batch: the first move makes the quarantine
    // folder, which may lie in a watched folder.
    rules.skipFolders = QuarantineSkipFolders();
    return rules;
  };
  LandingWatch watch(std::move(watches), rulesNow(), *stop);
  printer.Follow(lists, [&] { watch.SetRules(rulesNow()); });
  g_movesStop.store(Ending());
  g_watchStop.store(&*stop);
  // Asked to end before the stop could be reached: it is requested now.
  if (Ending()) stop->Request();
  watch.Run(*buffer, printer, printer);
  g_watchStop.store(nullptr);
  const int status = g_endStatus.load();
  printer.Summary(status == kExitInterrupted);
  // Every watch failed: no one asked it to end.
  return status < 0 ? kExitError : status;
}

}  // namespace drevlin::cli
