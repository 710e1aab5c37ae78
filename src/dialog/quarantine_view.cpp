#include "dialog/quarantine_view.h"

#include <algorithm>
#include <array>

#include "dialog/failure_texts.h"
#include "dialog/finding_texts.h"

namespace drevlin {

namespace {

// The reasons a restore gives today, worded for the window; a reason not
// in the table (the system's own words) is shown as it is.
struct ReasonWording {
  std::string_view startsWith;
  std::string_view text;
  bool keepsRest;  // the folder and the system's words that follow are kept
};

constexpr std::array<ReasonWording, 5> kRestoreReasons{{
    {"the quarantine holds no file stored as this name", "隔离区中没有以此名存储的文件", false},
    {"something is there now and is not overwritten", "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）", false},
    {"the stored file is not in the quarantine folder", "隔离文件夹中找不到这个存储的文件", false},
    {"cannot reach the folder ", "无法进入目录 ", true},
    {"the quarantine manifest could not be written", "无法写入隔离区的记录 manifest.jsonl", true},
}};

}  // namespace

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
      return record.stored;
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
      return record.original;
    default:
      return {};
  }
}

std::string HeldSummaryText(const QuarantineListing& listing) {
  if (!listing.error.empty()) return "无法读取隔离区：" + RestoreReasonText(listing.error);
  return "隔离区 " + listing.folder + " 中有 " + std::to_string(listing.held.size()) + " 个文件";
}

std::string RestoreReasonText(std::string_view reason) {
  for (const ReasonWording& wording : kRestoreReasons) {
    if (!reason.starts_with(wording.startsWith)) continue;
    std::string text(wording.text);
    if (wording.keepsRest) text += reason.substr(wording.startsWith.size());
    return text;
  }
  return std::string(reason);
}

std::string RestoreResultText(const RestoreRun& run) {
  if (!run.error.empty()) return "无法恢复：" + RestoreReasonText(run.error);
  const int failed = run.Failed();
  const int restored = static_cast<int>(run.results.size()) - failed;
  std::string text = "已恢复 " + std::to_string(restored) + " 个文件。";
  if (failed == 0) return text;
  text += "\n" + std::to_string(failed) + " 个文件未能恢复，仍在隔离区：\n";
  std::vector<FailureLine> listed;
  for (const RestoreResult& result : run.results) {
    if (result.restored) continue;
    if (listed.size() == 20) break;
    const std::string where = result.destination.empty() ? result.stored : result.stored + " -> " + result.destination;
    listed.push_back({where, RestoreReasonText(result.error)});
  }
  return text + FailureList(listed, static_cast<std::size_t>(failed));
}

}  // namespace drevlin
