#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/window_layout.h"

namespace drevlin {
namespace {

// No control of the template draws over another (the credit line once ran
// under 退出).
TEST(DialogTemplateTest, NoTwoControlsOverlap) {
  for (const ControlTemplate& a : kDialogControls) {
    for (const ControlTemplate& b : kDialogControls) {
      if (&a == &b) continue;
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << a.id << " and " << b.id;
    }
  }
}

// How wide `text` is in dialog units in 9-point 宋体: 4 a Latin letter, 8 a
// Chinese character or full-width sign.
int TextWidthDu(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      width += 4;
    } else if (byte >= 0xC0) {
      width += 8;  // a sequence's lead byte; the rest add nothing
    }
  }
  return width;
}

// Every control of the template holds its text in either language: a
// button with a margin each side, a label as it stands.
TEST(DialogTemplateTest, EveryTextFitsItsControlInBothLanguages) {
  for (const Language language : {Language::kChinese, Language::kEnglish}) {
    for (const ControlTemplate& control : kDialogControls) {
      const std::string_view text = InitialText(control, language);
      const int margin = control.kind == ControlKind::kStatic ? 0 : 6;
      EXPECT_LE(TextWidthDu(text) + margin, control.width) << text;
    }
  }
}

// A grown dialog: the list takes the room, the path fields the width, and
// the rest keep their distance to the nearest edge.
TEST(WindowLayoutTest, GrownPlaces) {
  const Place at{10, 20, 30, 40};
  const struct {
    int id;
    Place grown;
  } cases[] = {
      {IDC_RESULT_LIST, {10, 20, 130, 90}},   {IDC_CURRENT_FILE, {10, 20, 130, 40}},
      {IDC_SCAN_PATH, {10, 20, 130, 40}},     {IDC_BTN_CHOOSE, {110, 20, 30, 40}},
      {IDC_LBL_SCANNING, {10, 20, 30, 40}},   {IDC_BTN_START, {10, 70, 30, 40}},
      {IDC_BTN_QUARANTINE, {10, 70, 30, 40}}, {IDC_BTN_EXIT, {110, 70, 30, 40}},
      {IDC_CREDIT, {110, 70, 30, 40}},        {IDC_SUSPICIOUS_COUNT, {110, 70, 30, 40}},
      {IDC_SCANNED_COUNT, {10, 70, 30, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(GrownPlace(c.id, at, 100, 50), c.grown) << c.id;
  // Never smaller than the template.
  EXPECT_EQ(GrownPlace(IDC_RESULT_LIST, at, -5, -5), at);
}

// The columns fit the list at every width and DPI: the company column gives
// up room before the path column goes below its least, and only when both
// are at their least does the list scroll. (The template's columns add up to
// more than the template's list holds.)
TEST(WindowLayoutTest, TheColumnsFitTheList) {
  const struct {
    int available, companyNeeded;  // at 96 DPI
    std::array<int, kColumnCount> fitted;
  } cases[] = {
      {520, 200, {262, 68, 40, 150}},  // the template's list, with its scroll bar: the path gives
      {568, 150, {310, 68, 40, 150}},  // room for the template's own
      {900, 150, {642, 68, 40, 150}},  // grown: the path column takes the room
      {900, 0, {732, 68, 40, 60}},     // no company: the heading's width
      {900, 100, {692, 68, 40, 100}},  // short companies: what they need
      {330, 150, {155, 68, 40, 67}},   // narrow: the company column gives up room first
      {300, 150, {155, 68, 40, 60}},   // narrower still: both at their least, the list scrolls
  };
  const std::array<int, kColumnCount> templatePixels{310, 68, 40, 150};
  constexpr int kHeading = 60;
  for (const int dpi : {96, 144}) {
    const auto scaled = [dpi](int pixels) { return pixels * dpi / 96; };
    std::array<int, kColumnCount> widths{};
    for (int column = 0; column < kColumnCount; ++column) widths[column] = scaled(templatePixels[column]);
    for (const auto& c : cases) {
      const auto fitted = FitColumns(widths, scaled(c.available), scaled(c.companyNeeded), scaled(kHeading));
      const std::string where = std::to_string(c.available) + " at " + std::to_string(dpi) + " DPI";
      for (const int column : {kColumnPercent, kColumnLevel, kColumnCompany}) {
        EXPECT_NEAR(fitted[column], scaled(c.fitted[column]), 1) << column << ", " << where;
      }
      const int sum = fitted[0] + fitted[1] + fitted[2] + fitted[3];
      if (c.fitted[kColumnPath] == LeastPathWidth(templatePixels)) {
        EXPECT_EQ(fitted[kColumnPath], LeastPathWidth(widths)) << where;
        EXPECT_GE(sum, scaled(c.available)) << where;
      } else {
        EXPECT_EQ(sum, scaled(c.available)) << where;  // the path column takes the rest, rounding included
      }
    }
  }
}

}  // namespace
}  // namespace drevlin
