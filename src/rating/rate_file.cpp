#include "rating/rate_file.h"

// Placeholder until the rules land: rates nothing.
namespace drevlin {
void RateFile(std::string_view, WorkBuffer&, Dialog&) {}
}  // namespace drevlin
