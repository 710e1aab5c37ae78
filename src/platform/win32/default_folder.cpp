/*
 * Gives the WindowsFolder() result, or an empty string without one.
 */
#include "platform/default_folder.h"

#include "platform/win32/windows_folder.h"

namespace drevlin {

std::string DefaultScanFolder() { return WindowsFolder().value_or(std::string()); }

}  // namespace drevlin
