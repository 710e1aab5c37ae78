#include "dialog/quarantine_view.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "dialog/finding_texts.h"
#include "platform/display_text.h"
#include "scan/run_outcome.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"

namespace drevlin {

namespace {

// language: window's (the 隔离区 view is given its language elsewhere)
constexpr Language kViewLanguage = Language::kChinese;

}  // namespace

std::vector<QuarantineRecord> SortedHeld(std::vector<QuarantineRecord> held, HeldOrder order) {
  if (order == HeldOrder::kPercent) {
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.percent > b.percent; });
  } else {
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
  }
  return held;
}

std::string LocalTimeText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  const bool converted = ::localtime_s(&local, &time) == 0;
#else
  const bool converted = ::localtime_r(&time, &local) != nullptr;
#endif
  if (!converted) return {};
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string HeldColumnText(const QuarantineRecord& record, int column, bool gone) {
  switch (column) {
    case 0:
      return gone ? std::string(kTextGoneMark) + DisplayText(record.stored) : DisplayText(record.stored);
    case 1:
      return LocalTimeText(record.time);
    case 2:
      return PercentText(record.percent);
    case 3:
      return DisplayText(record.original);
    default:
      return {};
  }
}

std::vector<std::string> GoneStoredNames(const QuarantineListing& listing) {
  std::vector<std::string> gone;
  for (const QuarantineNote& note : listing.notes) {
    if (note.kind == NoteKind::kStoredFileGone) gone.push_back(note.stored);
  }
  return gone;
}

std::string HeldSummaryText(const QuarantineListing& listing) {
  if (listing.error) return "无法读取隔离区：" + ErrorText(*listing.error, listing.refused, kViewLanguage);
  // A record whose file is gone holds nothing: it is counted apart.
  const std::size_t gone = GoneStoredNames(listing).size();
  const std::size_t present = listing.held.size() - std::min(gone, listing.held.size());
  std::string text = "隔离区 " + DisplayText(listing.folder) + " 中有 " + std::to_string(present) + " 个文件";
  if (gone > 0) text += "（另有 " + std::to_string(gone) + " 条记录的文件已丢失）";
  return text;
}

std::string NotesLineText(const std::vector<QuarantineNote>& notes) {
  int skipped = 0, gone = 0, settled = 0, unsettled = 0, temporary = 0;
  for (const QuarantineNote& note : notes) {
    switch (note.kind) {
      case NoteKind::kStoredFileGone:
        ++gone;
        break;
      case NoteKind::kCutShortNotAFile:
      case NoteKind::kCutShortUndone:
      case NoteKind::kCutShortCompleted:
        ++settled;
        break;
      case NoteKind::kCutShortUnsettled:
      case NoteKind::kCutShortSecondCopy:
      case NoteKind::kCutShortStoredUnreadable:
      case NoteKind::kCutShortNotRecorded:
        ++unsettled;
        break;
      case NoteKind::kTemporaryNotRemoved:
        ++temporary;
        break;
      default:  // the damaged lines
        ++skipped;
        break;
    }
  }
  std::vector<std::string> parts;
  if (gone > 0) parts.push_back(std::to_string(gone) + " 个文件已丢失（已标出，可“移除记录”）");
  if (skipped > 0) parts.push_back("记录文件中 " + std::to_string(skipped) + " 行已损坏，已跳过");
  if (unsettled > 0) parts.push_back(std::to_string(unsettled) + " 次中断的移动无法处理");
  if (settled > 0) parts.push_back(std::to_string(settled) + " 次中断的移动已处理");
  if (temporary > 0) parts.push_back(std::to_string(temporary) + " 个临时文件无法删除");
  if (parts.empty()) return {};
  std::string line = "注意：";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : "；") + parts[i];
  return line + "。";
}

std::string NotesWholeText(const std::vector<QuarantineNote>& notes) {
  std::string whole;
  for (const QuarantineNote& note : notes) whole += (whole.empty() ? "" : "\n") + NoteText(note, kViewLanguage);
  return whole;
}

std::string RestoreReasonText(const Error& error, RestoreTarget target) {
  if (error.Is(std::errc::file_exists)) {
    // Never blame the other place, nor suggest the command just used.
    if (target == RestoreTarget::kChosenFolder) return "所选目录中已有同名的文件，不会覆盖（可另选一个目录）";
    return "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）";
  }
  return ErrorText(error, kViewLanguage);
}

std::string DeleteResultText(const DeleteRun& run, bool dropped) {
  if (run.error && run.results.empty()) return "无法删除：" + ErrorText(*run.error, run.refused, kViewLanguage);
  const int failed = run.Failed();
  const int done = static_cast<int>(run.results.size()) - failed;
  std::string text = dropped ? "已移除 " + std::to_string(done) + " 条记录。"
                             : "已永久删除 " + std::to_string(done) + " 个文件。";
  if (run.error) text += "\n" + ErrorText(*run.error, run.refused, kViewLanguage);
  if (failed > 0) {
    text += "\n" + std::to_string(failed) + (dropped ? " 条记录未能移除：\n" : " 个文件未能删除，仍在隔离区：\n");
    std::vector<FailureLine> listed;
    for (const auto& result : run.results) {
      if (result.deleted) continue;
      if (listed.size() == 20) break;
      listed.push_back({result.stored, ErrorText(result.error, kViewLanguage)});
    }
    text += FailureList(listed, static_cast<std::size_t>(failed), kViewLanguage);
  }
  for (const QuarantineNote& note : run.notes) text += "\n\n" + NoteText(note, kViewLanguage);
  return text;
}

std::string DeleteQuestionText(std::size_t count) {
  return "永久删除 " + std::to_string(count) + " 个文件？此操作无法撤销。";
}

std::string DropQuestionText(std::size_t count) {
  return "移除 " + std::to_string(count) + " 条记录？这些记录的文件已不在隔离文件夹中。";
}

std::string RestoreResultText(const RestoreRun& run, RestoreTarget target) {
  // A manifest that could not record a file given back ends the run, but
  // what was restored before is still said.
  if (run.error && !run.error->Is(ErrorKind::kRestoredNotRecorded)) {
    return "无法恢复：" + ErrorText(*run.error, run.refused, kViewLanguage);
  }
  // Files a stop left untried are no failures: they are counted apart.
  const RunOutcome outcome = OutcomeOf(run);
  std::string text = "已恢复 " + std::to_string(outcome.done) + " 个文件。";
  if (outcome.notTried > 0) text += "恢复已停止：未尝试 " + std::to_string(outcome.notTried) + " 个。";
  if (run.error) text += "\n" + ErrorText(*run.error, kViewLanguage);
  if (outcome.failed > 0) {
    text += "\n" + std::to_string(outcome.failed) + " 个文件未能恢复，仍在隔离区：\n";
    std::vector<FailureLine> listed;
    for (const RestoreResult& result : run.results) {
      if (result.restored || NotTried(result.error)) continue;
      if (listed.size() == kMaxListedInBox) break;
      const std::string where = result.destination.empty()
                                    ? DisplayText(result.stored)
                                    : DisplayText(result.stored) + " -> " + DisplayText(result.destination);
      listed.push_back({where, RestoreReasonText(result.error, target)});
    }
    text += FailureList(listed, static_cast<std::size_t>(outcome.failed), kViewLanguage);
  }
  // What opening the quarantine settled or found damaged is said too, in
  // the room the failures left, so the box fits the screen.
  const std::size_t room = std::max<std::size_t>(
      2, kMaxListedInBox - std::min<std::size_t>(static_cast<std::size_t>(outcome.failed), kMaxListedInBox));
  for (std::size_t i = 0; i < run.notes.size() && i < room; ++i) text += "\n\n" + NoteText(run.notes[i], kViewLanguage);
  if (run.notes.size() > room) text += "\n\n" + MoreNotesText(run.notes.size() - room, kViewLanguage);
  return text;
}

}  // namespace drevlin
