// The resource script and the shared dialog layer must agree on every
// number: the macros of resource.h are captured, undefined, and compared
// with dialog/control_ids.h.
#include "winui/resource.h"

namespace {
// The values are stored while the macros still exist, so they survive the #undef lines below. The
// order must match kSharedIds.
constexpr int kScriptIds[] = {
    IDD_MAIN,
    IDR_MAINFRAME,
    IDC_BTN_START,
    IDC_BTN_STOP,
    IDC_LBL_SCANNING,
    IDC_SCAN_PATH,
    IDC_LBL_PATH,
    IDC_CURRENT_FILE,
    IDC_BTN_CHOOSE,
    IDC_SCANNED_COUNT,
    IDC_LBL_SCANNED,
    IDC_LBL_SUSPICIOUS,
    IDC_SUSPICIOUS_COUNT,
    IDC_CREDIT,
    IDC_BTN_QUARANTINE,
    IDC_RESULT_LIST,
};
}  // namespace

#undef IDD_MAIN
#undef IDR_MAINFRAME
#undef IDC_BTN_START
#undef IDC_BTN_STOP
#undef IDC_LBL_SCANNING
#undef IDC_SCAN_PATH
#undef IDC_LBL_PATH
#undef IDC_CURRENT_FILE
#undef IDC_BTN_CHOOSE
#undef IDC_SCANNED_COUNT
#undef IDC_LBL_SCANNED
#undef IDC_LBL_SUSPICIOUS
#undef IDC_SUSPICIOUS_COUNT
#undef IDC_CREDIT
#undef IDC_BTN_QUARANTINE
#undef IDC_RESULT_LIST

#include "dialog/control_ids.h"

namespace {
// The #undef lines have to come first: with the macro alive, drevlin::IDD_MAIN would expand to
// drevlin::102 and not compile.
constexpr int kSharedIds[] = {
    drevlin::IDD_MAIN,
    drevlin::IDR_MAINFRAME,
    drevlin::IDC_BTN_START,
    drevlin::IDC_BTN_STOP,
    drevlin::IDC_LBL_SCANNING,
    drevlin::IDC_SCAN_PATH,
    drevlin::IDC_LBL_PATH,
    drevlin::IDC_CURRENT_FILE,
    drevlin::IDC_BTN_CHOOSE,
    drevlin::IDC_SCANNED_COUNT,
    drevlin::IDC_LBL_SCANNED,
    drevlin::IDC_LBL_SUSPICIOUS,
    drevlin::IDC_SUSPICIOUS_COUNT,
    drevlin::IDC_CREDIT,
    drevlin::IDC_BTN_QUARANTINE,
    drevlin::IDC_RESULT_LIST,
};

constexpr bool SameIds() {
  // Compares by position, so entry 2 pairs IDC_BTN_START, 1004 in the script, with its shared
  // constant. If kSharedIds were shorter, reading past its end would stop the compilation as well.
  for (int i = 0; i < static_cast<int>(sizeof kScriptIds / sizeof kScriptIds[0]); ++i) {
    if (kScriptIds[i] != kSharedIds[i]) return false;
  }
  return true;
}
static_assert(SameIds(), "winui/resource.h and dialog/control_ids.h differ");
// Windows sends command 2 for Esc and the close box, so these and the exit button share one
// command.
static_assert(drevlin::IDC_BTN_EXIT == 2, "the exit button is the dialog's IDCANCEL");
}  // namespace
