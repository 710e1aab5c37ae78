#include "winui/program_name.h"

#include "text/window_texts.h"
#include "platform/win32/wide_text.h"

namespace drevlin::winui {

// The same in every language.
std::wstring ProgramName() { return win32::ToWide(TextOf(WindowText::kMessageCaption, Language::kChinese)); }

}  // namespace drevlin::winui
