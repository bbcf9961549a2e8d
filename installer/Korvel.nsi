; Setup program of the Korvel suite for one architecture.
; makensis -DVERSION=1.0.1.0 -DARCH=x64|x86 -DSTAGE=<folder with the programs, Uninstall.exe and Korvel-Remove.exe> -DOUTFILE=<setup.exe> Korvel.nsi
; Silent use: Setup.exe /S [/SIMULATOR | /NOSIMULATOR] [/DEVELOPER | /NODEVELOPER] [/ALLOWDOWNGRADE]
;   [/LOG=<file>] [/D=C:\target]
; and  Uninstall.exe /S [/LOG=<file>]. README.md lists the exit codes.
;
; QEMPMan.dll, the device library, is the keyboard maker's: Korvel finds it by
; the system's search order. The setup never puts a QEMPMan.dll into the
; program folder and never replaces or deletes one that is not ours. Our
; simulated keyboard is an optional part in a folder of its own.

!ifndef VERSION | ARCH | STAGE | OUTFILE
  !error "VERSION, ARCH, STAGE and OUTFILE must be defined"
!endif

!include "Common.nsh"
!include Sections.nsh


Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION} (${ARCH})"
ShowInstDetails show
VIAddVersionKey "FileDescription" "${PRODUCT} setup (${ARCH})"

!if ${ARCH} == x64
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
  InstallDir "$PROGRAMFILES32\${PRODUCT}"
!endif
; An upgrade goes where the suite is, wherever the first install put it.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

; The parts' names fit the components list; what they are for stands above it.
; The box holds three lines: the first sentence is short so that both fit.
ComponentText "Check the components you want to install. The simulated keyboard is for training and trying the tool without a device; the files for developers are Kelvane's C header and import libraries." "" "Select components to install:"
Page components
Page directory
Page instfiles

Var Installed         ; the folder of the installed suite, empty when none
Var SimulatorSwitch   ; 1 for /SIMULATOR, 0 for /NOSIMULATOR, empty for neither
Var DeveloperSwitch   ; 1 for /DEVELOPER, 0 for /NODEVELOPER, empty for neither
Var AllowDowngrade    ; 1 for /ALLOWDOWNGRADE

!macro InstallFile folder name
  ClearErrors
  File "${STAGE}\${name}"
  ${If} ${Errors}
    ${Fail} ${EXIT_WRITE_FAILED} "$OUTDIR\${name} could not be written; the install is incomplete and its uninstall entry still names the version before."
  ${EndIf}
!macroend
!macro InstallFileInFolder folder name
  SetOutPath "$INSTDIR${folder}"
  !insertmacro InstallFile "${folder}" "${name}"
!macroend

; The uninstall entry's value of an optional part: 1 when it is installed.
!macro RememberPart section value
  ${If} ${SectionIsSelected} ${section}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${value}" 1
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${value}" 0
  ${EndIf}
!macroend

Section "Korvel" SecMain
  SectionIn RO
  ClearErrors
  CreateDirectory "$INSTDIR"
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ${Fail} ${EXIT_BAD_FOLDER} "The folder $INSTDIR cannot be made."
  ${EndIf}

  ; Nothing is copied before every file to replace (here and where the suite
  ; was, when it moves) can be: the programs of the version before stay whole.
  Call StartInUseSession
  StrCpy $Target $INSTDIR
  !insertmacro FreeSuiteFiles "Uninstall.exe" "${REMOVER}"
  ${If} $Installed != ""
  ${AndIf} $Installed != $INSTDIR
    StrCpy $Target $Installed
    !insertmacro FreeSuiteFiles "Uninstall.exe" "${REMOVER}"
  ${EndIf}

  ; Setups before this one put the simulated keyboard into the program folder,
  ; where Korvel would find it before the maker's library.
  !insertmacro RemoveOurSimulator "$INSTDIR"
  SetOutPath "$INSTDIR"
  !insertmacro SuiteFiles InstallFile
  !insertmacro InstallFile "" "Uninstall.exe"
  !insertmacro InstallFile "" "${REMOVER}"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Korvel.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"
SectionEnd

Section /o "Simulated keyboard" SecSimulator
  SetOutPath "$INSTDIR\${SIMULATOR_DIR}"
  !insertmacro SimulatorPrograms InstallFile
  !insertmacro InstallFile "\${SIMULATOR_DIR}" "QEMPMan.dll"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SIMULATOR_SHORTCUT}.lnk" "$INSTDIR\${SIMULATOR_DIR}\Korvel.exe"
SectionEnd

Section /o "Files for developers" SecDeveloper
  !insertmacro DeveloperFiles InstallFileInFolder
SectionEnd

; Last, so that the size counts every part installed, and the entry names the
; new version only when every file is in place.
Section "-Registration"
  SetOutPath "$INSTDIR"
  StrCpy $Target $INSTDIR
  ${IfNot} ${SectionIsSelected} ${SecSimulator}
    !insertmacro RemoveSimulator
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecDeveloper}
    !insertmacro RemoveDeveloperFiles
  ${EndIf}
  ; A move leaves no copy behind whose uninstaller would take the entry.
  ${If} $Installed != ""
  ${AndIf} $Installed != $INSTDIR
    StrCpy $Target $Installed
    !insertmacro SuiteFiles RemoveFile
    !insertmacro RemoveSimulator
    !insertmacro RemoveDeveloperFiles
    Delete "$Installed\Uninstall.exe"
    Delete "$Installed\${REMOVER}"
    RMDir "$Installed"
    ${Log} "Moved the suite from $Installed to $INSTDIR."
  ${EndIf}
  Call EndInUseSession

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (${ARCH})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Korvel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro RememberPart ${SecSimulator} "${SIMULATOR_VALUE}"
  !insertmacro RememberPart ${SecDeveloper} "${DEVELOPER_VALUE}"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ${Log} "Installed ${PRODUCT} ${VERSION} (${ARCH}) in $INSTDIR."
SectionEnd

; The setup's own switches; leaves 1 on the stack for one it knows.
Function TakeSetupSwitch
  Exch $0
  ${If} $0 S== "/SIMULATOR"
    StrCpy $SimulatorSwitch 1
  ${ElseIf} $0 S== "/NOSIMULATOR"
    StrCpy $SimulatorSwitch 0
  ${ElseIf} $0 S== "/DEVELOPER"
    StrCpy $DeveloperSwitch 1
  ${ElseIf} $0 S== "/NODEVELOPER"
    StrCpy $DeveloperSwitch 0
  ${ElseIf} $0 S== "/ALLOWDOWNGRADE"
    StrCpy $AllowDowngrade 1
  ${Else}
    StrCpy $0 0
    Exch $0
    Return
  ${EndIf}
  StrCpy $0 1
  Exch $0
FunctionEnd

; Fails the run unless the folder of /D= is a full path on a drive that is
; there: the setup never installs elsewhere than asked. A folder that cannot
; be made fails the install later, with the same exit code.
Function CheckFolderSwitch
  StrCpy $0 $FolderSwitch 1 1
  StrCpy $1 $FolderSwitch 1 2
  StrCpy $2 $FolderSwitch 3
  ${If} $0 != ":"
  ${OrIf} $1 != "\"
    ${Fail} ${EXIT_BAD_FOLDER} "/D=$FolderSwitch is not a full path with a drive letter, such as /D=C:\POS\Korvel."
  ${EndIf}
  ; DRIVE_UNKNOWN and DRIVE_NO_ROOT_DIR: no such drive
  System::Call 'kernel32::GetDriveTypeW(w r2) i .r3'
  ${If} $3 <= 1
    ${Fail} ${EXIT_BAD_FOLDER} "/D=$FolderSwitch names the drive $2, which is not there."
  ${EndIf}
  StrCpy $INSTDIR $FolderSwitch
FunctionEnd

; The setup itself is built for the architecture it installs, so the x64 one
; runs only on a 64-bit Windows and writes to the 64-bit registry and folders.
Function .onInit
  SetShellVarContext all
  StrCpy $RmSession -1
  GetFunctionAddress $0 TakeSetupSwitch
  Push $0
  Call ReadArguments
  Call OpenLog
  ${If} $BadSwitch != ""
    ${Fail} ${EXIT_BAD_SWITCH} "Unknown or incomplete argument $BadSwitch. The setup takes /S, /SIMULATOR, /NOSIMULATOR, /DEVELOPER, /NODEVELOPER, /ALLOWDOWNGRADE, /LOG=<file> and /D=<folder>."
  ${EndIf}
  ${If} $FolderSwitch != ""
    Call CheckFolderSwitch
  ${EndIf}

  ReadRegStr $Installed HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
    ${AndIf} $AllowDowngrade != 1
      ${Fail} ${EXIT_DOWNGRADE} "${PRODUCT} $0 is installed, which is newer than ${VERSION}; nothing was changed. /ALLOWDOWNGRADE installs ${VERSION} all the same."
    ${EndIf}
    ${Log} "Found ${PRODUCT} $0 in $Installed."
  ${EndIf}

  ; The simulator as asked, else as installed: by the entry's value, or, from
  ; setups before it, by its folder.
  ${If} $SimulatorSwitch == ""
    ClearErrors
    ReadRegDWORD $SimulatorSwitch HKLM "${UNINSTALL_KEY}" "${SIMULATOR_VALUE}"
    ${If} ${Errors}
      StrCpy $SimulatorSwitch 0
      ${If} $Installed != ""
      ${AndIf} ${FileExists} "$Installed\${SIMULATOR_DIR}\Korvel.exe"
        StrCpy $SimulatorSwitch 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $SimulatorSwitch == 1
    !insertmacro SelectSection ${SecSimulator}
  ${EndIf}
  ; The files for developers likewise (the setups before them had none).
  ${If} $DeveloperSwitch == ""
    ReadRegDWORD $DeveloperSwitch HKLM "${UNINSTALL_KEY}" "${DEVELOPER_VALUE}"
  ${EndIf}
  ${If} $DeveloperSwitch == 1
    !insertmacro SelectSection ${SecDeveloper}
  ${EndIf}
FunctionEnd

Function .onInstFailed
  Call EndInUseSession
FunctionEnd
