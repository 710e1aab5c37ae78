; The Windows installer: per user, without administrator rights. It puts
; both programs and the README into the user's program folder, a Start-menu
; entry, an uninstaller listed in Apps & Features, and an Explorer verb on
; folders and drives that opens the window on that folder and scans it.
; The uninstaller removes exactly what was installed: the quarantine folder
; (Virus-Quarantine in the user's profile) is the user's data and stays.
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

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
BrandingText "${APP} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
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

Section "Drevlin"
  SetShellVarContext current
  ; Before anything is written: an upgrade must not leave the old program
  ; running beside new files.
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\drevlin.exe"
  File "${STAGE}\drevlin-scan.exe"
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
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Before anything is removed, the uninstall entry above all: a refused
  ; uninstall leaves everything as it was, so it can be run again.
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "Software\Classes\Directory\shell\${VERB}"
  DeleteRegKey HKCU "Software\Classes\Drive\shell\${VERB}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  ; Only the files this installer wrote, and the folder only when empty:
  ; whatever else is there, the quarantine above all, is never touched.
  ; Last, so that the folder going away means the uninstall is done.
  Delete "$INSTDIR\drevlin.exe"
  Delete "$INSTDIR\drevlin-scan.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
