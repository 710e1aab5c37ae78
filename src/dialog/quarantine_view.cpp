#include "dialog/quarantine_view.h"

#include <algorithm>

#include "dialog/failure_texts.h"
#include "dialog/finding_texts.h"
#include "platform/display_text.h"

namespace drevlin {


std::vector<QuarantineRecord> SortedHeld(std::vector<QuarantineRecord> held, HeldOrder order) {
  if (order == HeldOrder::kPercent) {
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.percent > b.percent; });
  } else {
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
  }
  return held;
}

std::string HeldColumnText(const QuarantineRecord& record, int column) {
  switch (column) {
    case 0:
      return DisplayText(record.stored);
    case 1: {
      // "2024-05-01T12:00:00Z" reads as "2024-05-01 12:00:00".
      std::string when = UtcTimeText(record.time);
      std::replace(when.begin(), when.end(), 'T', ' ');
      if (!when.empty() && when.back() == 'Z') when.pop_back();
      return when;
    }
    case 2:
      return PercentText(record.percent);
    case 3:
      return DisplayText(record.original);
    default:
      return {};
  }
}

std::string HeldSummaryText(const QuarantineListing& listing) {
  if (listing.error) return "无法读取隔离区：" + ErrorText(*listing.error, listing.refused);
  return "隔离区 " + DisplayText(listing.folder) + " 中有 " + std::to_string(listing.held.size()) + " 个文件";
}

std::string RestoreReasonText(const Error& error) {
  if (error.Is(std::errc::file_exists)) return "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）";
  return ErrorText(error);
}

std::string RestoreResultText(const RestoreRun& run) {
  // A manifest that could not record a file given back ends the run, but
  // what was restored before is still said.
  if (run.error && !run.error->Is(ErrorKind::kRestoredNotRecorded)) {
    return "无法恢复：" + ErrorText(*run.error, run.refused);
  }
  const int failed = run.Failed();
  const int restored = static_cast<int>(run.results.size()) - failed;
  std::string text = "已恢复 " + std::to_string(restored) + " 个文件。";
  if (run.error) text += "\n" + ErrorText(*run.error);
  if (failed > 0) {
    text += "\n" + std::to_string(failed) + " 个文件未能恢复，仍在隔离区：\n";
    std::vector<FailureLine> listed;
    for (const RestoreResult& result : run.results) {
      if (result.restored) continue;
      if (listed.size() == 20) break;
      const std::string where = result.destination.empty()
                                    ? DisplayText(result.stored)
                                    : DisplayText(result.stored) + " -> " + DisplayText(result.destination);
      listed.push_back({where, RestoreReasonText(result.error)});
    }
    text += FailureList(listed, static_cast<std::size_t>(failed));
  }
  // What opening the quarantine settled or found damaged is said too.
  for (const QuarantineNote& note : run.notes) text += "\n\n" + NoteText(note);
  return text;
}

}  // namespace drevlin
