#pragma once

#include <string>

namespace drevlin::winui {

// The caption of the message boxes: the product's name as the window writes
// it ("Drevlin"), not the program file's lower-case name.
std::wstring ProgramName();

}  // namespace drevlin::winui
