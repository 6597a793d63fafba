; The Windows installer; cmake/windows_installer.cmake runs makensis with
; VERSION, PROGRAM (the stripped calmora.exe), LICENSE, TYPES (the video types)
; and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "${TYPES}"

!define KEY_UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\Calmora"
!define KEY_APPLICATION "Software\Classes\Applications\calmora.exe"
!define CONVERTER "$WINDIR\calm\client.exe"

Name "Calmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Calmora"
InstallDirRegKey HKLM "${KEY_UNINSTALL}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Calmora"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Calmora setup"
VIAddVersionKey "LegalCopyright" "The Calmora developers"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\calmora.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
Page custom ConverterPage
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Calmora does no media work itself: it runs an ffmpeg with the vid.stab
; filters, which it looks for in one place. The page shows only when that
; program is not there yet.
Function ConverterPage
  ${If} ${FileExists} "${CONVERTER}"
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "The converter" "Calmora needs ffmpeg with the vid.stab filters."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 100% "Calmora steadies clips with ffmpeg, which it does not bring along. \
Put an ffmpeg build that has the vid.stab filters (vidstabdetect and vidstabtransform) here, \
under this name:$\r$\n$\r$\n        ${CONVERTER}$\r$\n$\r$\n\
Until it is there, Calmora starts with the message $\"Client program error! 002$\" \
and cannot steady a clip."
  Pop $0
  nsDialogs::Show
FunctionEnd

!macro RegisterType EXT
  WriteRegStr HKLM "Software\Classes\SystemFileAssociations\${EXT}\shell\Calmora" "" "Open with Calmora"
  WriteRegStr HKLM "Software\Classes\SystemFileAssociations\${EXT}\shell\Calmora\command" "" '"$INSTDIR\calmora.exe" "%1"'
  WriteRegStr HKLM "${KEY_APPLICATION}\SupportedTypes" "${EXT}" ""
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithList\calmora.exe" "" ""
!macroend

!macro UnregisterType EXT
  DeleteRegKey HKLM "Software\Classes\SystemFileAssociations\${EXT}\shell\Calmora"
  DeleteRegKey HKLM "Software\Classes\${EXT}\OpenWithList\calmora.exe"
!macroend

Section "Calmora"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=calmora.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Calmora.lnk" "$INSTDIR\calmora.exe"

  WriteRegStr HKLM "${KEY_APPLICATION}" "FriendlyAppName" "Calmora"
  WriteRegStr HKLM "${KEY_APPLICATION}\shell\open\command" "" '"$INSTDIR\calmora.exe" "%1"'
  !insertmacro ForEachVideoType RegisterType

  WriteRegStr HKLM "${KEY_UNINSTALL}" "DisplayName" "Calmora"
  WriteRegStr HKLM "${KEY_UNINSTALL}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY_UNINSTALL}" "Publisher" "The Calmora developers"
  WriteRegStr HKLM "${KEY_UNINSTALL}" "DisplayIcon" "$INSTDIR\calmora.exe"
  WriteRegStr HKLM "${KEY_UNINSTALL}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY_UNINSTALL}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY_UNINSTALL}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY_UNINSTALL}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY_UNINSTALL}" "NoRepair" 1
SectionEnd

; The user's settings (%APPDATA%\Calmora) and cache stay: they are the user's.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Calmora.lnk"
  !insertmacro ForEachVideoType UnregisterType
  DeleteRegKey HKLM "${KEY_APPLICATION}"
  DeleteRegKey HKLM "${KEY_UNINSTALL}"
  Delete "$INSTDIR\calmora.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
