; The Windows installer; cmake/windows_installer.cmake runs makensis with
; VERSION, PROGRAM (the stripped calmora.exe), LICENSE, TYPES (the video types),
; CONVERTER (ffmpeg.exe of scripts/build-windows-ffmpeg.sh), CONVERTER_TEXTS (its
; licences and sources' offer) and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${TYPES}"

!define KEY_UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\Calmora"
!define KEY_APPLICATION "Software\Classes\Applications\calmora.exe"
!define CONVERTER_FOLDER "$WINDIR\calm"
!define CONVERTER_FILE "$WINDIR\calm\client.exe"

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
; The converter's terms give rights and ask for no consent.
!define MUI_PAGE_HEADER_TEXT "The converter's licence"
!define MUI_PAGE_HEADER_SUBTEXT "Calmora brings ffmpeg along, which is free software."
!define MUI_LICENSEPAGE_TEXT_TOP "ffmpeg, the converter that steadies the clips, comes under the GNU General Public License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "These terms are installed with it in the folder converter, beside SOURCES.txt, which tells where its source code is. Press Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${CONVERTER_TEXTS}\COPYING.GPLv2"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Calmora does no media work itself: it runs ffmpeg with the vid.stab filters,
; which it looks for in one place. The one this installer brings goes there
; when the place is free, or when what is there is the one an earlier install
; of ours put there (the time of the file it wrote is kept); a converter of
; the user's own stays as it is, and so it does at uninstall.
; Leaves $0 = 1 when the file there is ours.
!macro IsOurConverter UN
Function ${UN}IsOurConverter
  StrCpy $0 0
  ReadRegDWORD $1 HKLM "${KEY_UNINSTALL}" "ConverterInstalled"
  ReadRegStr $2 HKLM "${KEY_UNINSTALL}" "ConverterTime"
  ${If} $1 == 1
  ${AndIf} ${FileExists} "${CONVERTER_FILE}"
    GetFileTime "${CONVERTER_FILE}" $3 $4
    ${If} "$3 $4" == $2
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro IsOurConverter ""
!insertmacro IsOurConverter "un."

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
  ; The converter's licences and sources' offer go along whether it is put in
  ; place or not: the installer carries it either way.
  SetOutPath "$INSTDIR\converter"
  File /r "${CONVERTER_TEXTS}\*"

  Call IsOurConverter
  ${If} $0 == 1
  ${OrIfNot} ${FileExists} "${CONVERTER_FILE}"
    SetOutPath "${CONVERTER_FOLDER}"
    File "/oname=client.exe" "${CONVERTER}"
    GetFileTime "${CONVERTER_FILE}" $3 $4
    WriteRegDWORD HKLM "${KEY_UNINSTALL}" "ConverterInstalled" 1
    WriteRegStr HKLM "${KEY_UNINSTALL}" "ConverterTime" "$3 $4"
  ${Else}
    DeleteRegValue HKLM "${KEY_UNINSTALL}" "ConverterInstalled"
    DeleteRegValue HKLM "${KEY_UNINSTALL}" "ConverterTime"
  ${EndIf}
  SetOutPath "$INSTDIR"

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
  Call un.IsOurConverter
  ${If} $0 == 1
    Delete "${CONVERTER_FILE}"
    RMDir "${CONVERTER_FOLDER}" ; only when nothing else is in it
  ${EndIf}
  RMDir /r "$INSTDIR\converter"
  Delete "$SMPROGRAMS\Calmora.lnk"
  !insertmacro ForEachVideoType UnregisterType
  DeleteRegKey HKLM "${KEY_APPLICATION}"
  DeleteRegKey HKLM "${KEY_UNINSTALL}"
  Delete "$INSTDIR\calmora.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
