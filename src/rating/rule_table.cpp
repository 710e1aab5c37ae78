/*
 * Holds the fixed data of the rating rules, one row each, and has the compiler check it.
 * RatingState::Fire takes a rule's points from here, so changing a number in a fixed row changes
 * ratings, while a varying row's number is not what gets added. Three constexpr functions walk the
 * finished table, and the static_asserts at the end turn a false result into a build error. They
 * need the table's values at compile time, so they stand after its definition.
 */
#include "rating/rule_table.h"

namespace drevlin {
namespace {

using enum RuleId;
// Fills RuleInfo::varies, which is false in rows that leave it out. FireVarying asserts this flag,
// so a rule fired that way needs it in its row; the flag also exempts the row from the check of
// its points text.
constexpr bool kVaries = true;

}  // namespace

// constexpr here, so the order can be checked while compiling; the header's
// extern declaration gives it external linkage.
constexpr std::array<RuleInfo, kRuleCount> kRuleTable = {{
    {kH1, "H1", 15, "=15", "PE headers at offset 16 or less (e_lfanew read as signed), overlapping the MZ header",
     "PE 头位于偏移 16 或更小处（e_lfanew 按有符号数读取），与 MZ 头重叠"},
    {kH2, "H2", 5, "+5", "import directory size between 1 and 40 bytes",
     "导入表目录大小在 1 到 40 字节之间"},
    {kH3, "H3", 10, "+10", "base relocation directory size between 1 and 12 bytes",
     "重定位表目录大小在 1 到 12 字节之间"},
    {kH4, "H4", 5, "+5", "base relocation directory size larger than the file",
     "重定位表目录大小超过文件大小"},
    {kH5, "H5", 5, "+5", "base relocation directory address between 1 and 72",
     "重定位表目录地址在 1 到 72 之间"},
    {kH6, "H6", 5, "+5", "\"exe\" in any case after the path's last '.', and the image has relocations",
     "路径最后一个“.”之后含有“exe”（不分大小写），且映像带有重定位"},
    {kH7, "H7", 5, "+5", "TLS directory address between 1 and 72",
     "TLS 目录地址在 1 到 72 之间"},
    {kH8, "H8", 5, "+5", "bound import directory size between 1 and 32 bytes",
     "绑定导入目录大小在 1 到 32 字节之间"},
    {kH9, "H9", 5, "+5", "bound import directory size larger than the file",
     "绑定导入目录大小超过文件大小"},
    {kH10, "H10", 5, "+5", "import address table size larger than the file",
     "导入地址表大小超过文件大小"},
    {kH11, "H11", 5, "+5", "header checksum is 0",
     "PE 头校验和为 0"},
    {kH12, "H12", 2, "+2", "fewer than 3 sections",
     "节少于 3 个"},
    {kH13, "H13", 10, "+10", "the file is hidden, or its attributes could not be read",
     "文件是隐藏的，或无法读取其属性"},
    {kH14, "H14", 3, "+3", "the file is read-only, or its attributes could not be read",
     "文件是只读的，或无法读取其属性"},
    {kH15, "H15", 5, "+5", "BaseOfData below 0x400",
     "BaseOfData 小于 0x400"},
    {kH16, "H16", 7, "+7", "the file name contains '['",
     "文件名含有“[”"},
    {kH17, "H17", 7, "+7", "the file name contains '('",
     "文件名含有“(”"},
    {kH18, "H18", 10, "+10", "no '.' anywhere in the path",
     "路径中没有任何“.”"},
    {kH19, "H19", 7, "+7", "the text after the path's last '.' is not part of the known-extension list",
     "路径最后一个“.”之后的文字不在已知扩展名列表中"},
    {kS1, "S1", 0, "stop", "a section name from the exclusion list: the file is not rated further",
     "节名在排除列表中：文件不再继续评估"},
    {kS2, "S2", 5, "+2 or +5", "a section name outside the standard names; packer names add 2, others 5",
     "节名不是标准节名；加壳程序的节名加 2 分，其他加 5 分", kVaries},
    {kS3, "S3", 2, "+2", "a section name that does not start with '.'",
     "节名不以“.”开头"},
    {kS4, "S4", 5, "+5", "an empty section name",
     "节名为空"},
    {kS5, "S5", 10, "+10 or +20", "a writable section that is not a data section; 20 when it is .text",
     "可写的节不是数据节；是 .text 时加 20 分", kVaries},
    {kS6, "S6", 5, "+5", "a section with no raw data pointer",
     "节没有原始数据指针"},
    {kS7, "S7", 2, "+2", "a section with no raw data size",
     "节没有原始数据大小"},
    {kS8, "S8", 5, "+5", "the section at BaseOfCode is neither .text nor .rsrc",
     "BaseOfCode 处的节既不是 .text 也不是 .rsrc"},
    {kS9, "S9", 3, "+3", "the section at BaseOfData is not .data, and the code and data bases differ",
     "BaseOfData 处的节不是 .data，且代码基址与数据基址不同"},
    {kS10, "S10", 50, "+50",
     "a .rsrc section holds an executable: 'MZ' at raw offset 0x60, or 'PE' where the value at 0x9C points",
     ".rsrc 节中含有可执行文件：原始偏移 0x60 处为“MZ”，或 0x9C 处的值指向“PE”"},
    {kC1, "C1", 3, "+3", "BaseOfData is the address of the last section",
     "BaseOfData 是最后一个节的地址"},
    {kC2, "C2", 5, "+5", "no section starts at BaseOfData",
     "没有节从 BaseOfData 开始"},
    {kC3, "C3", 5, "+5", "no section starts at BaseOfCode",
     "没有节从 BaseOfCode 开始"},
    {kC4, "C4", 2, "+2", "BaseOfCode is none of 0x1000, 0x400000 and 0x10000000",
     "BaseOfCode 不是 0x1000、0x400000 或 0x10000000"},
    {kC5, "C5", 2, "+2", "ImageBase is 0x20000000 or above",
     "ImageBase 为 0x20000000 或更大"},
    {kC6, "C6", 2, "+2", "FileAlignment is not 0x200",
     "FileAlignment 不是 0x200"},
    {kV1, "V1", 3, "+3", "no version information",
     "没有版本信息"},
    {kV2, "V2", 0, "/6", "version information read: the points are divided by 6",
     "读到了版本信息：分数除以 6", kVaries},
}};

namespace {

// Compares each row's id with its position. With two rows swapped, each rule would silently get
// the other's points and descriptions. A row missing at the end is caught as well: the array's
// last element is then zero-initialised, its id reads as kH1, and that matches position 0 only.
constexpr bool RowsInRuleIdOrder() {
  for (std::size_t i = 0; i < kRuleTable.size(); ++i) {
    // For example, kS1 follows the nineteen H rules, so its value is 19 and its row must be at
    // index 19.
    if (static_cast<std::size_t>(kRuleTable[i].id) != i) return false;
  }
  return true;
}

// A rule of fixed points shows them as "+<points>" (H1 sets its 15 as the
// first rule, S1 only stops): what --list-rules prints is what is added.
constexpr bool FixedPointsShownAsAdded() {
  for (const RuleInfo& rule : kRuleTable) {
    // These rows have no single number to compare: a varying row shows text such as "+2 or +5" or
    // "/6", and S1 shows "stop".
    if (rule.varies || rule.id == kS1) continue;
    const std::string_view text = rule.pointsText;
    // The length test comes first, so text[0] exists and at least one digit follows the sign.
    if (text.size() < 2 || text[0] != (rule.id == kH1 ? '=' : '+')) return false;
    std::int32_t shown = 0;
    // Rebuilds the number digit by digit: "+10" goes from 0 to 1 to 10. Any other character fails
    // the row, so a fixed rule cannot carry extra words here.
    for (const char c : text.substr(1)) {
      if (c < '0' || c > '9') return false;
      shown = shown * 10 + (c - '0');
    }
    // With "=15" the loop yields 15, which must equal the 15 in H1's points.
    if (shown != rule.points) return false;
  }
  return true;
}

// Each front end shows its own language: the terminal's description is
// plain ASCII, the windows' is Chinese.
constexpr bool DescribedInBothLanguages() {
  for (const RuleInfo& rule : kRuleTable) {
    if (rule.english.empty() || rule.chinese.empty()) return false;
    for (const char c : rule.english) {
      // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative
      // there and pass as ASCII.
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    // One byte outside ASCII is enough, because the Chinese texts also hold ASCII words such as
    // BaseOfData. This catches an English text put in the wrong column, but does not tell Chinese
    // from other non-ASCII text.
    bool chinese = false;
    for (const char c : rule.chinese) chinese = chinese || static_cast<unsigned char>(c) >= 0x80;
    if (!chinese) return false;
  }
  return true;
}

// RuleInfoOf indexes the table by RuleId.
static_assert(RowsInRuleIdOrder(), "kRuleTable rows must stand in RuleId order");
// Changing H2 to 6 points while its text still says "+5" stops the build here, so both have to be
// edited together.
static_assert(FixedPointsShownAsAdded(), "a fixed rule's pointsText must show its points");
static_assert(DescribedInBothLanguages(), "every rule needs an English and a Chinese description");

}  // namespace

}  // namespace drevlin
