/*
 * Checks the sentences built for errors and quarantine notes in Chinese and English, and the slot
 * filling beneath such wording. Whole expected sentences are compared, so a change of wording,
 * punctuation or order shows up here. Where the system's own message is part of a sentence, the
 * expected text takes it from the same error code.
 */
#include "text/error_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "platform/display_text.h"
#include "text/fill.h"

namespace drevlin {
namespace {

// The message for a code differs between standard libraries, so the expected texts ask for it
// instead of spelling it out.
std::string Words(std::errc code) { return std::make_error_code(code).message(); }

// One composer says an error in either language: what was being done to
// which path, then why; a kind whose wording names the path says it there
// (and a path holding "{path}" itself is not filled in again).
TEST(ErrorTextsTest, ErrorsComposeInBothLanguages) {
  // The two languages treat the system's message differently: Chinese puts its own wording first
  // and the message in parentheses, while English shows the message alone for permission_denied
  // but adds its own wording for text_file_busy.
  const struct {
    Error error;
    std::string chinese;
    std::string english;
  } cases[] = {
      {Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, "/x"),
       "无法打开 /x：没有权限 (" + Words(std::errc::permission_denied) + ")",
       "cannot open /x: " + Words(std::errc::permission_denied)},
      {Error::System(std::make_error_code(std::errc::text_file_busy), Operation::kMove, "/t/a.exe"),
       "无法移动 /t/a.exe：文件正被其他程序使用 (" + Words(std::errc::text_file_busy) + ")",
       "cannot move /t/a.exe: the file is in use by another program (" + Words(std::errc::text_file_busy) + ")"},
      {Error::System(std::make_error_code(std::errc::protocol_error)),
       "系统错误 (" + Words(std::errc::protocol_error) + ")", Words(std::errc::protocol_error)},
      {Error::Of(ErrorKind::kReplacedDuringScan, Operation::kNone, "/t/d/"), "/t/d/：扫描期间已被移动或替换",
       "/t/d/: moved or replaced during the scan"},
      {Error::Of(ErrorKind::kNoQuarantineFolder, Operation::kOpen, "/h/{path}"), "隔离文件夹 /h/{path} 不存在",
       "there is no quarantine folder /h/{path}"},
      {Error::Of(ErrorKind::kStoredFileChanged, Operation::kRestore, "a.exe", std::make_error_code(std::errc::io_error)),
       "无法恢复 a.exe：隔离的文件的大小或 SHA-256 与记录不符 (" + Words(std::errc::io_error) + ")",
       "cannot restore a.exe: the stored file's size or SHA-256 differs from the record (" +
           Words(std::errc::io_error) + ")"},
  };
  // Each error is composed in both languages, so a row pins the pair together.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(c.error, Language::kChinese), c.chinese);
    EXPECT_EQ(ErrorText(c.error, Language::kEnglish), c.english);
  }

  // A quarantine folder refused for its owner says whose and what mode.
  const Error open = Error::Of(ErrorKind::kOpenToOthers, Operation::kOpen, "/h/q");
  // The mode is an octal literal and is shown in octal too; only the ending is compared, as the
  // owner follows the error's own text.
  EXPECT_TRUE(ErrorText(open, RefusedOwner{"bob", 0777}, Language::kChinese).ends_with("（所有者 bob，权限 0777）"));
  EXPECT_TRUE(ErrorText(open, RefusedOwner{"bob", 0777}, Language::kEnglish).ends_with(" (owner bob, mode 0777)"));
  // A mode of 0 is left out and the owner is named alone.
  EXPECT_TRUE(ErrorText(open, RefusedOwner{"bob", 0}, Language::kEnglish).ends_with(" (owner bob)"));
}

// A path is escaped for a screen in both languages, and left exact only
// where asked (a JSON document escapes it by its own rules).
TEST(ErrorTextsTest, PathsAreEscapedForAScreenOnly) {
  // The path holds a newline and an escape byte, which a terminal would act on: the bytes after
  // the escape form a clear-screen sequence.
  const std::string path = "/t/a\nb\x1b[2J.exe";
  const Error error = Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, path);
  for (const Language language : {Language::kChinese, Language::kEnglish}) {
    const std::string shown = ErrorText(error, language);
    EXPECT_NE(shown.find(DisplayText(path)), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  }
  // With kExact the same path must appear byte for byte, control characters included.
  EXPECT_NE(ErrorText(error, Language::kEnglish, PathsIn::kExact).find(path), std::string::npos);
}

TEST(ErrorTextsTest, NotesComposeInBothLanguages) {
  const QuarantineNote done{NoteKind::kCutShortCompleted, 3, "a.exe", "/t/a.exe", {}};
  EXPECT_EQ(NoteText(done, Language::kChinese), "隔离区记录第 3 行：一次中断的移动已完成，/t/a.exe 已隔离为 a.exe");
  EXPECT_EQ(NoteText(done, Language::kEnglish),
            "line 3 of the quarantine manifest: a move cut short was completed: /t/a.exe is held as a.exe");
  // This note has no manifest line (0) and no file name, and neither sentence mentions them; its
  // error supplies the reason at the end.
  const QuarantineNote stuck{NoteKind::kTemporaryNotRemoved, 0, {}, "/h/q/.tmp", Error::System(std::make_error_code(std::errc::io_error))};
  EXPECT_EQ(NoteText(stuck, Language::kChinese),
            "一次中断的移动留下的临时文件 /h/q/.tmp 无法删除：读写错误（磁盘或网络故障） (" + Words(std::errc::io_error) + ")");
  EXPECT_EQ(NoteText(stuck, Language::kEnglish),
            "a temporary file an interrupted move left, /h/q/.tmp, could not be removed: " + Words(std::errc::io_error));
}

TEST(FillInTest, FillsNamedSlotsOnceAndKeepsOtherBraces) {
  // The value of b is itself "{a}" and stays as it is, while both slots named a in the template
  // become 1.
  EXPECT_EQ(FillIn("{a} and {b}, {a}", {{"a", "1"}, {"b", "{a}"}}), "1 and {a}, 1");
  // A name without a value and a brace that is never closed are both kept.
  EXPECT_EQ(FillIn("{unknown} {", {{"a", "1"}}), "{unknown} {");
  EXPECT_EQ(FillIn("", {}), "");
}

}  // namespace
}  // namespace drevlin
