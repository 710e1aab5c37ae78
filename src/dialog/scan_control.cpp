#include "dialog/scan_control.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_handler.h"
#include "dialog/quarantine_texts.h"
#include "dialog/scan_worker.h"
#include "dialog/window_events.h"
#include "dialog/window_worker.h"
#include "platform/display_text.h"
#include "scan/quarantine.h"
#include "scan/quarantine_folders.h"
#include "text/window_texts.h"
#include "scan/run_outcome.h"
#include "scan/scan_log.h"
#include "scan/user_lists.h"
#include "text/failure_texts.h"
#include "text/list_texts.h"

namespace drevlin {

struct ScanControl::State {
  State(Dialog& d, ScanOptions o) : dialog(d), options(std::move(o)), events([&d] { d.Wake(); }) {}

  Dialog& dialog;
  const ScanOptions options;
  WindowEventQueue events;

  // ---- the window's thread only ----
  FindingList shown;
  // The press whose end gives the buttons back: the latest Start or
  // Quarantine. An older scan that ends meanwhile leaves them alone.
  std::uint64_t buttonsOwner = 0;
  // The latest Start: only its scan's failures are said out loud.
  std::uint64_t latestStart = 0;
  // The stop of the latest quarantine pressed.
  std::shared_ptr<std::atomic<bool>> quarantineStop;
  // The latest Quarantine: only its progress is shown.
  std::uint64_t latestQuarantine = 0;
  // The stop of the 标记为安全 under way.
  std::shared_ptr<std::atomic<bool>> markStop;
  // Quarantines pressed and not yet ended: the ticks stay frozen meanwhile.
  int quarantinesPending = 0;
  bool draining = false;
  std::function<void()> quarantineEnded;

  // ---- shared with the worker, under the lock ----
  mutable std::mutex mutex;
  // Bumped by every press of Start, Stop and Quarantine. A scan that has
  // not begun when its press is no longer the latest never begins.
  std::uint64_t generation = 0;
  // The scan shown, replaced when a newer one begins.
  std::shared_ptr<ScanSession> session;

  // Last, so it goes first: its thread uses everything above.
  WindowWorker worker;

  std::uint64_t Press() {
    std::lock_guard lock(mutex);
    return ++generation;
  }

  // Stops the scan and the quarantine, and cancels a start not yet begun.
  void StopAll() {
    {
      std::lock_guard lock(mutex);
      ++generation;
      if (session) session->RequestStop();
    }
    if (quarantineStop) quarantineStop->store(true);
    if (markStop) markStop->store(true);
  }

  // On the worker: one scan, from its start to its log. A start that had to
  // wait for the worker (a scan winding down, a quarantine) is dropped when
  // anything was pressed since; one pressed while the worker was free
  // always begins, so a Stop pressed at once still ends it with its log.
  void RunScan(std::uint64_t start, std::string folder, bool waited) {
    // The quarantine folder is looked up at every start: it may have been
    // made (or moved) since the last scan, and is never walked.
    ScanOptions sessionOptions = options;
    // The user's lists too: changed since the last scan, they count now.
    // Lists the options bring already (a test's) stand.
    UserLists lists = LoadUserLists();
    if (!sessionOptions.rating.allowed && !lists.allowed->Empty()) sessionOptions.rating.allowed = lists.allowed;
    if (!sessionOptions.exclusions && !lists.exclusions->Empty()) sessionOptions.exclusions = lists.exclusions;
    const std::vector<FolderId> quarantine = QuarantineSkipFolders();
    for (const FolderId& skip : quarantine) sessionOptions.skipFolders.push_back(skip);
    // The quarantine folder (as the folder 打开隔离文件夹 opened, say) or a
    // folder inside it: its stored files would be listed, quarantined again
    // into itself and a log written among them.
    if (!folder.empty() && InsideQuarantine(folder, quarantine)) {
      {
        std::lock_guard lock(mutex);
        if (generation != start && waited) return;
      }
      events.Post(ScanRefused{start});
      return;
    }
    auto next = std::make_shared<ScanSession>(std::move(sessionOptions));
    {
      // Checked and shown as one step, so a Stop pressed meanwhile either
      // cancels the scan or finds it to stop.
      std::lock_guard lock(mutex);
      if (generation != start) {
        if (waited) return;
        next->RequestStop();
      }
      session = next;
    }
    events.Post(ScanBegun{start});
    ScanWorkerProc(*next, std::move(folder), start, events, dialog,
                   ListNotes{std::move(lists.notUsed), std::move(lists.skipped)});
  }

  // On the worker: the quarantine of the rows the window had ticked.
  void RunQuarantineOf(std::uint64_t press, const std::shared_ptr<ScanSession>& of, std::vector<std::int32_t> ticked,
                       const std::shared_ptr<std::atomic<bool>>& stop) {
    int total = static_cast<int>(ticked.size());
    QuarantineEnded ended{press, {}, {}};
    if (stop->load()) {
      // Stopped (or the window closed) before it began.
      ended.run.interrupted = true;
      events.Post(std::move(ended));
      return;
    }
    if (of) {
      // The ticks are the user's, made in the window's list. All go first,
      // then the ticked rows are ticked: an archive's rows tick together, so
      // any one of them ticked ticks the archive.
      std::sort(ticked.begin(), ticked.end());
      of->Exclusive([&] {
        FindingList& list = of->Findings();
        for (int r = 0; r < list.Count(); ++r) list.SetTicked(r, false);
        for (int r = 0; r < list.Count(); ++r) {
          if (std::binary_search(ticked.begin(), ticked.end(), list.At(r).discovery)) list.SetTicked(r, true);
        }
        // Each row the run takes is counted, an archive's rows ticked with it too.
        total = 0;
        for (int r = 0; r < list.Count(); ++r) total += list.IsTicked(r) ? 1 : 0;
      });
    }
    int tried = 0;
    ended.run = RunQuarantine(
        of.get(), *stop, [this] { events.Post(QuarantineWaiting{}); }, ended.moved,
        [&](const Finding& finding, const QuarantineMove& move) {
          events.Post(QuarantineFileTried{press, finding, move.moved, ++tried, total});
        });
    events.Post(std::move(ended));
  }

  // On the worker: 标记为安全 of the findings the window's rows showed.
  void RunMarkSafe(std::uint64_t press, const std::shared_ptr<ScanSession>& of, std::vector<Finding> findings,
                   const std::shared_ptr<std::atomic<bool>>& stop) {
    MarkSafeEnded ended{press, MarkFindingsSafe(std::move(findings), std::time(nullptr), *stop)};
    if (of && ended.run.Marked() > 0) {
      // The scan's own list agrees with the window's, for a quarantine after.
      of->Exclusive([&] {
        FindingList& list = of->Findings();
        for (int r = list.Count() - 1; r >= 0; --r) {
          if (MarkedByRun(list.At(r), ended.run)) list.Remove(r);
        }
      });
    }
    events.Post(std::move(ended));
  }

  // One quarantine pressed has ended (or never began): the ticks thaw once
  // none waits or runs.
  void QuarantineSettled() {
    if (--quarantinesPending == 0) shown.FreezeTicks(false);
  }

  // ---- what the window does with each event, on its thread ----
  void Apply(const ScanBegun&) {
    shown.Clear();
    dialog.SetText(IDC_SCANNED_COUNT, "0");
    dialog.SetText(IDC_SUSPICIOUS_COUNT, "0");
  }
  void Apply(const ScanNotBegun& e) {
    if (e.start == buttonsOwner) ShowIdleButtons(dialog);
    dialog.SetText(IDC_CURRENT_FILE, e.text);
  }
  // The buttons stay as a running scan shows them; Stop brings them back.
  void Apply(const ScanHasNoFolder&) { dialog.ShowMessage(TextOf(WindowText::kNoFolder, dialog.TextLanguage()), MessageStyle::kOwnedWarning); }
  void Apply(const ScanRefused& e) {
    if (e.start == buttonsOwner) ShowIdleButtons(dialog);
    if (e.start != latestStart) return;
    dialog.SetText(IDC_CURRENT_FILE, {});
    dialog.ShowMessage(TextOf(WindowText::kCannotScanQuarantine, dialog.TextLanguage()), MessageStyle::kOwnedWarning);
  }
  void Apply(const FileStarted& e) { dialog.SetText(IDC_CURRENT_FILE, DisplayText(e.path)); }
  void Apply(const FindingAdded& e) {
    // The row and its count in one step: nothing is drawn in between.
    shown.Add(e.finding);
    dialog.SetText(IDC_SUSPICIOUS_COUNT, std::to_string(e.suspicious));
  }
  void Apply(const FileRated& e) { dialog.SetText(IDC_SCANNED_COUNT, std::to_string(e.scanned)); }
  // A folder that could not be scanned at all is no scan done.
  void Apply(const WalkEnded& e) {
    if (e.start == buttonsOwner) ShowIdleButtons(dialog);
    dialog.SetText(IDC_CURRENT_FILE, e.failed ? ScanFailedStatus(*e.failed, dialog.TextLanguage())
                                              : std::string(TextOf(WindowText::kScanDone, dialog.TextLanguage())));
  }
  // Failures are said out loud once the log is written; the status line
  // keeps the window's own text, and a scan already replaced by a newer one
  // keeps quiet.
  void Apply(const ScanEnded& e) {
    if (e.start != latestStart) return;
    const ScanSummary& summary = e.summary;
    if (const RunOutcome outcome = OutcomeOf(summary); outcome.end == RunEnd::kFailed) {
      // The folder itself could not be opened (gone, a file, or no rights):
      // that is the whole story, the log's failure included. A file is
      // named as given, not as a folder.
      const Error& why = *outcome.error;
      const bool file = why.Is(std::errc::not_a_directory) && !e.given.empty();
      dialog.ShowMessage(ScanFailedText(file ? e.given : summary.folder, why, dialog.TextLanguage()),
                         MessageStyle::kOwnedWarning);
      return;
    }
    // One box says all, so that two never stack: the lists that could not
    // be used, what could not be read, then the log's failure.
    std::string message = ListNotesText(e.lists.notUsed, e.lists.skipped, dialog.TextLanguage());
    if (!summary.unreadable.empty()) {
      if (!message.empty()) message += "\n\n";
      message += IncompleteScanText(summary, dialog.TextLanguage());
    }
    if (summary.logError) {
      if (!message.empty()) message += "\n\n";
      message += LogFailedText(summary.folder + std::string(kScanLogName), *summary.logError, dialog.TextLanguage());
    }
    if (!message.empty()) dialog.ShowMessage(message, MessageStyle::kOwnedWarning);
  }
  void Apply(const QuarantineWaiting&) { dialog.SetText(IDC_CURRENT_FILE, TextOf(WindowText::kQuarantineWaiting, dialog.TextLanguage())); }
  // A file moved leaves the list at once, each of an archive's rows as it
  // is told of; the status counts the rows done.
  void Apply(const QuarantineFileTried& e) {
    if (e.moved) {
      if (const int row = shown.RowOf(e.finding); row >= 0) shown.Remove(row);
    }
    if (e.press == latestQuarantine) dialog.SetText(IDC_CURRENT_FILE, QuarantineProgressText(e.tried, e.total, dialog.TextLanguage()));
  }
  void Apply(const QuarantineEnded& e) {
    QuarantineSettled();
    if (quarantineEnded) quarantineEnded();
    if (!e.moved.empty()) {
      std::vector<std::int32_t> moved = e.moved;
      std::sort(moved.begin(), moved.end());
      for (int r = shown.Count() - 1; r >= 0; --r) {
        if (std::binary_search(moved.begin(), moved.end(), shown.At(r).discovery)) shown.Remove(r);
      }
    }
    if (e.press == buttonsOwner) {
      ShowIdleButtons(dialog);
      quarantineStop.reset();
    }
    ShowQuarantineRun(dialog, e.run);
  }
  // The rows of the files marked go, those of the same file together.
  void Apply(const MarkSafeEnded& e) {
    for (int r = shown.Count() - 1; r >= 0; --r) {
      if (MarkedByRun(shown.At(r), e.run)) shown.Remove(r);
    }
    if (e.press == buttonsOwner) {
      ShowIdleButtons(dialog);
      markStop.reset();
    }
    ShowMarkSafeRun(dialog, e.run);
  }
};

ScanControl::ScanControl(Dialog& dialog, ScanOptions options)
    : state_(std::make_unique<State>(dialog, std::move(options))) {}

ScanControl::~ScanControl() { StopAndWait(); }

void ScanControl::OnStartScan() {
  State& s = *state_;
  ShowScanningButtons(s.dialog);
  // Read now: a folder chosen while this scan runs is for the next one.
  std::string folder = s.dialog.GetText(IDC_SCAN_PATH);
  if (folder.empty()) {
    s.dialog.ShowMessage(TextOf(WindowText::kChooseFolderFirst, s.dialog.TextLanguage()), MessageStyle::kOwnedCaution);
    return;
  }
  const std::uint64_t start = s.Press();
  s.buttonsOwner = start;
  s.latestStart = start;
  const bool waits = s.worker.Busy();
  // Without a thread the buttons stay as a running scan shows them, and
  // Stop brings them back.
  s.worker.Post(
      [&s, start, folder = std::move(folder), waits]() mutable { s.RunScan(start, std::move(folder), waits); });
}

void ScanControl::OnStopScan() {
  state_->StopAll();
  ShowIdleButtons(state_->dialog);
}

void ScanControl::OnQuarantine() {
  State& s = *state_;
  ShowScanningButtons(s.dialog);
  std::vector<std::int32_t> ticked;
  for (int r = 0; r < s.shown.Count(); ++r) {
    if (s.shown.IsTicked(r)) ticked.push_back(s.shown.At(r).discovery);
  }
  const std::uint64_t press = s.Press();
  s.buttonsOwner = press;
  s.latestQuarantine = press;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  s.quarantineStop = stop;
  // What moves is what is ticked now: the ticks stay so until it has ended.
  ++s.quarantinesPending;
  s.shown.FreezeTicks(true);
  if (!ticked.empty()) s.dialog.SetText(IDC_CURRENT_FILE, QuarantineProgressText(0, static_cast<int>(ticked.size()), s.dialog.TextLanguage()));
  if (!s.worker.Post([&s, press, of = Session(), ticked = std::move(ticked), stop]() mutable {
        s.RunQuarantineOf(press, of, std::move(ticked), stop);
      })) {
    s.QuarantineSettled();
    ShowIdleButtons(s.dialog);
  }
}

void ScanControl::OnMarkSafe(std::span<const int> rows) {
  State& s = *state_;
  if (!CanMarkSafe()) return;
  std::vector<Finding> findings;
  for (const int row : rows) {
    if (s.shown.Valid(row)) findings.push_back(s.shown.At(row));
  }
  if (findings.empty()) return;
  ShowScanningButtons(s.dialog);
  const std::uint64_t press = s.Press();
  s.buttonsOwner = press;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  s.markStop = stop;
  s.dialog.SetText(IDC_CURRENT_FILE, TextOf(WindowText::kMarkingSafe, s.dialog.TextLanguage()));
  if (!s.worker.Post([&s, press, of = Session(), findings = std::move(findings), stop]() mutable {
        s.RunMarkSafe(press, of, std::move(findings), stop);
      })) {
    ShowIdleButtons(s.dialog);
    s.dialog.SetText(IDC_CURRENT_FILE, {});
  }
}

void ScanControl::OnFolderChosen(std::string_view folder) {
  State& s = *state_;
  const bool another = folder != s.dialog.GetText(IDC_SCAN_PATH);
  s.dialog.SetText(IDC_SCAN_PATH, folder);
  // The rows, counts and status belong to the folder scanned before. While
  // a scan or quarantine runs they are its own, and stay until it ends.
  if (!another || WorkerRunning()) return;
  s.shown.Clear();
  for (const int id : {IDC_SCANNED_COUNT, IDC_SUSPICIOUS_COUNT, IDC_CURRENT_FILE}) s.dialog.SetText(id, "");
}

void ScanControl::DrainEvents() {
  State& s = *state_;
  // A box opened while applying runs the window's events: what comes
  // meanwhile waits for this loop, so the order holds.
  if (s.draining) return;
  s.draining = true;
  for (auto batch = s.events.TakeAll(); !batch.empty(); batch = s.events.TakeAll()) {
    for (const WindowEvent& event : batch) std::visit([&s](const auto& e) { s.Apply(e); }, event);
  }
  s.draining = false;
}

void ScanControl::OnQuarantineEnded(std::function<void()> ended) { state_->quarantineEnded = std::move(ended); }

FindingList& ScanControl::Shown() { return state_->shown; }

bool ScanControl::WorkerRunning() const { return state_->worker.Busy() || !state_->events.Empty(); }

void ScanControl::WaitForWorker() {
  state_->worker.WaitUntilIdle();
  DrainEvents();
}

void ScanControl::StopAndWait() {
  state_->StopAll();
  state_->worker.DropWaiting();
  state_->worker.WaitUntilIdle();
  state_->events.TakeAll();  // for a window that is going
}

std::shared_ptr<ScanSession> ScanControl::Session() const {
  std::lock_guard lock(state_->mutex);
  return state_->session;
}

}  // namespace drevlin
