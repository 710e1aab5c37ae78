#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/window_worker.h"
#include "platform/owner_check.h"
#include "scan/allow_list.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"

namespace drevlin {

// The 隔离区 dialog's reads, restores and deletes, run on a thread of their own so
// that a quarantine another Drevlin holds never freezes the window. The
// worker hands what it did over through Take() and calls `wake` (from its
// own thread) each time there is something to take; the window then takes it
// on its own thread. Destroying this stops any wait, with nothing restored,
// and returns once the worker is done: after that `wake` is never called.
class HeldWork {
 public:
  // How a 标记为安全 went with the list: the entries written (none when
  // the list could not be changed, and then nothing was restored).
  struct Marking {
    std::size_t marked = 0;
    std::optional<Error> error;
    RefusedOwner refused;
  };
  // One thing the worker handed over, in the order it happened.
  struct Outcome {
    bool waiting = false;                      // another Drevlin holds the quarantine
    std::optional<Marking> marking;            // a 标记为安全 ended (its restore beside it, then the listing)
    std::optional<RestoreRun> restore;         // a restore ended (the listing follows)
    std::optional<DeleteRun> deleted;          // a delete ended (the listing follows)
    std::optional<QuarantineListing> listing;  // the quarantine was read
  };

  explicit HeldWork(std::function<void()> wake) : wake_(std::move(wake)) {}
  ~HeldWork();
  HeldWork(const HeldWork&) = delete;
  HeldWork& operator=(const HeldWork&) = delete;

  // Reads the quarantine. Fails when no thread could be started.
  Status List();
  // Restores `names` (into `intoFolder` when not empty), then reads the
  // quarantine anew. Fails when no thread could be started.
  Status Restore(std::vector<std::string> names, std::string intoFolder);
  // Adds `entries` (the recorded content of the stored files `names`) to
  // the user's allowed.txt, then, only once they are written, restores
  // `names` to where they came from, then reads the quarantine anew. Fails
  // when no thread could be started.
  Status MarkSafeAndRestore(std::vector<std::string> names, std::vector<AllowEntry> entries);
  // Deletes the stored files `names` for good (or drops their records when
  // the files are gone), then reads the quarantine anew. Fails when no
  // thread could be started.
  Status Delete(std::vector<std::string> names);
  // True from List(), Restore() or Delete() until its last outcome has been
  // taken.
  bool Busy() const;
  // What the worker handed over since the last call.
  std::vector<Outcome> Take();

 private:
  Status Run(std::function<void()> step);
  void Hand(Outcome outcome);
  VaultWait Wait();

  const std::function<void()> wake_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::deque<Outcome> outcomes_;
  int running_ = 0;      // runs asked for whose listing is not yet taken
  WindowWorker worker_;  // last: joined before the rest goes
};

}  // namespace drevlin
