/* The 隔离区 dialog's identifiers, as plain macros the resource compiler
   reads; used only by the resource script and winui/quarantine_dlg.cpp. */
#pragma once

#define IDD_QUARANTINE 103
#define IDC_HELD_SUMMARY 1101
#define IDC_HELD_ORDER 1102
#define IDC_HELD_LIST 1103
#define IDC_HELD_RESTORE 1104
#define IDC_HELD_RESTORE_TO 1105
#define IDC_HELD_OPEN 1106
#define IDC_HELD_NOTES 1107
#define IDC_HELD_DELETE 1108
#define IDC_HELD_DROP 1109
#define IDC_HELD_MARK_SAFE 1110
