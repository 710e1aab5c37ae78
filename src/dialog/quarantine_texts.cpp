#include "dialog/quarantine_texts.h"

#include "dialog/dialog_texts.h"
#include "platform/display_text.h"
#include "scan/run_outcome.h"
#include "text/error_texts.h"

namespace drevlin {

std::string QuarantineStatusText(const QuarantineRun& run) {
  const RunOutcome outcome = OutcomeOf(run);
  if (outcome.end == RunEnd::kFailed) return std::string(kTextQuarantineFailed);
  if (outcome.end == RunEnd::kStopped) {
    // Stopped while another Drevlin held the quarantine, or before it began.
    if (run.moves.empty()) return std::string(kTextQuarantineStopped);
    std::string status = "隔离已停止：已隔离 " + std::to_string(outcome.done) + " 个";
    if (outcome.failed > 0) status += "，失败 " + std::to_string(outcome.failed) + " 个";
    return status + "，未尝试 " + std::to_string(outcome.notTried) + " 个";
  }
  std::string status(kTextQuarantineDone);
  if (run.moves.empty()) return status + " 没有勾选的文件：请先勾选要隔离的行";
  status += " 已隔离 " + std::to_string(outcome.done) + " 个文件";
  status += OtherLinksText(run);
  if (outcome.failed > 0) status += "，" + std::to_string(outcome.failed) + " 个文件未能隔离";
  if (const int unrecorded = run.NotRecorded(); unrecorded > 0) {
    status += "，" + std::to_string(unrecorded) + " 个文件未能写入记录";
  }
  return status;
}

std::string QuarantineProgressText(int tried, int total) {
  return "正在隔离：" + std::to_string(tried) + "/" + std::to_string(total);
}

std::string OtherLinksText(const QuarantineRun& run) {
  std::uint64_t links = 0;
  int files = 0;
  for (const QuarantineMove& move : run.moves) {
    if (!move.moved || move.otherLinks == 0) continue;
    links += move.otherLinks;
    ++files;
  }
  if (files == 0) return {};
  if (files == 1) return "（另有 " + std::to_string(links) + " 个硬链接仍指向此文件）";
  return "（其中 " + std::to_string(files) + " 个文件另有共 " + std::to_string(links) + " 个硬链接仍指向它们）";
}

std::string NotRecordedMessage(const QuarantineRun& run) {
  std::string text;
  for (const QuarantineMove& move : run.moves) {
    if (!move.notRecorded) continue;
    if (text.empty()) text = "以下文件已移入隔离区，但未能写入记录：\n";
    text += "\n" + DisplayText(move.source) + "\n    " + ErrorText(*move.notRecorded, Language::kChinese /* language: window's */);
  }
  return text;
}

std::string OtherLinksMessage(const QuarantineRun& run) {
  std::string text;
  for (const QuarantineMove& move : run.moves) {
    if (!move.moved || move.otherLinks == 0) continue;
    if (text.empty()) text = "以下文件另有硬链接，经由那些链接仍可运行：\n";
    text += "\n" + DisplayText(move.source) + "（另有 " + std::to_string(move.otherLinks) + " 个硬链接）";
  }
  return text;
}

}  // namespace drevlin
