#pragma once

#include <string>

#include "scan/quarantine.h"
#include "text/language.h"

namespace drevlin {

// The status line after Quarantine, from how the run ended: "隔离完成!" and
// how many files were moved and how many stayed (or, when no row was
// ticked, a hint to tick rows first); a run the user stopped says so, with
// how many were moved, failed and not tried; a run that could not begin says
// that nothing moved. Files with other hard links are said, and files moved
// whose record could not be written are counted.
std::string QuarantineStatusText(const QuarantineRun& run, Language language);

// The status line while a quarantine runs: how many of the ticked files it
// has done with.
std::string QuarantineProgressText(int tried, int total, Language language);

// "（另有 2 个硬链接仍指向此文件）" when files moved keep other hard links;
// empty when none do.
std::string OtherLinksText(const QuarantineRun& run, Language language);

// The message naming each file moved whose record could not be written,
// with where it is now and why; empty when every record was written.
std::string NotRecordedMessage(const QuarantineRun& run, Language language);

// The message naming each file moved that other hard links still reach;
// empty when none.
std::string OtherLinksMessage(const QuarantineRun& run, Language language);

}  // namespace drevlin
