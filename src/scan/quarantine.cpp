#include "scan/quarantine.h"

#include <unordered_set>

#include "platform/checked_move.h"
#include "platform/folder_handle.h"
#include "platform/path_separator.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

// Moves one finding's file into the vault and adds its record to the manifest.
QuarantineMove StoreFinding(QuarantineVault& vault, const Finding& finding) {
  QuarantineMove move;
  move.source = finding.path.Whole();
  const auto [folder, name] = SplitLastName(move.source);
  std::error_code error;
  auto from = FolderHandle::OpenNoFollow(folder, error);
  if (name.empty()) {
    move.error = "the path names no file";
    return move;
  }
  if (!from) {
    move.error = "cannot reach its folder: " + error.message();
    return move;
  }
  std::string stored;
  StoredFile kept;
  // The vault is locked, but a program that does not lock may still take a
  // name meanwhile; the next free one is tried then.
  for (int attempt = 0; attempt < 100; ++attempt) {
    stored = vault.FreeName(name);
    error = StoreFile(*from, name, finding.file, vault.Folder(), stored, kept);
    if (error != std::errc::file_exists) break;
  }
  if (error) {
    move.error = error.message();
    return move;
  }
  move.moved = true;
  move.destination = vault.Path() + kPathSeparator + stored;
  vault.Manifest().AddQuarantined(
      QuarantineRecord{stored, AbsolutePath(finding.path), UnixTimeNow(), finding.Percent(), finding.verdict.hits, kept});
  return move;
}

// The manifest could not be written: the moves it would have recorded are
// put back, so no file sits in the quarantine without a record.
void UndoUnrecorded(QuarantineVault& vault, std::vector<QuarantineMove>& moves, std::size_t from,
                    const std::error_code& cause) {
  for (std::size_t i = from; i < moves.size(); ++i) {
    QuarantineMove& move = moves[i];
    if (!move.moved) continue;
    const std::string stored(SplitLastName(move.destination).second);
    const QuarantineRecord* record = vault.Manifest().FindHeld(stored);
    const auto [folder, name] = SplitLastName(record ? record->original : move.source);
    std::error_code error;
    auto to = FolderHandle::OpenNoFollow(folder, error);
    if (record && to) error = ReturnFile(vault.Folder(), stored, record->kept, *to, name);
    move.moved = false;
    move.error = "the quarantine manifest could not be written (" + cause.message() + ")";
    if (error) {
      move.error += "; the file stays in the quarantine folder as " + move.destination +
                    " without a record: " + error.message();
    } else {
      move.error += "; the file was put back";
      move.destination.clear();
    }
  }
}

}  // namespace

int QuarantineRun::Failed() const {
  int failed = 0;
  for (const auto& move : moves) failed += move.moved ? 0 : 1;
  return failed;
}

std::vector<FolderId> QuarantineSkipFolders() {
  std::vector<FolderId> skip;
  if (const auto folder = QuarantineFolder()) {
    if (const auto id = IdentifyFolder(*folder)) skip.push_back(*id);
  }
  return skip;
}

QuarantineRun QuarantineTicked(ScanSession& session, const std::atomic<bool>* stop) {
  QuarantineRun run;
  run.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kCreate, run.error);
  if (!vault) return run;

  // The ticked rows top to bottom, as the list stands now.
  std::vector<Finding> ticked;
  session.Exclusive([&] {
    const FindingList& list = session.Findings();
    for (int r = 0; r < list.Count(); ++r) {
      if (list.IsTicked(r)) ticked.push_back(list.At(r));
    }
  });

  std::size_t firstUnrecorded = 0;
  bool recordFailed = false;
  for (const Finding& finding : ticked) {
    if (recordFailed || (stop && stop->load())) {
      run.interrupted = run.interrupted || !recordFailed;
      run.moves.push_back({finding.path, {}, false,
                           recordFailed ? "not tried: the quarantine manifest could not be written"
                                        : "not tried: the quarantine was interrupted"});
      continue;
    }
    run.moves.push_back(StoreFinding(*vault, finding));
    if (vault->CommitDue()) {
      if (const auto error = vault->Commit()) {
        UndoUnrecorded(*vault, run.moves, firstUnrecorded, error);
        recordFailed = true;
      }
      firstUnrecorded = run.moves.size();
    }
  }
  if (!recordFailed) {
    if (const auto error = vault->Commit()) UndoUnrecorded(*vault, run.moves, firstUnrecorded, error);
  }

  // Rows go only once their files' records are written.
  std::unordered_set<std::int32_t> moved;
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    if (run.moves[i].moved) moved.insert(ticked[i].discovery);
  }
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    for (int r = list.Count() - 1; r >= 0; --r) {
      if (moved.contains(list.At(r).discovery)) list.Remove(r);
    }
  });
  return run;
}

}  // namespace drevlin
