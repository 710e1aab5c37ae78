#include "dialog/scan_control.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "dialog/scan_worker.h"
#include "scan/quarantine.h"

namespace drevlin {

struct ScanControl::State {
  State(Dialog& d, ScanOptions o) : dialog(d), options(o) {}

  Dialog& dialog;
  const ScanOptions options;

  // Bumped by every Start and Stop. A start that had to wait for the
  // previous worker goes ahead only if nothing was pressed since. Written on
  // the dialog's thread, read inside Exclusive steps.
  std::atomic<std::uint64_t> generation{0};
  // The generation of the latest Start: only its worker restores the buttons.
  std::atomic<std::uint64_t> latestStart{0};

  // Threads started and not yet at their very end.
  std::atomic<int> active{0};
  // Guards `worker`, the latest thread; each thread joins the one before it.
  std::mutex mutex;
  std::thread worker;
  // Whether the latest thread has passed its last touch of the dialog.
  std::shared_ptr<std::atomic<bool>> workerDone;

  // The scan shown in the dialog. Replaced only once its worker has ended;
  // the lock is never held while calling out.
  mutable std::mutex sessionMutex;
  std::shared_ptr<ScanSession> session;

  std::shared_ptr<ScanSession> Current() const {
    std::lock_guard lock(sessionMutex);
    return session;
  }

  // A new scan with an empty list and fresh counts, shown from now on.
  // Runs inside an Exclusive step.
  std::shared_ptr<ScanSession> NewSession() {
    // The quarantine folder is looked up at every start: it may have been
    // made (or moved) since the last scan, and is never walked.
    ScanOptions sessionOptions = options;
    for (const FolderId& skip : QuarantineSkipFolders()) sessionOptions.skipFolders.push_back(skip);
    auto next = std::make_shared<ScanSession>(std::move(sessionOptions));
    dialog.ShowFindings(*next);
    std::lock_guard lock(sessionMutex);
    session = next;
    return next;
  }

  std::thread TakeWorker() {
    std::lock_guard lock(mutex);
    workerDone.reset();
    return std::move(worker);
  }
};

ScanControl::ScanControl(Dialog& dialog, ScanOptions options)
    : state_(std::make_unique<State>(dialog, options)) {}

ScanControl::~ScanControl() {
  if (auto session = state_->Current()) session->RequestStop();
  ++state_->generation;
  WaitForWorker();
}

void ScanControl::OnStartScan() {
  State& s = *state_;
  ShowScanningButtons(s.dialog);
  if (s.dialog.GetText(IDC_SCAN_PATH).empty()) {
    s.dialog.ShowMessage(kTextChooseFolderFirst, MessageStyle::kOwned);
    return;
  }

  const std::uint64_t generation = ++s.generation;
  s.latestStart = generation;

  std::lock_guard lock(s.mutex);
  std::thread previous = std::move(s.worker);
  // A worker past its last dialog call is joined here at once: it no longer
  // needs this thread, so the join cannot deadlock.
  if (previous.joinable() && s.workerDone && s.workerDone->load()) previous.join();
  const bool mustWait = previous.joinable();

  std::shared_ptr<ScanSession> session;
  if (!mustWait) {
    s.dialog.Exclusive([&] { session = s.NewSession(); });
  }

  auto done = std::make_shared<std::atomic<bool>>(false);
  // Held apart from the thread's closure, so that if the thread cannot be
  // started the previous worker is kept (and joined later), not abandoned.
  auto waitFor = std::make_shared<std::thread>(std::move(previous));
  ++s.active;
  try {
    s.worker = std::thread([&s, generation, done, waitFor, session]() mutable {
      if (waitFor->joinable()) {
        // The earlier worker winds down first (its log included); only then
        // does the new scan replace it in the dialog, and only if no Stop
        // or newer Start came meanwhile.
        waitFor->join();
        s.dialog.Exclusive([&] {
          if (s.generation.load() != generation) return;
          session = s.NewSession();
          ShowScanningButtons(s.dialog);
        });
      }
      if (session) {
        ScanWorkerProc(s.dialog, *session, [&s, generation] { return s.latestStart.load() == generation; });
      }
      done->store(true);
      --s.active;
    });
    s.workerDone = done;
  } catch (const std::system_error&) {
    // No thread: the buttons stay as a running scan shows them, and Stop
    // brings them back.
    --s.active;
    s.worker = std::move(*waitFor);
  }
}

void ScanControl::OnStopScan() {
  if (auto session = state_->Current()) session->RequestStop();
  ++state_->generation;
  ShowIdleButtons(state_->dialog);
}

bool ScanControl::WorkerRunning() const { return state_->active.load() > 0; }

void ScanControl::WaitForWorker() {
  // Each thread joins its predecessor, so the latest one is all there is to join.
  std::thread worker = state_->TakeWorker();
  if (worker.joinable()) worker.join();
}

std::shared_ptr<ScanSession> ScanControl::Session() const { return state_->Current(); }

}  // namespace drevlin
