#include "text/list_texts.h"

#include <array>

#include "platform/display_text.h"
#include "text/catalog.h"
#include "text/error_texts.h"
#include "text/fill.h"

namespace drevlin {

namespace {

enum class ListText : std::uint8_t {
  kTooLong,
  kBadDigest,
  kBadSize,
  kBadField,
  kEmptyPattern,
  kParentInPattern,
  kAllowedNotUsed,
  kExcludedNotUsed,
  kBothNotUsed,
  kLinesSkipped,
  kSkippedLine,
  kLast = kSkippedLine,
};

// "{count}", "{path}", "{line}" and "{reason}" stand for the values.
constexpr std::array<TextRow<ListText>, static_cast<std::size_t>(ListText::kLast) + 1> kTexts{{
    {ListText::kTooLong, "这一行超过 16 KiB，未读取", "the line is longer than 16 KiB and was not read"},
    {ListText::kBadDigest, "行首不是 64 位十六进制数字的 SHA-256",
     "it does not begin with a SHA-256 of 64 hexadecimal digits"},
    {ListText::kBadSize, "SHA-256 之后没有以一个空格隔开的十进制大小",
     "no size in decimal follows the SHA-256 after one space"},
    {ListText::kBadField, "大小之后既不是 YYYY-MM-DD 日期，也不是引出备注的两个空格",
     "after the size comes neither a YYYY-MM-DD date nor the two spaces before a note"},
    {ListText::kEmptyPattern, "这个模式不指向任何路径", "the pattern names nothing"},
    {ListText::kParentInPattern, "这个模式含有“..”文件夹，扫描的目录之下没有这样的路径",
     "the pattern holds a \"..\" folder, which no path below the scanned folder has"},
    {ListText::kAllowedNotUsed, "未使用标记为安全的文件列表：{reason}",
     "The list of files marked safe is not used: {reason}"},
    {ListText::kExcludedNotUsed, "未使用排除列表：{reason}", "The exclusion list is not used: {reason}"},
    {ListText::kBothNotUsed, "未使用标记为安全的文件列表和排除列表：{reason}",
     "Neither the list of files marked safe nor the exclusion list is used: {reason}"},
    {ListText::kLinesSkipped, "您的列表中有 {count} 行已损坏，已跳过（其余各行照常使用）：",
     "Damaged lines in your lists, skipped (the other lines count): {count}"},
    {ListText::kSkippedLine, "{path} 第 {line} 行", "{path}, line {line}"},
}};
static_assert(CompleteTable(kTexts));

std::string_view TextOf(ListText id, Language language) { return RowOf(kTexts, id).In(language); }

}  // namespace

std::string_view LineFaultText(ListLineFault fault, Language language) {
  switch (fault) {
    case ListLineFault::kTooLong: return TextOf(ListText::kTooLong, language);
    case ListLineFault::kBadDigest: return TextOf(ListText::kBadDigest, language);
    case ListLineFault::kBadSize: return TextOf(ListText::kBadSize, language);
    case ListLineFault::kBadField: return TextOf(ListText::kBadField, language);
    case ListLineFault::kEmptyPattern: return TextOf(ListText::kEmptyPattern, language);
    case ListLineFault::kParentInPattern: return TextOf(ListText::kParentInPattern, language);
  }
  return {};
}

std::string SkippedLineText(const SkippedLine& line, Language language) {
  return FillIn(TextOf(ListText::kSkippedLine, language),
                {{"path", DisplayText(line.path)}, {"line", std::to_string(line.line)}});
}

std::string ListFaultText(const UserListFault& fault, Language language) {
  const ListText heading = fault.list == UserList::kAllowed    ? ListText::kAllowedNotUsed
                           : fault.list == UserList::kExcluded ? ListText::kExcludedNotUsed
                                                               : ListText::kBothNotUsed;
  return FillIn(TextOf(heading, language), {{"reason", ErrorText(fault.error, fault.refused, language)}});
}

std::string UserListNotesText(const UserListNotes& notes, Language language, std::size_t maxListed) {
  std::string text;
  for (const UserListFault& fault : notes.faults) text += (text.empty() ? "" : "\n") + ListFaultText(fault, language);
  if (notes.skipped.empty()) return text;
  if (!text.empty()) text += "\n";
  text += FillIn(TextOf(ListText::kLinesSkipped, language), {{"count", std::to_string(notes.skipped.size())}});
  std::vector<FailureLine> listed;
  for (const SkippedLine& line : notes.skipped) {
    if (listed.size() == maxListed) break;
    listed.push_back({SkippedLineText(line, language), std::string(LineFaultText(line.fault, language))});
  }
  return text + FailureList(listed, notes.skipped.size(), language);
}

}  // namespace drevlin
