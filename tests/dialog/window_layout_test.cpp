#include <gtest/gtest.h>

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

TEST(WindowLayoutTest, ThePathColumnTakesTheRoom) {
  const std::array<int, kColumnCount> widths{310, 68, 40, 150};
  const struct {
    int available, companyNeeded;
    std::array<int, kColumnCount> fitted;
  } cases[] = {
      {568, 150, {310, 68, 40, 150}},  // the template's own
      {800, 150, {542, 68, 40, 150}},  // wider: the path column fills it
      {800, 60, {632, 68, 40, 60}},    // an empty company column needs its heading only
      {400, 150, {310, 68, 40, 150}},  // narrower: the list scrolls
      {400, 60, {310, 68, 40, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitColumns(widths, c.available, c.companyNeeded), c.fitted) << c.available;
}

}  // namespace
}  // namespace drevlin
