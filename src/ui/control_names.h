#pragma once

#include <array>
#include <string_view>

#include "dialog/control_ids.h"

namespace drevlin {

// Each control's identifier as text: the window gives it to the control as
// its object name, so tests and tools find controls by identifier.
struct ControlName {
  int id;
  std::string_view name;
};

inline constexpr std::array<ControlName, 15> kControlNames{{
    {IDC_BTN_START, "IDC_BTN_START"},
    {IDC_BTN_EXIT, "IDCANCEL"},
    {IDC_LBL_SCANNING, "IDC_LBL_SCANNING"},
    {IDC_SCAN_PATH, "IDC_SCAN_PATH"},
    {IDC_BTN_STOP, "IDC_BTN_STOP"},
    {IDC_LBL_PATH, "IDC_LBL_PATH"},
    {IDC_CURRENT_FILE, "IDC_CURRENT_FILE"},
    {IDC_BTN_CHOOSE, "IDC_BTN_CHOOSE"},
    {IDC_RESULT_LIST, "IDC_RESULT_LIST"},
    {IDC_SCANNED_COUNT, "IDC_SCANNED_COUNT"},
    {IDC_LBL_SCANNED, "IDC_LBL_SCANNED"},
    {IDC_LBL_SUSPICIOUS, "IDC_LBL_SUSPICIOUS"},
    {IDC_SUSPICIOUS_COUNT, "IDC_SUSPICIOUS_COUNT"},
    {IDC_CREDIT, "IDC_CREDIT"},
    {IDC_BTN_QUARANTINE, "IDC_BTN_QUARANTINE"},
}};

constexpr std::string_view ControlNameOf(int id) {
  for (const auto& entry : kControlNames) {
    if (entry.id == id) return entry.name;
  }
  return {};
}

}  // namespace drevlin
