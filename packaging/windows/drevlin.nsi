; The Windows installer: per user, without administrator rights. It puts
; both programs and the README into the user's program folder, a Start-menu
; entry, an uninstaller listed in Apps & Features, and an Explorer verb on
; folders and drives that opens the window on that folder and scans it.
; An unticked option (or /WATCH on a silent install) also starts the watch
; of the Downloads folder now and at every logon: a Run entry for
; drevlin-watch.exe, which has no console window and writes its lines to
; %LOCALAPPDATA%\Drevlin\watch.log. An upgrade keeps the choice made before.
; The uninstaller removes exactly what was installed: the quarantine folder
; (Virus-Quarantine in the user's profile) is the user's data and stays, as
; do the watch's logs.
; Neither replaces nor removes a program that is running: they ask for it to
; be closed, and a silent run (/S) ends with exit code 2, having changed
; nothing (run the uninstaller with _?=<its folder> to wait for its code).
;
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=<folder with the files>
;          -DICON=<drevlin.ico> -DSIDE_BITMAP=<164x314 .bmp>
;          -DHEADER_BITMAP=<150x57 .bmp> -DOUTFILE=<installer> drevlin.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined"
!endif
!ifndef ICON
  !error "ICON is not defined"
!endif
!ifndef SIDE_BITMAP
  !error "SIDE_BITMAP is not defined"
!endif
!ifndef HEADER_BITMAP
  !error "HEADER_BITMAP is not defined"
!endif

!define APP "Drevlin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Drevlin"
!define SETTINGS_KEY "Software\Drevlin"
!define VERB "Drevlin.Scan"
!define VERB_TEXT "用 Drevlin 扫描"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Drevlin Watch"
; Set, the running drevlin-watch.exe ends (as after SIGTERM).
!define WATCH_STOP_EVENT "Local\Drevlin.WatchStop"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
BrandingText "${APP} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The product's pictures, drawn at build time from the icon: the side
; picture on the welcome and finish pages, the header on all the others.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\drevlin.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${APP}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${APP}"

; Sets $0 to FILE when that program in the install folder is running (or
; held by another program): a running program's file cannot be opened for
; writing. Missing files are not in use. Opening changes nothing.
!macro ProgramInUse FILE
  ${If} $0 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    FileOpen $1 "$INSTDIR\${FILE}" a
    ${If} ${Errors}
      StrCpy $0 "${FILE}"
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
!macroend

; Ends the logon watch, if it runs: its stop event is set and its program
; file waited for (at most 10 s); the programs' own check follows.
!macro DefineStopWatch PREFIX
  Function ${PREFIX}StopWatch
    System::Call 'kernel32::OpenEventW(i 0x0002, i 0, w "${WATCH_STOP_EVENT}") p .R1'
    ${If} $R1 != 0
      System::Call 'kernel32::SetEvent(p R1)'
      StrCpy $R2 0
      ${Do}
        StrCpy $0 ""
        !insertmacro ProgramInUse "drevlin-watch.exe"
        ${If} $0 == ""
        ${OrIf} $R2 >= 50
          ${Break}
        ${EndIf}
        Sleep 200
        IntOp $R2 $R2 + 1
      ${Loop}
      System::Call 'kernel32::CloseHandle(p R1)'
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DefineStopWatch ""
!insertmacro DefineStopWatch "un."

; Returns only when neither program in the install folder is running: asks
; the user to close it (retry or cancel); a cancel, or any silent run, ends
; the installer or uninstaller with exit code 2 before it has changed
; anything. Both the window and the console program are caught.
!macro DefineWaitUntilClosed PREFIX ACTION
  Function ${PREFIX}WaitUntilClosed
    ${Do}
      StrCpy $0 ""
      !insertmacro ProgramInUse "drevlin.exe"
      !insertmacro ProgramInUse "drevlin-scan.exe"
      !insertmacro ProgramInUse "drevlin-watch.exe"
      ${If} $0 == ""
        Return
      ${EndIf}
      DetailPrint "正在运行: $INSTDIR\$0"
      ${If} ${Silent}
        SetErrorLevel 2
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Drevlin 正在运行（$INSTDIR\$0）。$\r$\n$\r$\n请先关闭它，再点“重试”继续${ACTION}；点“取消”则退出，不作任何更改。" \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro DefineWaitUntilClosed "" "安装"
!insertmacro DefineWaitUntilClosed "un." "卸载"

; The verb on one shell class (Directory, Drive): "%1" is the folder, and a
; drive's "C:\" arrives whole because drevlin.exe reads a closing quote
; after a backslash as the end of the argument.
!macro WriteVerb CLASS
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}" "" "${VERB_TEXT}"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}" "Icon" "$INSTDIR\drevlin.exe,0"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}\command" "" '"$INSTDIR\drevlin.exe" "%1"'
!macroend

Section "Drevlin" SecMain
  SectionIn RO
  SetShellVarContext current
  ; Before anything is written: an upgrade must not leave the old program
  ; running beside new files. The logon watch is ours to end; the section
  ; below starts it again when it is chosen.
  Call StopWatch
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\drevlin.exe"
  File "${STAGE}\drevlin-scan.exe"
  File "${STAGE}\drevlin-watch.exe"
  File "${STAGE}\README.txt"
  ; The README of earlier versions, replaced by README.txt.
  Delete "$INSTDIR\README.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\drevlin.exe" "" "$INSTDIR\drevlin.exe" 0 SW_SHOWNORMAL "" \
    "扫描文件夹中的可疑程序，把选中的放入隔离区"

  !insertmacro WriteVerb "Directory"
  !insertmacro WriteVerb "Drive"

  WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\drevlin.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Apps & Features reads it: the program folder as installed.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; Written again below when the watch is chosen.
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
SectionEnd

; The Downloads folder (wherever the user moved it) watched from every logon,
; and from now: drevlin-watch.exe, with no console window.
Section /o "登录时监视“下载”文件夹（新下载的文件一落地就评估）" SecWatch
  SetShellVarContext current
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\drevlin-watch.exe" --watch'
  Exec '"$INSTDIR\drevlin-watch.exe" --watch'
SectionEnd

; The watch is chosen by /WATCH on the command line (for a silent install),
; or kept as an earlier install left it.
Function .onInit
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/WATCH" $2
  ${If} $0 != ""
  ${OrIfNot} ${Errors}
    SectionSetFlags ${SecWatch} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Before anything is removed, the uninstall entry above all: a refused
  ; uninstall leaves everything as it was, so it can be run again.
  Call un.StopWatch
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "Software\Classes\Directory\shell\${VERB}"
  DeleteRegKey HKCU "Software\Classes\Drive\shell\${VERB}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  ; Only the files this installer wrote, and the folder only when empty:
  ; whatever else is there, the quarantine above all, is never touched.
  ; Last, so that the folder going away means the uninstall is done.
  Delete "$INSTDIR\drevlin.exe"
  Delete "$INSTDIR\drevlin-scan.exe"
  Delete "$INSTDIR\drevlin-watch.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
