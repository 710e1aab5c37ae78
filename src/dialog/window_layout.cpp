/*
 * Works out where the dialog's controls and the list's columns go when the window is resized. It
 * is arithmetic on the values passed in: no window is touched and nothing is remembered between
 * calls.
 */
#include "dialog/window_layout.h"

#include <algorithm>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"

namespace drevlin {

namespace {

enum class Anchor { kNear, kFar, kBoth };

struct ControlAnchor {
  int id;
  Anchor horizontal, vertical;
};

// The rule per control: kNear keeps the distance to the left (top) edge,
// kFar to the right (bottom) edge, kBoth stretches with the dialog.
constexpr std::array<ControlAnchor, 15> kAnchors{{
    {IDC_BTN_START, Anchor::kNear, Anchor::kFar},
    {IDC_BTN_EXIT, Anchor::kFar, Anchor::kFar},
    {IDC_LBL_SCANNING, Anchor::kNear, Anchor::kNear},
    {IDC_SCAN_PATH, Anchor::kBoth, Anchor::kNear},
    {IDC_BTN_STOP, Anchor::kNear, Anchor::kFar},
    {IDC_LBL_PATH, Anchor::kNear, Anchor::kNear},
    {IDC_CURRENT_FILE, Anchor::kBoth, Anchor::kNear},
    {IDC_BTN_CHOOSE, Anchor::kFar, Anchor::kNear},
    {IDC_RESULT_LIST, Anchor::kBoth, Anchor::kBoth},
    {IDC_SCANNED_COUNT, Anchor::kNear, Anchor::kFar},
    {IDC_LBL_SCANNED, Anchor::kNear, Anchor::kFar},
    {IDC_LBL_SUSPICIOUS, Anchor::kFar, Anchor::kFar},
    {IDC_SUSPICIOUS_COUNT, Anchor::kFar, Anchor::kFar},
    {IDC_CREDIT, Anchor::kFar, Anchor::kFar},
    {IDC_BTN_QUARANTINE, Anchor::kNear, Anchor::kFar},
}};

// Applies one axis: kFar moves the start, kBoth widens the size, and kNear leaves both alone. With
// `by` 30, a start of 10 and size of 50 become 40 and 50 for kFar, 10 and 80 for kBoth.
void Grow(int& start, int& size, int by, Anchor anchor) {
  if (anchor == Anchor::kFar) start += by;
  if (anchor == Anchor::kBoth) size += by;
}

}  // namespace

Place GrownPlace(int id, Place place, int dx, int dy) {
  // An id without a rule falls through the loop and keeps its place.
  for (const ControlAnchor& anchor : kAnchors) {
    if (anchor.id != id) continue;
    Grow(place.x, place.width, std::max(dx, 0), anchor.horizontal);
    Grow(place.y, place.height, std::max(dy, 0), anchor.vertical);
  }
  return place;
}

std::array<int, kColumnCount> FitColumns(const std::array<int, kColumnCount>& widths, int available,
                                         int companyNeeded, int companyLeast) {
  std::array<int, kColumnCount> fitted = widths;
  const int least = LeastPathWidth(widths);
  const int fixed = widths[kColumnPercent] + widths[kColumnLevel];
  // The template width caps the column even when its heading needs more.
  int company = std::min(widths[kColumnCompany], std::max(companyNeeded, companyLeast));
  // Room for the path's least is taken from the company column first.
  const int spare = available - fixed - least;
  // With template widths of 200 for the path, 100 for the company and 100 for the other two
  // together, 90 needed and 50 least: at 300 available, spare is 100 and the company keeps 90; at
  // 260 it shrinks to 60; at 220 spare is 20, so it stops at 50, the path stays at 100 and the
  // columns come to 250. The inner min keeps a column already under `companyLeast` from growing
  // here.
  if (company > spare) company = std::max(std::min(companyLeast, company), spare);
  fitted[kColumnCompany] = company;
  fitted[kColumnPath] = std::max(least, available - fixed - company);
  return fitted;
}

}  // namespace drevlin
