#pragma once

#include <string>

namespace drevlin::winui {

// The caption of the message boxes that give none of their own: the program
// file's name without its extension.
std::wstring ProgramName();

}  // namespace drevlin::winui
