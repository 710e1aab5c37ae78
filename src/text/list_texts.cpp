/*
 * Words what a person is told of their own lists: why a line was skipped, why a whole list goes
 * unused, and how a file marked safe is described. Two tables hold the wordings, one keyed by the
 * public ListLineFault and one by an enum private to this code, and FillIn replaces named markers
 * such as "{path}" in them. The small functions each make one sentence, and ListNotesText stacks
 * those sentences into the text of one box. Paths of skipped lines and notes go through
 * DisplayText first, as they come from outside the program.
 */
#include "text/list_texts.h"

#include <array>

#include "platform/display_text.h"
#include "text/catalog.h"
#include "text/error_texts.h"
#include "text/fill.h"

namespace drevlin {

namespace {

// In ListLineFault order.
constexpr std::array<TextRow<ListLineFault>, static_cast<std::size_t>(ListLineFault::kParentInPattern) + 1>
    kFaultTexts{{
        {ListLineFault::kTooLong, "超过 16 KiB", "it is longer than 16 KiB"},
        {ListLineFault::kBadDigest, "不以 SHA-256（64 个十六进制数字）开头",
         "it does not begin with a SHA-256 (64 hexadecimal digits)"},
        {ListLineFault::kBadSize, "SHA-256 之后（隔一个空格）没有以字节计的大小",
         "no size in bytes follows the SHA-256 (after one space)"},
        {ListLineFault::kBadField, "大小之后既不是日期（YYYY-MM-DD），也不是两个空格加备注",
         "after the size comes neither a date (YYYY-MM-DD) nor two spaces and a note"},
        {ListLineFault::kEmptyPattern, "这个模式不指向任何路径", "the pattern names nothing"},
        {ListLineFault::kParentInPattern, "模式中不能有“..”文件夹", "a pattern cannot hold a \"..\" folder"},
    }};
// Limits and formats such as 16 KiB, 64 digits and YYYY-MM-DD are spelled out in the rows, not
// filled in, so a change to the rules for a line needs both wordings changed by hand.
static_assert(CompleteTable(kFaultTexts), "every ListLineFault needs its row, in order, in both languages");

enum class ListText : std::uint8_t {
  kSkippedLine,
  kNotUsed,
  // This and the next three are the cases of MarkedSafeText: neither date nor note, date alone,
  // note alone, both.
  kMarkedSafe,
  kMarkedSafeOn,
  kMarkedSafeNote,
  kMarkedSafeOnNote,
  // Sizes kListTexts (6 + 1 = 7 rows), so a new value goes before this one, or the table's size
  // has to name the new last value.
  kLinesSkipped,
};

// Markers are matched by name, so they must be spelled the same in both languages and in the slots
// the functions below pass.
constexpr std::array<TextRow<ListText>, static_cast<std::size_t>(ListText::kLinesSkipped) + 1> kListTexts{{
    {ListText::kSkippedLine, "{path} 第 {line} 行已跳过：{reason}", "{path}: line {line} is skipped: {reason}"},
    {ListText::kNotUsed, "{error}。扫描不使用它，因此可能列出更多文件",
     "{error}; the scan goes on without it, so it may list more"},
    {ListText::kMarkedSafe, "已标记为安全", "marked safe"},
    {ListText::kMarkedSafeOn, "于 {date} 标记为安全", "marked safe on {date}"},
    {ListText::kMarkedSafeNote, "已标记为安全：{note}", "marked safe: {note}"},
    {ListText::kMarkedSafeOnNote, "于 {date} 标记为安全：{note}", "marked safe on {date}: {note}"},
    {ListText::kLinesSkipped, "您的列表中有 {count} 行已损坏，已跳过（其余各行照常使用）：",
     "Damaged lines in your lists, skipped (the other lines count): {count}"},
}};
static_assert(CompleteTable(kListTexts), "every list text needs its row, in order, in both languages");

std::string_view Wording(ListText id, Language language) { return RowOf(kListTexts, id).In(language); }

}  // namespace

// Gives a clause with no capital or full stop, so that it can stand after "is skipped: " in
// SkippedLineText.
std::string_view ListLineFaultText(ListLineFault fault, Language language) {
  return RowOf(kFaultTexts, fault).In(language);
}

std::string SkippedLineText(const SkippedLine& skipped, Language language) {
  // The strings made for the slots are temporaries that last until this whole expression is done,
  // which is long enough for FillIn to read them.
  return FillIn(Wording(ListText::kSkippedLine, language), {{"path", DisplayText(skipped.path)},
                                                             {"line", std::to_string(skipped.line)},
                                                             {"reason", ListLineFaultText(skipped.fault, language)}});
}

std::string ListNotUsedText(const ListNotUsed& notUsed, Language language) {
  // Both wordings put their own punctuation straight after {error}, so the error text should not
  // end with a full stop.
  return FillIn(Wording(ListText::kNotUsed, language),
                {{"error", ErrorText(notUsed.error, notUsed.refused, language)}});
}

std::string MarkedSafeText(const AllowEntry& entry, Language language) {
  // An entry may lack a date, a note or both, and each case has a whole wording of its own, so no
  // stray "on" or colon is left over. Date 2026-01-02 with an empty note picks kMarkedSafeOn:
  // "marked safe on 2026-01-02".
  const ListText id = entry.date.empty() ? (entry.note.empty() ? ListText::kMarkedSafe : ListText::kMarkedSafeNote)
                                         : (entry.note.empty() ? ListText::kMarkedSafeOn : ListText::kMarkedSafeOnNote);
  // Both slots are passed in all four cases, also when the chosen wording has no marker for one of
  // them.
  return FillIn(Wording(id, language), {{"date", entry.date}, {"note", DisplayText(entry.note)}});
}

// The lines are separated by "\n" with none at the end, and the result is empty when both spans
// are. With 1 list not used, 5 skipped lines and maxListed 3 it gives 1 line for the list, the
// heading with the count 5, 3 skipped lines, and a last line for the other 2.
std::string ListNotesText(std::span<const ListNotUsed> notUsed, std::span<const SkippedLine> skipped,
                          Language language, std::size_t maxListed) {
  std::string text;
  // Lists not used are all named: maxListed limits the skipped lines only.
  for (const ListNotUsed& list : notUsed) text += (text.empty() ? "" : "\n") + ListNotUsedText(list, language);
  if (skipped.empty()) return text;
  if (!text.empty()) text += "\n";
  // The count is of all skipped lines, not just of those listed below it.
  text += FillIn(Wording(ListText::kLinesSkipped, language), {{"count", std::to_string(skipped.size())}});
  for (std::size_t i = 0; i < skipped.size() && i < maxListed; ++i) text += "\n" + SkippedLineText(skipped[i], language);
  // The test also guards the unsigned subtraction, which would wrap to a huge number if fewer
  // lines were skipped than maxListed.
  if (skipped.size() > maxListed) text += "\n" + MoreNotesText(skipped.size() - maxListed, language);
  return text;
}

}  // namespace drevlin
