#pragma once

#include <array>
#include <string_view>

#include "text/window_texts.h"

namespace drevlin {

// The result list's columns, in creation order; all centred. The width is
// given in pixels at 96 DPI and in the dialog's units (for a window that
// scales its list with the controls).
struct ColumnSpec {
  WindowText heading;
  int widthPixels;
  int widthDu;
};

inline constexpr int kColumnPath = 0;
inline constexpr int kColumnPercent = 1;
inline constexpr int kColumnLevel = 2;
inline constexpr int kColumnCompany = 3;
inline constexpr int kColumnCount = 4;

inline constexpr std::array<ColumnSpec, kColumnCount> kResultColumns{{
    {WindowText::kPathHeading, 310, 207},
    {WindowText::kPercentHeading, 68, 45},
    {WindowText::kLevelHeading, 40, 27},
    {WindowText::kCompanyHeading, 150, 100},
}};

}  // namespace drevlin
