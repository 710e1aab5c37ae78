/*
 * Puts the content of findings on the user's allow list and words how that went. MarkFindingsSafe
 * hashes the findings one by one, writes the entries in a single list change and returns a
 * MarkSafeRun, which the code after it only reads. MarkedByRun matches rows against that run, and
 * ShowMarkSafeRun builds the status line and the box from it. A result's marked flag and error
 * together decide whether it counts as marked, not tried or failed.
 */
#include "dialog/mark_safe.h"

#include <algorithm>
#include <span>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "platform/display_text.h"
#include "scan/allow_finding.h"
#include "scan/allow_list.h"
#include "scan/run_outcome.h"
#include "text/error_texts.h"
#include "text/fill.h"
#include "text/window_texts.h"

namespace drevlin {

namespace {

// The four-iterator std::equal also compares lengths, so a path that is only the start of the
// other does not match.
bool SameMembers(std::span<const std::string> a, std::span<const std::string> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// A file the walk identified (a row always is; a default identity names none).
bool Identified(const FileIdentity& file) { return file.device != 0 || file.inode != 0 || file.inodeHigh != 0; }

}  // namespace

int MarkSafeRun::Marked() const {
  return static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.marked; }));
}

// The qualified name is needed: plain NotTried would find this member, which hides the free
// function that judges an error.
int MarkSafeRun::NotTried() const {
  return static_cast<int>(std::count_if(results.begin(), results.end(),
                                        [](const auto& r) { return !r.marked && drevlin::NotTried(r.error); }));
}

// What the other two counts leave: 5 results with 2 marked and 1 not tried give 2. NotTried passes
// over marked results, so nothing is subtracted twice.
int MarkSafeRun::Failed() const { return static_cast<int>(results.size()) - Marked() - NotTried(); }

MarkSafeRun MarkFindingsSafe(std::vector<Finding> findings, std::int64_t now, const std::atomic<bool>& stop) {
  MarkSafeRun run;
  std::vector<AllowEntry> entries;
  std::vector<std::size_t> hashed;
  for (Finding& finding : findings) {
    MarkSafeResult result{std::move(finding), false, {}};
    // A stop does not break the loop: the remaining findings still get a result each, so results
    // matches the input in length and order.
    if (stop.load()) {
      result.error = Error::Of(ErrorKind::kStopped);
    } else if (auto entry = AllowEntryForFinding(result.finding, {}, now)) {
      entries.push_back(std::move(entry).value());
      hashed.push_back(run.results.size());
    } else {
      result.error = std::move(entry).error();
    }
    run.results.push_back(std::move(result));
  }
  if (entries.empty()) return run;
  // One change of the list for them all: one lock, one replacing write.
  const auto changed = ChangeAllowList(
      [&](AllowList& list) {
        bool added = false;
        // Add stands left of || so that it runs for every entry; the other way round, the first
        // true would skip the rest.
        for (const AllowEntry& entry : entries) added = list.Add(entry) || added;
        return added;
      },
      &run.refused);
  // The hashed findings share one fate, whatever Add returned for each of them.
  for (const std::size_t at : hashed) {
    if (changed) {
      run.results[at].marked = true;
    } else {
      run.results[at].error = changed.error();
    }
  }
  if (!changed) run.error = changed.error();
  return run;
}

bool MarkedByRun(const Finding& row, const MarkSafeRun& run) {
  for (const MarkSafeResult& result : run.results) {
    if (!result.marked) continue;
    const Finding& marked = result.finding;
    if (row.discovery == marked.discovery) return true;
    // Without Identified, two files with no identity, both all zero, would count as the same one.
    if (Identified(row.file) && row.file == marked.file && SameMembers(row.path.Members(), marked.path.Members())) {
      return true;
    }
  }
  return false;
}

std::string MarkSafeStatusText(const MarkSafeRun& run, Language language) {
  const auto say = [language](WindowText id, int count) {
    return Fill(TextOf(id, language), {std::to_string(count)});
  };
  std::string status = say(WindowText::kMarkedSafeCount, run.Marked());
  if (const int failed = run.Failed(); failed > 0) status += say(WindowText::kNotMarkedSafeCount, failed);
  if (const int untried = run.NotTried(); untried > 0) status += say(WindowText::kMarkSafeStopped, untried);
  return status;
}

std::string MarkSafeFailuresMessage(const MarkSafeRun& run, Language language, std::size_t maxListed) {
  const int failed = run.Failed();
  if (failed == 0) return {};
  std::string text;
  // The list itself could not be changed: said once, not for every file.
  if (run.error) text = Fill(TextOf(WindowText::kCannotMarkSafe, language), {ErrorText(*run.error, run.refused, language)});
  std::vector<FailureLine> listed;
  std::size_t own = 0;
  for (const MarkSafeResult& result : run.results) {
    if (result.marked || NotTried(result.error)) continue;
    // MarkFindingsSafe copied the list's error into every hashed result, and the text above
    // already gives it. If the change fails after 3 of 4 findings were hashed, only the one that
    // failed to hash is listed, and own is 1.
    if (run.error && result.error.kind == run.error->kind && result.error.system == run.error->system &&
        result.error.path == run.error->path) {
      continue;
    }
    ++own;
    if (listed.size() < maxListed) listed.push_back({DisplayText(result.finding.path.Whole()), ErrorText(result.error, language)});
  }
  if (own == 0) return text;
  if (!text.empty()) text += "\n\n";
  return text + Fill(TextOf(WindowText::kNotMarkedSafeHeader, language), {std::to_string(own)}) +
         FailureList(listed, own, language);
}

void ShowMarkSafeRun(Dialog& dialog, const MarkSafeRun& run) {
  const Language language = dialog.TextLanguage();
  dialog.SetText(IDC_CURRENT_FILE, MarkSafeStatusText(run, language));
  const std::string message = MarkSafeFailuresMessage(run, language);
  if (message.empty()) return;
  // A list or folder refused for its owner or mode is a refusal, not a failure.
  const bool refused = run.error && (run.error->Is(ErrorKind::kListOwnedByOther) ||
                                     run.error->Is(ErrorKind::kListOpenToOthers) ||
                                     run.error->Is(ErrorKind::kListIsLink) || run.error->Is(ErrorKind::kListHasLinks));
  dialog.ShowMessage(message, refused ? MessageStyle::kOwnedCaution : MessageStyle::kOwnedError);
}

}  // namespace drevlin
