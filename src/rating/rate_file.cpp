#include "rating/rate_file.h"

#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "platform/attributes.h"
#include "platform/read_only_file.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"
#include "results/columns.h"
#include "results/result_list.h"
#include "scan/scan_state.h"

namespace drevlin {
namespace {

constexpr std::uint64_t kSmallestRated = 1'024;
constexpr std::uint64_t kLargestRated = WorkBuffer::kSize;

// Adds one finding as a single step on the window's thread, so the count,
// the row, its texts, its parameter and the order never show half-done.
void ReportFinding(std::string_view path, const Verdict& verdict, Dialog& dialog) {
  dialog.Exclusive([&] {
    const std::int32_t n = ++g_suspiciousCount;
    dialog.SetText(IDC_SUSPICIOUS_COUNT, std::to_string(n));
    ResultList& list = dialog.List();
    const int row = list.Insert(n - 1, path);
    list.SetColumnText(row, kColumnLevel, verdict.level);
    list.SetColumnText(row, kColumnPercent, std::to_string(verdict.percent) + "%");
    list.SetColumnText(row, kColumnCompany, verdict.company);
    // The parameter is the finding's number in this scan, not the index
    // Insert returned. They agree unless the user quarantined rows while the
    // worker was finishing its last file; then the returned index could
    // repeat a surviving row's parameter and the comparator would find the
    // wrong row.
    list.SetParam(row, n - 1);
    list.Sort(CompareByPercent);
  });
  dialog.Pace(1);
}

}  // namespace

void RateFile(const std::string& path, WorkBuffer& buffer, Dialog& dialog) {
  std::uint64_t size = 0;
  {
    auto file = ReadOnlyFile::Open(path);
    if (!file) return;
    size = file->Size();  // the whole 64-bit size: a 4 GiB + 2,000-byte file is not small
    if (size < kSmallestRated || size > kLargestRated) return;
    // The outcome is not examined: bytes not read stay zero.
    file->ReadFromStart(buffer.Fill(static_cast<std::size_t>(size)).first(static_cast<std::size_t>(size)));
  }  // closed right after use

  const auto bytes = buffer.Bytes();
  // Only images ask the file system for attributes; the rest stop here anyway.
  if (!IsPe32Image(bytes, size)) return;
  const Verdict verdict = RateImage(bytes, size, path, QueryAttributes(path));
  if (verdict.listed) ReportFinding(path, verdict, dialog);
}

}  // namespace drevlin
