#pragma once

#include <string>

namespace drevlin {

class Dialog;
class WorkBuffer;

// Rates one file and, when it reaches 5 % or more, reports it: the
// suspicious count, and a row added to the dialog's result list in order.
// `buffer` must be all zero on entry.
void RateFile(const std::string& path, WorkBuffer& buffer, Dialog& dialog);

}  // namespace drevlin
