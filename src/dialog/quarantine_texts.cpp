#include "dialog/quarantine_texts.h"

#include "dialog/dialog_texts.h"

namespace drevlin {

std::string QuarantineStatusText(const QuarantineRun& run) {
  std::string status(kTextQuarantineDone);
  if (run.moves.empty()) return status + " 没有勾选的文件：请先勾选要隔离的行";
  const int failed = run.Failed();
  const int moved = static_cast<int>(run.moves.size()) - failed;
  status += " 已隔离 " + std::to_string(moved) + " 个文件";
  if (failed > 0) status += "，" + std::to_string(failed) + " 个文件未能隔离";
  return status;
}

}  // namespace drevlin
