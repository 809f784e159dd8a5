; Vantorel's installer: per user, into the user's programs folder, so that
; Config.ini and History.csv beside the program stay writable without
; administrator rights. Made by make_installer.cmake, which defines VERSION,
; TARGET (x86-unicode or amd64-unicode), EXE, ICON, FLUSH_SIZE and OUTFILE.
;
; It speaks English and Chinese, with no language question: NSIS takes the
; user's UI language, matched exactly or by its primary language (Chinese of
; any region), and otherwise the first one inserted, English.
;
; Silent: Setup.exe /S [/D=folder]. Uninstall: Uninstall.exe /S keeps the
; settings and the history; /DELETESETTINGS removes them too (the same as
; ticking "删除设置和记录", "Delete settings and history").

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantorel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The program's start-with-the-system value.
!define RUN_VALUE "Kavro"

Name "Vantorel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vantorel"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "Vantorel ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro VERSION_KEYS LANG DESCRIPTION
  VIAddVersionKey /LANG=${LANG} "ProductName" "Vantorel"
  VIAddVersionKey /LANG=${LANG} "CompanyName" "Vantorel"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "Vantorel"
!macroend
!insertmacro VERSION_KEYS 1033 "Vantorel Setup"
!insertmacro VERSION_KEYS 2052 "Vantorel 安装程序"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vantorel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunProgram)"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "$(DeleteDataTop)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString RunProgram ${LANG_ENGLISH} "Run Vantorel"
LangString RunProgram ${LANG_SIMPCHINESE} "运行 Vantorel"
LangString DeleteDataTop ${LANG_ENGLISH} "Select the item below to also delete the program's settings (Config.ini) and its release history (History.csv)."
LangString DeleteDataTop ${LANG_SIMPCHINESE} "勾选下面一项将同时删除程序的设置 (Config.ini) 和释放记录 (History.csv)。"
LangString DeleteData ${LANG_ENGLISH} "Delete settings and history"
LangString DeleteData ${LANG_SIMPCHINESE} "删除设置和记录"

; A running copy holds its files: it is asked to close, as its own exit does.
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
  StrCpy $1 0
  ${Do}
    FindWindow $0 "VantorelForm" ""
    ${If} $0 = 0
    ${OrIf} $1 >= 20
      ${Break}
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 250
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Section "-程序"
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "/oname=Vantorel.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vantorel.lnk" "$INSTDIR\Vantorel.exe" "" "$INSTDIR\Vantorel.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "Vantorel"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "Vantorel"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Vantorel.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "-un.程序"
  Call un.CloseRunning
  Delete "$INSTDIR\Vantorel.exe"
  ; The flush utility the program writes beside itself when the Windows
  ; folder is closed to it.
  Delete "$INSTDIR\empty.exe"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Vantorel.lnk"
  ; The shortcut the program makes on the desktop at its first start.
  Delete "$DESKTOP\Vantorel.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ; Only with administrator rights; otherwise it stays, as it was written.
  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ; The Windows folder's copy, if it is the program's (of its size: a
  ; vendor's own empty.exe there is left alone) and may be deleted.
  ClearErrors
  FileOpen $0 "$WINDIR\empty.exe" r
  ${IfNot} ${Errors}
    FileSeek $0 0 END $1
    FileClose $0
    ${If} $1 = ${FLUSH_SIZE}
      Delete "$WINDIR\empty.exe"
    ${EndIf}
  ${EndIf}
SectionEnd

Section /o "un.$(DeleteData)" SecUnData
  Delete "$INSTDIR\Config.ini"
  Delete "$INSTDIR\History.csv"
SectionEnd

Section "-un.收尾"
  ; Removed only when empty: kept settings keep their folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

Function un.onInit
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/DELETESETTINGS" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnData}
  ${EndIf}
FunctionEnd
