#pragma once

#include <QDialog>
#include <QIcon>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog/dialog.h"
#include "dialog/scan_control.h"
#include "ui/folder_picker.h"
#include "ui/result_model.h"
#include "ui/window_wake.h"

class QMenu;
class QMessageBox;
class QTreeView;

namespace drevlin {

// The program's one window: the controls of the dialog template, the result
// list, and the handlers that drive scans and the quarantine. It is also the
// Dialog that shows what the scan worker posts: the worker wakes the window,
// which applies the events on its own thread; neither waits for the other.
class CMainDlg : public QDialog, public Dialog {
 public:
  // Its texts are in `language`.
  explicit CMainDlg(Language language = Language::kChinese, QWidget* parent = nullptr);
  ~CMainDlg() override;

  // Dialog
  void SetText(int id, std::string_view text) override;
  std::string GetText(int id) override;
  void Enable(int id, bool on) override;
  void ShowMessage(std::string_view text, MessageStyle style) override;
  Language TextLanguage() const override { return language_; }
  void Wake() override { wake_.Wake(); }
  void Pace(PaceStep step) override;

  // Handlers of the buttons and of F1.
  void OnStartScan();
  void OnStopScan();
  void OnChooseFolder();
  void OnQuarantine();
  void OnHelp();
  // Ctrl+Shift+Q and the row menu: the 隔离区 dialog, modal to the window.
  void OnQuarantineView();

  // Puts another folder picker in place of the system's folder dialog.
  void SetFolderPicker(std::unique_ptr<CFolderPicker> picker);
  // Puts another way of showing a folder in place of the desktop's file
  // manager (tests record the folder instead).
  void SetFolderOpener(std::function<void(const std::string& folder)> opener);

  // The list's context menu for the rows selected (and the row under the
  // pointer): for member rows, a line per archive saying it moves whole;
  // 打开所在文件夹 (a member's archive's), 复制路径, 标记为安全, 全部勾选,
  // 全部取消, 隔离区... The caller owns it.
  QMenu* ListContextMenu(int rowUnderPointer);

  // The control with identifier `id`, or nullptr.
  QWidget* Control(int id) const;
  // True while a scan worker has not finished (its log included).
  bool WorkerRunning() const;
  // The scan the result list shows; null before the first.
  std::shared_ptr<ScanSession> Session() const { return scan_.Session(); }
  // The rows the result list shows, as the window has them.
  const FindingList& ShownFindings() { return scan_.Shown(); }
  // Controls that were made wider than the template so as not to clip
  // their text at this font.
  const std::vector<int>& WidenedControls() const { return widened_; }

 protected:
  // Every way of ending the dialog (Exit, Esc, the close box) comes here.
  void done(int result) override;
  // Space on the list ticks or unticks every selected row at once.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The controls follow a grown window: the list takes the room.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnInitDialog();
  void OnListContextMenu(const QPoint& at);
  // Shows `folder` through the opener set, else in the file manager.
  void OpenFolder(const std::string& folder);
  // Shows `folder` in the desktop's file manager; says why when it cannot.
  void OpenInFileManager(const std::string& folder);
  // The row menu asked for from the keyboard.
  void OpenKeyboardMenu();
  // The selected rows, top to bottom.
  std::vector<int> SelectedRows() const;
  void SetTicked(const std::vector<int>& rows, bool ticked);
  void CreateControls();
  // Stops a running scan or quarantine and lets the worker finish; the
  // window keeps drawing meanwhile.
  void StopAndWaitForWorker();
  // Fits the list's columns to its width (the path column takes the room).
  void FitListColumns();
  // Notes whether rows `first` to `last` show a company; refits when the
  // first one does.
  void NoteCompanies(int first, int last);
  // Opens the first of the waiting warnings, if any.
  void ShowNextNotice();

  const Language language_;
  ResultModel model_{language_};
  QTreeView* m_list = nullptr;
  QIcon m_hIcon;
  std::map<int, QWidget*> controls_;
  // Each static's text as bytes: the screen shows it as UTF-8, but a path
  // read back must be the file system's exact bytes.
  std::map<int, std::string> texts_;
  std::vector<int> widened_;
  // The window's size and each control's place at the template's size.
  QSize templateSize_;
  std::map<int, QRect> templatePlaces_;
  bool anyCompany_ = false;
  std::unique_ptr<CFolderPicker> picker_ = std::make_unique<CFolderPicker>();
  std::function<void(const std::string&)> openFolder_;
  bool closing_ = false;
  // The warning shown now, and those waiting for it to be closed.
  QMessageBox* notice_ = nullptr;
  std::deque<std::string> notices_;
  // Wakes the window's thread to apply what the worker posted.
  WindowWake wake_{[this] { scan_.DrainEvents(); }};
  // Last, so it goes first: by then the worker has finished.
  ScanControl scan_{*this};
};

}  // namespace drevlin
