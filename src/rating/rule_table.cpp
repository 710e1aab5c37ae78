#include "rating/rule_table.h"

namespace drevlin {
namespace {

using enum RuleId;
constexpr bool kVaries = true;

}  // namespace

// constexpr here, so the order can be checked while compiling; the header's
// extern declaration gives it external linkage.
constexpr std::array<RuleInfo, kRuleCount> kRuleTable = {{
    {kH1, "H1", 15, "=15", "PE headers at offset 16 or less (e_lfanew read as signed), overlapping the MZ header"},
    {kH2, "H2", 5, "+5", "import directory size between 1 and 40 bytes"},
    {kH3, "H3", 10, "+10", "base relocation directory size between 1 and 12 bytes"},
    {kH4, "H4", 5, "+5", "base relocation directory size larger than the file"},
    {kH5, "H5", 5, "+5", "base relocation directory address between 1 and 72"},
    {kH6, "H6", 5, "+5", "\"exe\" in any case after the path's last '.', and the image has relocations"},
    {kH7, "H7", 5, "+5", "TLS directory address between 1 and 72"},
    {kH8, "H8", 5, "+5", "bound import directory size between 1 and 32 bytes"},
    {kH9, "H9", 5, "+5", "bound import directory size larger than the file"},
    {kH10, "H10", 5, "+5", "import address table size larger than the file"},
    {kH11, "H11", 5, "+5", "header checksum is 0"},
    {kH12, "H12", 2, "+2", "fewer than 3 sections"},
    {kH13, "H13", 10, "+10", "the file is hidden, or its attributes could not be read"},
    {kH14, "H14", 3, "+3", "the file is read-only, or its attributes could not be read"},
    {kH15, "H15", 5, "+5", "BaseOfData below 0x400"},
    {kH16, "H16", 7, "+7", "the file name contains '['"},
    {kH17, "H17", 7, "+7", "the file name contains '('"},
    {kH18, "H18", 10, "+10", "no '.' anywhere in the path"},
    {kH19, "H19", 7, "+7", "the text after the path's last '.' is not part of the known-extension list"},
    {kS1, "S1", 0, "stop", "a section name from the exclusion list: the file is not rated further"},
    {kS2, "S2", 5, "+2 or +5", "a section name outside the standard names; packer names add 2, others 5", kVaries},
    {kS3, "S3", 2, "+2", "a section name that does not start with '.'"},
    {kS4, "S4", 5, "+5", "an empty section name"},
    {kS5, "S5", 10, "+10 or +20", "a writable section that is not a data section; 20 when it is .text", kVaries},
    {kS6, "S6", 5, "+5", "a section with no raw data pointer"},
    {kS7, "S7", 2, "+2", "a section with no raw data size"},
    {kS8, "S8", 5, "+5", "the section at BaseOfCode is neither .text nor .rsrc"},
    {kS9, "S9", 3, "+3", "the section at BaseOfData is not .data, and the code and data bases differ"},
    {kS10, "S10", 50, "+50",
     "a .rsrc section holds an executable: 'MZ' at raw offset 0x60, or 'PE' where the value at 0x9C points"},
    {kC1, "C1", 3, "+3", "BaseOfData is the address of the last section"},
    {kC2, "C2", 5, "+5", "no section starts at BaseOfData"},
    {kC3, "C3", 5, "+5", "no section starts at BaseOfCode"},
    {kC4, "C4", 2, "+2", "BaseOfCode is none of 0x1000, 0x400000 and 0x10000000"},
    {kC5, "C5", 2, "+2", "ImageBase is 0x20000000 or above"},
    {kC6, "C6", 2, "+2", "FileAlignment is not 0x200"},
    {kV1, "V1", 3, "+3", "no version information"},
    {kV2, "V2", 0, "/6", "version information read: the points are divided by 6", kVaries},
}};

namespace {

constexpr bool RowsInRuleIdOrder() {
  for (std::size_t i = 0; i < kRuleTable.size(); ++i) {
    if (static_cast<std::size_t>(kRuleTable[i].id) != i) return false;
  }
  return true;
}

// A rule of fixed points shows them as "+<points>" (H1 sets its 15 as the
// first rule, S1 only stops): what --list-rules prints is what is added.
constexpr bool FixedPointsShownAsAdded() {
  for (const RuleInfo& rule : kRuleTable) {
    if (rule.varies || rule.id == kS1) continue;
    const std::string_view text = rule.pointsText;
    if (text.size() < 2 || text[0] != (rule.id == kH1 ? '=' : '+')) return false;
    std::int32_t shown = 0;
    for (const char c : text.substr(1)) {
      if (c < '0' || c > '9') return false;
      shown = shown * 10 + (c - '0');
    }
    if (shown != rule.points) return false;
  }
  return true;
}

// RuleInfoOf indexes the table by RuleId.
static_assert(RowsInRuleIdOrder(), "kRuleTable rows must stand in RuleId order");
static_assert(FixedPointsShownAsAdded(), "a fixed rule's pointsText must show its points");

}  // namespace

}  // namespace drevlin
