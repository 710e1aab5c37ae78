#include "dialog/quarantine_texts.h"

#include "dialog/dialog_texts.h"
#include "scan/run_outcome.h"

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
  if (outcome.failed > 0) status += "，" + std::to_string(outcome.failed) + " 个文件未能隔离";
  return status;
}

std::string QuarantineProgressText(int tried, int total) {
  return "正在隔离：" + std::to_string(tried) + "/" + std::to_string(total);
}

}  // namespace drevlin
