; The Windows installer of Lumetra: a 32-bit NSIS installer that puts
; Lumetra.scr into the 32-bit system folder (System32 on 32-bit Windows,
; SysWOW64 on 64-bit Windows), where the screen saver settings list it, and its
; uninstaller and licence into Program Files\Lumetra, with an entry in Add or
; Remove Programs. scripts/release.sh builds it with makensis:
;
;   makensis -DVERSION=1.10 -DVERSION_QUAD=1.10.0.0 -DSCR=Lumetra.scr
;            -DLICENSE_FILE=LICENSE -DICON=lumetra.ico -DWIZARD_BITMAP=figure.bmp
;            -DOUTFILE=setup.exe lumetra.nsi
;
; Command line of the installer (the README's "Download and install" tells users):
;   /S               silent: no pages, and neither finish-page action unless asked
;   /SETSAVER        make Lumetra the current user's screen saver
;   /OPENSETTINGS    open the screen saver settings when done
;   /D=FOLDER        the uninstaller's folder (last on the line; default Program Files\Lumetra)
; and of the uninstaller:
;   /S               silent: the user's settings stay
;   /REMOVESETTINGS  remove the current user's Lumetra settings too
;
; The uninstaller deletes what the installer wrote, each by its name, and the
; folders only when they are empty.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinVer.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra"
!define SETTINGS_KEY "software\vorlint\zelqa\Settings"
!define DESKTOP_KEY "Control Panel\Desktop"
!define PUBLISHER "The Lumetra developers"

Name "Lumetra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lumetra"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Lumetra ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; The uninstaller's components page has nothing to say about disk space.
SpaceTexts none

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "Lumetra"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Lumetra ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

Var SaverPath     ; where Lumetra.scr goes, as 64-bit programs see it too
Var SetSaver      ; 1: /SETSAVER
Var OpenSettings  ; 1: /OPENSETTINGS

; ---- pages -------------------------------------------------------------------

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; A finished figure beside the welcome and finish pages (164 x 314).
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"

!define MUI_WELCOMEPAGE_TEXT "This installs the Lumetra screen saver ${VERSION} for every user of this computer.$\r$\n$\r$\nLumetra.scr goes into the Windows system folder, where the screen saver settings list it; the uninstaller goes into Program Files, with an entry in Add or Remove Programs.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Lumetra is installed"
!define MUI_FINISHPAGE_TEXT "Lumetra ${VERSION} is now one of the screen savers of this computer.$\r$\n$\r$\nIts settings are in the screen saver settings: choose Lumetra, then Settings."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Make Lumetra my screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION makeMySaver
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION openSaverSettings
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "Lumetra and its uninstaller will be removed. Your own settings (the speed, size, shapes and the rest, under HKEY_CURRENT_USER\${SETTINGS_KEY}) stay, so that a later install finds them, unless you tick them here."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "What to remove:"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---- shared ----------------------------------------------------------------------

; A 32-bit installer reaches the 32-bit system folder of 64-bit Windows as
; $SYSDIR (System32, redirected); the screen saver settings, Add or Remove
; Programs and Windows itself are 64-bit there and look in SysWOW64 by name.
!macro findSaverPath
    ${If} ${RunningX64}
        StrCpy $SaverPath "$WINDIR\SysWOW64\Lumetra.scr"
    ${Else}
        StrCpy $SaverPath "$SYSDIR\Lumetra.scr"
    ${EndIf}
!macroend

!macro requireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Lumetra is installed into the Windows system folder, which needs an administrator's rights. Please run this again as an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

; ---- install -------------------------------------------------------------------

Function .onInit
    !insertmacro requireAdministrator
    !insertmacro findSaverPath
    StrCpy $SetSaver 0
    StrCpy $OpenSettings 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SETSAVER" $R1
    ${IfNot} ${Errors}
        StrCpy $SetSaver 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/OPENSETTINGS" $R1
    ${IfNot} ${Errors}
        StrCpy $OpenSettings 1
    ${EndIf}
FunctionEnd

; A saver that runs (full screen, or the preview of the screen saver settings)
; holds its file: it is asked to close first.
Function closeRunningSavers
    StrCpy $1 0
    ${Do}
        FindWindow $0 "LumetraSaverWindow"
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
        Sleep 100
        IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 20
FunctionEnd

Section "Lumetra" secSaver
    SectionIn RO
    Call closeRunningSavers
    ; The new file goes beside the old one and takes its name. A file still in
    ; use cannot be deleted: the rename then waits for the next restart, which
    ; the finish page offers.
    SetOverwrite on
    File "/oname=$SaverPath.new" "${SCR}"
    Delete "$SaverPath"
    Rename /REBOOTOK "$SaverPath.new" "$SaverPath"
    ${If} ${RebootFlag}
        DetailPrint "Lumetra.scr is in use; the new one takes its place when Windows restarts."
    ${EndIf}

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The licence goes with the program it covers.
    File "/oname=$INSTDIR\LICENSE.txt" "${LICENSE_FILE}"

    ; One entry however often it is installed: the same key, written anew.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumetra"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverPath,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; Kilobytes: Lumetra.scr and the licence (the section's size) and the uninstaller.
    SectionGetSize ${secSaver} $0
    ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The finish page's first box, and /SETSAVER: the current user's screen saver
; becomes the installed file, under its short path as the settings write it.
Function makeMySaver
    GetFullPathName /SHORT $0 "$SaverPath"
    ${If} $0 == ""
        StrCpy $0 "$SaverPath"
    ${EndIf}
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$0"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ; SPI_SETSCREENSAVEACTIVE, with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE: the
    ; running session hears of it too.
    System::Call "user32::SystemParametersInfo(i 17, i 1, p 0, i 3)"
FunctionEnd

; The finish page's second box, and /OPENSETTINGS.
Function openSaverSettings
    ${If} ${AtLeastWinVista}
        Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
    ${Else}
        Exec '"$SYSDIR\control.exe" desk.cpl,,1'
    ${EndIf}
FunctionEnd

Function .onInstSuccess
    ${If} ${Silent}
        ${If} $SetSaver = 1
            Call makeMySaver
        ${EndIf}
        ${If} $OpenSettings = 1
            Call openSaverSettings
        ${EndIf}
    ${EndIf}
FunctionEnd

; ---- uninstall ---------------------------------------------------------------


Section "un.Lumetra and its uninstaller" secUninstall
    SectionIn RO
    ; The current user's screen saver is unset only if it is this file.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 != ""
        GetFullPathName /SHORT $1 "$0"
        GetFullPathName /SHORT $2 "$SaverPath"
        ${If} $0 == "$SaverPath"
        ${OrIf} $1 != ""
        ${AndIf} $1 == $2
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${EndIf}
    ${EndIf}
    Delete /REBOOTOK "$SaverPath"
    Delete "$SaverPath.new"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$INSTDIR\LICENSE.txt"
    RMDir "$INSTDIR"
    ; The entry's own values, then the key once nothing else is in it.
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayName"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "Publisher"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayIcon"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "InstallLocation"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "UninstallString"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "QuietUninstallString"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "NoModify"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "NoRepair"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "EstimatedSize"
    DeleteRegKey /ifempty HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.My Lumetra settings" secSettings
    ; The eight values that the saver's dialog saves, by name.
    DeleteRegValue HKCU "${SETTINGS_KEY}" "RadiusFactor"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "ImagesPerSec"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "JoinTheDots"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "ObjectShape"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "ObjectRotation"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "ColourOption"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "ZoomOption"
    DeleteRegValue HKCU "${SETTINGS_KEY}" "EndDelay"
    DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "software\vorlint\zelqa"
    DeleteRegKey /ifempty HKCU "software\vorlint"
SectionEnd

; After the sections, whose numbers it uses.
Function un.onInit
    !insertmacro requireAdministrator
    !insertmacro findSaverPath
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    ${IfNot} ${Errors}
        SectionSetFlags ${secSettings} ${SF_SELECTED}
    ${EndIf}
FunctionEnd
