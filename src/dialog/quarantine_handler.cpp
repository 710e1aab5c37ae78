#include "dialog/quarantine_handler.h"

#include <optional>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "platform/create_folder.h"
#include "scan/scan_session.h"

namespace drevlin {

std::vector<QuarantineMove> OnQuarantine(Dialog& dialog, ScanSession* session) {
  std::optional<std::vector<QuarantineMove>> moves;
  if (session) {
    moves = QuarantineTicked(*session);
  } else if (const auto folder = QuarantineFolder()) {
    // Nothing to move, but the folder is made all the same.
    CreateFolder(*folder, 0700);
    moves.emplace();
  }
  if (!moves) return {};  // no quarantine folder: nothing happens

  std::string status(kTextQuarantineDone);
  if (const int failed = FailedMoves(*moves); failed > 0) {
    status += ' ';
    status += std::to_string(failed);
    status += " 个文件未能隔离";
  }
  dialog.SetText(IDC_CURRENT_FILE, status);
  return std::move(*moves);
}

}  // namespace drevlin
