; Setup program of the Korvel suite for one architecture.
; makensis -DVERSION=1.0.1.0 -DARCH=x64|x86 -DSTAGE=<folder with the programs> -DOUTFILE=<setup.exe> Korvel.nsi
; Silent use: Setup.exe /S [/SIMULATOR] [/D=C:\target]  and  Uninstall.exe /S
;
; QEMPMan.dll, the device library, is the keyboard maker's: Korvel finds it by
; the system's search order. The setup never puts a QEMPMan.dll into the
; program folder and never replaces or deletes one that is not ours. Our
; simulated keyboard is an optional part in a folder of its own.

!ifndef VERSION | ARCH | STAGE | OUTFILE
  !error "VERSION, ARCH, STAGE and OUTFILE must be defined"
!endif

!define PRODUCT "Korvel"
!define PUBLISHER "Korvel suite developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"
!define SIMULATOR_DIR "Simulator"
!define SIMULATOR_SHORTCUT "${PRODUCT} (simulated keyboard)"
; What the version resource of our QEMPMan.dll says (qempman/win32/QEMPMan.rc).
!define SIMULATOR_PRODUCT "Korvel simulated keyboard"
!define SIMULATOR_COMPANY "${PUBLISHER}"

!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION} (${ARCH})"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup (${ARCH})"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!if ${ARCH} == x64
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
  Target x86-unicode
  InstallDir "$PROGRAMFILES32\${PRODUCT}"
!endif

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The files the setup writes, and nothing else: the uninstaller removes exactly
; these, so the user's configuration files and the simulated keyboard's state
; (under the user's application data) stay.
!macro SuiteFiles action
  !insertmacro ${action} "" "Korvel.exe"
  !insertmacro ${action} "" "QEMPCN.exe"
  !insertmacro ${action} "" "Kelvane.dll"
  !insertmacro ${action} "" "korvelctl.exe"
!macroend
; The simulated keyboard: Korvel and korvelctl beside our QEMPMan.dll, which
; they find first in their own folder; no program outside it finds that one.
!macro SimulatorPrograms action
  !insertmacro ${action} "\${SIMULATOR_DIR}" "Korvel.exe"
  !insertmacro ${action} "\${SIMULATOR_DIR}" "korvelctl.exe"
!macroend
!macro InstallFile folder name
  File "${STAGE}\${name}"
!macroend
!macro RemoveFile folder name
  Delete "$INSTDIR${folder}\${name}"
!macroend

; Leaves 1 on the stack when the file whose path is on the stack is our
; simulated keyboard, else 0. Ours by its version resource (product and
; company); the setups before it had one shipped a simulator without any,
; known by the call only it has, QEMPMan_Sim_LastError. For that look the
; library is only mapped, never run. Anything else is not ours.
!macro IsOurSimulatorFunction prefix
Function ${prefix}IsOurSimulator
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $5 0
  System::Call 'version::GetFileVersionInfoSizeW(w r0, *i 0) i .r1'
  ${If} $1 > 0
    System::Alloc $1
    Pop $2
    System::Call 'version::GetFileVersionInfoW(w r0, i 0, i r1, p r2) i .r3'
    ${If} $3 <> 0
      System::Call 'version::VerQueryValueW(p r2, w "\StringFileInfo\040904b0\ProductName", *p .r3, *i .r4) i .r1'
      ${If} $1 <> 0
        System::Call 'kernel32::lstrcpynW(w .r1, p r3, i ${NSIS_MAX_STRLEN})'
        System::Call 'version::VerQueryValueW(p r2, w "\StringFileInfo\040904b0\CompanyName", *p .r3, *i .r4) i .r4'
        ${If} $4 <> 0
          System::Call 'kernel32::lstrcpynW(w .r4, p r3, i ${NSIS_MAX_STRLEN})'
          ${If} $1 == "${SIMULATOR_PRODUCT}"
          ${AndIf} $4 == "${SIMULATOR_COMPANY}"
            StrCpy $5 1
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Free $2
  ${Else}
    ; DONT_RESOLVE_DLL_REFERENCES: mapped, its code not started.
    System::Call 'kernel32::LoadLibraryExW(w r0, p 0, i 1) p .r1'
    ${If} $1 P<> 0
      System::Call 'kernel32::GetProcAddress(p r1, m "QEMPMan_Sim_LastError") p .r2'
      ${If} $2 P<> 0
        StrCpy $5 1
      ${EndIf}
      System::Call 'kernel32::FreeLibrary(p r1)'
    ${EndIf}
  ${EndIf}
  StrCpy $0 $5
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro IsOurSimulatorFunction ""
!insertmacro IsOurSimulatorFunction "un."

; Deletes the QEMPMan.dll of `folder` when it is ours; any other stays as it is.
!macro RemoveOurSimulator prefix folder
  ${If} ${FileExists} "${folder}\QEMPMan.dll"
    Push "${folder}\QEMPMan.dll"
    Call ${prefix}IsOurSimulator
    Pop $0
    ${If} $0 == 1
      Delete "${folder}\QEMPMan.dll"
    ${Else}
      DetailPrint "Kept ${folder}\QEMPMan.dll: it is not Korvel's simulated keyboard."
    ${EndIf}
  ${EndIf}
!macroend

Section "Korvel" SecMain
  SectionIn RO
  ; Setups before this one put the simulated keyboard into the program folder,
  ; where Korvel would find it before the maker's library.
  !insertmacro RemoveOurSimulator "" "$INSTDIR"
  SetOutPath "$INSTDIR"
  !insertmacro SuiteFiles InstallFile

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Korvel.exe"
SectionEnd

Section /o "Simulated keyboard, for training and trying the tool without a device" SecSimulator
  SetOutPath "$INSTDIR\${SIMULATOR_DIR}"
  !insertmacro SimulatorPrograms InstallFile
  File "${STAGE}\QEMPMan.dll"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SIMULATOR_SHORTCUT}.lnk" "$INSTDIR\${SIMULATOR_DIR}\Korvel.exe"
SectionEnd

; Last, so that the size counts every part installed.
Section "-Registration"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (${ARCH})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Korvel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The setup itself is built for the architecture it installs, so the x64 one
; runs only on a 64-bit Windows and writes to the 64-bit registry and folders.
; /SIMULATOR selects the simulated keyboard for a silent install.
Function .onInit
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SIMULATOR" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSimulator}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro SuiteFiles RemoveFile
  !insertmacro SimulatorPrograms RemoveFile
  !insertmacro RemoveOurSimulator "un." "$INSTDIR\${SIMULATOR_DIR}"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only an empty folder goes: anything the user put there stays, a maker's
  ; QEMPMan.dll included.
  RMDir "$INSTDIR\${SIMULATOR_DIR}"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${SIMULATOR_SHORTCUT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
