; The Windows installer of Lumetra: a 32-bit NSIS installer that puts
; Lumetra.scr into the 32-bit system folder (System32 on 32-bit Windows,
; SysWOW64 on 64-bit Windows), where the screen saver settings list it, and its
; uninstaller and licence into Program Files\Lumetra, with an entry in Add or
; Remove Programs. scripts/release.sh builds it with makensis:
;
;   makensis -DVERSION=1.10 -DVERSION_QUAD=1.10.0.0 -DSCR=Lumetra.scr
;            -DLICENSE_FILE=LICENSE -DICON=lumetra-full.ico -DWIZARD_BITMAP=figure.bmp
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
; Exit status: 0 installed; 3010 installed, but a Lumetra.scr still in use
; takes its place only when Windows restarts (what deployment tools read as
; "restart needed"); 740 without administrator rights; 1 cancelled; 2 aborted.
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
; The value that gives the Uninstall entry its new version once a restart has
; put the new file in place.
!define RUN_ONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define RUN_ONCE_VALUE "Lumetra version"
!define ERROR_SUCCESS_REBOOT_REQUIRED 3010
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

; The full icon of resources/make_icon.cpp (--full): 16 to 256 pixels.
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
; Shown instead when Lumetra.scr was in use: the new one waits for a restart.
!define MUI_FINISHPAGE_TEXT_REBOOT "Lumetra ${VERSION} is installed, but the Lumetra.scr that was in use stays until Windows restarts; the new one takes its place then.$\r$\n$\r$\nRestart now?"
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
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

; The first window of a running saver in $0, or 0: the full-screen saver is a
; top-level window; a preview (the screen saver settings show one while they
; are open) is a child window of another program's window, found among every
; window under the desktop.
Function findSaverWindow
    FindWindow $0 "LumetraSaverWindow"
    ${If} $0 <> 0
        Return
    ${EndIf}
    System::Call "user32::GetDesktopWindow() p.r2"
    ; Each window comes to the loop below as "callback1" on the stack, its
    ; handle in $R1; the loop pushes the callback's answer (1: go on). The
    ; call's own result comes last.
    System::Get "(p.R1, p) iss"
    Pop $R0
    System::Call "user32::EnumChildWindows(p r2, k R0, p 0) i.s"
    ${Do}
        Pop $3
        ${If} $3 != "callback1"
            ${Break}
        ${EndIf}
        System::Call "user32::GetClassName(p R1, t .r4, i 64) i"
        ${If} $4 == "LumetraSaverWindow"
            StrCpy $0 $R1
            Push 0 ; found: the enumeration stops
        ${Else}
            Push 1
        ${EndIf}
        System::Call "$R0"
    ${Loop}
    System::Free $R0
FunctionEnd

; A saver that runs holds its file: each is asked to close (it answers
; WM_CLOSE, full screen or preview, by ending its process), and its process
; is waited for.
Function closeRunningSavers
    StrCpy $1 0
    ${Do}
        Call findSaverWindow
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r5) i"
        ; SYNCHRONIZE
        System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r5) p.r6"
        SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
        ${If} $6 <> 0
            System::Call "kernel32::WaitForSingleObject(p r6, i 5000) i"
            System::Call "kernel32::CloseHandle(p r6)"
        ${Else}
            Sleep 100
        ${EndIf}
        IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 20
FunctionEnd

; The entry's version is set again once the restart has put the new file in
; place, by the system's RunOnce list (64-bit Windows reads the 64-bit one;
; the entry itself is in the 32-bit view, which the 32-bit reg.exe writes).
Function setVersionAfterRestart
    ${If} ${RunningX64}
        StrCpy $0 "$WINDIR\SysWOW64\reg.exe"
        SetRegView 64
    ${Else}
        StrCpy $0 "$SYSDIR\reg.exe"
    ${EndIf}
    WriteRegStr HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}" '"$0" add "HKLM\${UNINSTALL_KEY}" /v DisplayVersion /t REG_SZ /d "${VERSION}" /f'
    SetRegView lastused
FunctionEnd

!macro forgetVersionAfterRestart
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}"
    SetRegView lastused
!macroend

Section "Lumetra" secSaver
    SectionIn RO
    Call closeRunningSavers
    ; What the entry says is installed, before this install.
    ReadRegStr $7 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ; The new file goes beside the old one and takes its name. A file still in
    ; use cannot be deleted: the rename then waits for the next restart, which
    ; the finish page offers.
    SetOverwrite on
    File "/oname=$SaverPath.new" "${SCR}"
    Delete "$SaverPath"
    Rename /REBOOTOK "$SaverPath.new" "$SaverPath"
    StrCpy $8 "${VERSION}"
    !insertmacro forgetVersionAfterRestart
    ${If} ${RebootFlag}
        DetailPrint "Lumetra.scr is in use; the new one takes its place when Windows restarts."
        ; Until then the entry names the version still in place.
        ${If} $7 != ""
            StrCpy $8 $7
            Call setVersionAfterRestart
        ${EndIf}
    ${EndIf}

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The licence goes with the program it covers.
    File "/oname=$INSTDIR\LICENSE.txt" "${LICENSE_FILE}"

    ; One entry however often it is installed: the same key, written anew.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumetra"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$8"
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
    ${If} ${RebootFlag}
        SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
    ${EndIf}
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
    ; An install that waited for a restart left the entry's new version there.
    !insertmacro forgetVersionAfterRestart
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
