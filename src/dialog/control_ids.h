#pragma once

// Identifiers of the main dialog, its icon and its controls. They keep their
// numbers so that a native resource script can use the same values.
namespace drevlin {

inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_MAINFRAME = 128;

inline constexpr int IDC_BTN_START = 1004;
inline constexpr int IDC_BTN_STOP = 1005;
inline constexpr int IDC_LBL_SCANNING = 1006;
inline constexpr int IDC_SCAN_PATH = 1007;
inline constexpr int IDC_LBL_PATH = 1008;
inline constexpr int IDC_CURRENT_FILE = 1009;
inline constexpr int IDC_BTN_CHOOSE = 1010;
inline constexpr int IDC_SCANNED_COUNT = 1011;
inline constexpr int IDC_LBL_SCANNED = 1012;
inline constexpr int IDC_LBL_SUSPICIOUS = 1013;
inline constexpr int IDC_SUSPICIOUS_COUNT = 1014;
inline constexpr int IDC_CREDIT = 1015;
inline constexpr int IDC_BTN_QUARANTINE = 1016;
inline constexpr int IDC_RESULT_LIST = 1017;
// The exit button; named apart from the platform's own IDCANCEL macro.
inline constexpr int IDC_BTN_EXIT = 2;

}  // namespace drevlin
