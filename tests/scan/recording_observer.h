#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/finding.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin::testing {

// Records what a scan reports, in order. Runs on the scan's thread; read it
// once the scan has ended.
class RecordingObserver : public ScanObserver {
 public:
  struct Added {
    std::string path;
    int row;
    std::int32_t count;
  };

  void OnFileStarted(std::string_view path) override {
    started.emplace_back(path);
    if (onFileStarted) onFileStarted(started.size());
  }
  void OnFindingAdded(const Finding& finding, int row, std::int32_t count) override {
    added.push_back({finding.path, row, count});
  }
  void OnFileRated(std::int32_t number) override { rated.push_back(number); }
  void OnFolderWalked() override { ++foldersWalked; }
  void OnWalkEnded(const ScanSummary& summary) override { walkEnded.push_back(summary); }
  void OnScanEnded(const ScanSummary& summary) override { scanEnded.push_back(summary); }

  std::vector<std::string> started;
  std::vector<Added> added;
  std::vector<std::int32_t> rated;
  int foldersWalked = 0;
  std::vector<ScanSummary> walkEnded;
  std::vector<ScanSummary> scanEnded;
  // Called with the number of files started so far, e.g. to stop the scan.
  std::function<void(std::size_t)> onFileStarted;
};

}  // namespace drevlin::testing
