#include "winui/program_name.h"

#include "dialog/dialog_texts.h"
#include "platform/win32/wide_text.h"

namespace drevlin::winui {

std::wstring ProgramName() { return win32::ToWide(kMessageCaption); }

}  // namespace drevlin::winui
