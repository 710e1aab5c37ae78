#pragma once

#include <array>
#include <string_view>

namespace drevlin {

// The result list's columns, in creation order; all centred. The width is
// given in pixels at 96 DPI and in the dialog's units (for a window that
// scales its list with the controls).
struct ColumnSpec {
  std::string_view heading;
  int widthPixels;
  int widthDu;
};

inline constexpr int kColumnPath = 0;
inline constexpr int kColumnPercent = 1;
inline constexpr int kColumnLevel = 2;
inline constexpr int kColumnCompany = 3;
inline constexpr int kColumnCount = 4;

inline constexpr std::array<ColumnSpec, kColumnCount> kResultColumns{{
    {"文件位置", 310, 207},
    {"可疑概率", 68, 45},
    {"程度", 40, 27},
    {"公司名称", 150, 100},
}};

}  // namespace drevlin
