/* The resource script's identifiers, as plain macros the resource compiler
   reads. They equal the values in dialog/control_ids.h; resource_ids.cpp
   checks that at compile time. */
#pragma once

#define IDD_MAIN 102
#define IDR_MAINFRAME 128
#define IDC_BTN_START 1004
#define IDC_BTN_STOP 1005
#define IDC_LBL_SCANNING 1006
#define IDC_SCAN_PATH 1007
#define IDC_LBL_PATH 1008
#define IDC_CURRENT_FILE 1009
#define IDC_BTN_CHOOSE 1010
#define IDC_SCANNED_COUNT 1011
#define IDC_LBL_SCANNED 1012
#define IDC_LBL_SUSPICIOUS 1013
#define IDC_SUSPICIOUS_COUNT 1014
#define IDC_CREDIT 1015
#define IDC_BTN_QUARANTINE 1016
#define IDC_RESULT_LIST 1017
