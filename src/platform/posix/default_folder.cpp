/*
 * Starts from the home folder, or an empty text when there is none.
 */
#include "platform/default_folder.h"

#include "platform/home_folder.h"

namespace drevlin {

std::string DefaultScanFolder() { return HomeFolder().value_or(std::string()); }

}  // namespace drevlin
