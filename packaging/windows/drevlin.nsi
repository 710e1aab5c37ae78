; The Windows installer: per user, without administrator rights. It puts
; both programs and the README into the user's program folder, a Start-menu
; entry, an uninstaller listed in Apps & Features, and an Explorer verb on
; folders and drives that opens the window on that folder and scans it.
; The uninstaller removes exactly what was installed: the quarantine folder
; (Virus-Quarantine in the user's profile) is the user's data and stays.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=<folder with the files>
;          -DICON=<drevlin.ico> -DOUTFILE=<installer> drevlin.nsi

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
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\drevlin.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP} Setup"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${APP}"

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
  SetOutPath "$INSTDIR"
  File "${STAGE}\drevlin.exe"
  File "${STAGE}\drevlin-scan.exe"
  File "${STAGE}\README.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\drevlin.exe" "" "$INSTDIR\drevlin.exe" 0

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
SectionEnd

Section "Uninstall"
  SetShellVarContext current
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
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
