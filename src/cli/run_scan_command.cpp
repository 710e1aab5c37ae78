#include "cli/run_scan_command.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/scan_report.h"
#include "cli/terminal_dialog.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "platform/path_separator.h"
#include "platform/terminal.h"
#include "results/result_list.h"
#include "scan/scan_control.h"
#include "scan/scan_log.h"
#include "scan/scan_state.h"

namespace drevlin::cli {

namespace {

void Error(const std::string& message) { std::fprintf(stderr, "drevlin-scan: %s\n", message.c_str()); }

// The first Ctrl-C ends the walk after the file in hand, so what was found
// is still printed (and logged); a second one ends the program at once.
extern "C" void StopOnInterrupt(int) {
  g_scanning.store(0);
  std::signal(SIGINT, SIG_DFL);
}

// Runs one scan of `folder` to its end, as the window's Start button does.
void RunScan(TerminalDialog& dialog, const std::string& folder) {
  dialog.SetText(IDC_SCAN_PATH, folder);
  ScanControl control(dialog, ScanOptions{.writeLog = false});
  const auto previous = std::signal(SIGINT, StopOnInterrupt);
  control.OnStartScan();
  control.WaitForWorker();
  std::signal(SIGINT, previous);
}

}  // namespace

int RunScanCommand(int argc, const char* const* argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitStatus;
  const CliOptions& options = *parsed.options;

  if (options.folder.empty()) {
    Error("no folder given");
    return kExitError;
  }
  // The walk skips a folder it cannot list; here that is the whole scan, so say so.
  std::error_code ec;
  std::filesystem::directory_iterator probe(options.folder, ec);
  if (ec) {
    Error("cannot list folder '" + options.folder + "': " + ec.message());
    return kExitError;
  }

  TerminalDialog dialog(!options.quiet && StandardErrorIsTerminal(), options.pace);
  RunScan(dialog, options.folder);
  dialog.FinishProgress();

  int status = kExitNothingListed;
  for (const auto& message : dialog.Messages()) {
    Error(message.text);
    status = kExitError;
  }
  const std::string outcome = dialog.GetText(IDC_CURRENT_FILE);
  if (status == kExitNothingListed && outcome != kTextScanDone) {
    Error("the scan did not run: " + outcome);
    status = kExitError;
  }
  if (status == kExitError) return status;

  const std::string scanPath = WithTrailingSeparator(options.folder);

  if (options.log && WriteScanLog(scanPath, dialog) != 0) {
    Error("cannot write the log " + scanPath + std::string(kScanLogName));
    status = kExitError;
  }

  ScanReport report = TakeReport(dialog, options.folder);
  if (options.quarantine) {
    dialog.Exclusive([&] {
      for (int row = 0; row < dialog.List().Count(); ++row) dialog.List().SetTicked(row, true);
    });
    report.quarantine = OnQuarantine(dialog);
    std::size_t moved = 0;
    for (const auto& move : *report.quarantine) moved += move.moved ? 1 : 0;
    if (moved != report.findings.size()) {
      Error(std::to_string(report.findings.size() - moved) + " file(s) could not be quarantined");
      status = kExitError;
    }
  }

  const std::string out = options.json ? FormatJson(report) : FormatTable(report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);

  if (status == kExitError) return status;
  return report.findings.empty() ? kExitNothingListed : kExitFindingsListed;
}

}  // namespace drevlin::cli
