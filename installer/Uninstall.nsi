; The remover of the Korvel suite, Korvel-Remove.exe in the program folder.
; makensis -DVERSION=1.0.1.0 -DARCH=x64|x86 -DOUTFILE=<Korvel-Remove.exe> Uninstall.nsi
; Uninstall.exe (win32/UninstallRunner.cpp) runs a copy of it from %TEMP%
; with /D=<program folder> and returns its exit code, which README.md lists:
; Uninstall.exe /S [/LOG=<file>] returns when the uninstall is done.
;
; It removes what the setup wrote and nothing else: the user's configuration
; files, the simulated keyboard's state and a maker's QEMPMan.dll stay.

!ifndef VERSION | ARCH | OUTFILE
  !error "VERSION, ARCH and OUTFILE must be defined"
!endif

!include "Common.nsh"


Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION}: uninstall"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION} (${ARCH})"
ShowInstDetails show
VIAddVersionKey "FileDescription" "${PRODUCT} uninstaller (${ARCH})"
InstallButtonText "Uninstall"

Page instfiles

Section "-Remove"
  StrCpy $Target $INSTDIR
  Call StartInUseSession
  !insertmacro FreeSuiteFiles "" ""
  Call EndInUseSession

  !insertmacro SuiteFiles RemoveFile
  !insertmacro RemoveSimulator
  !insertmacro RemoveDeveloperFiles
  Delete "$INSTDIR\${REMOVER}"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ; Uninstall.exe, which waits for this program, removes itself and the
  ; program folder when it is empty: anything the user put there stays, a
  ; maker's QEMPMan.dll included.

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Log} "Uninstalled ${PRODUCT} ${VERSION} (${ARCH}) from $INSTDIR."
SectionEnd

; Leaves 0 on the stack: the uninstaller has no switches of its own.
Function TakeNoSwitch
  Exch $0
  StrCpy $0 0
  Exch $0
FunctionEnd

Function .onInit
  SetShellVarContext all
  StrCpy $RmSession -1
  GetFunctionAddress $0 TakeNoSwitch
  Push $0
  Call ReadArguments
  Call OpenLog
  ${If} $BadSwitch != ""
    ${Fail} ${EXIT_BAD_SWITCH} "Unknown argument $BadSwitch. The uninstaller takes /S and /LOG=<file>."
  ${EndIf}
  ${If} $FolderSwitch == ""
    ${Fail} ${EXIT_BAD_SWITCH} "${REMOVER} is run by Uninstall.exe, not by itself."
  ${EndIf}
  StrCpy $INSTDIR $FolderSwitch
  MessageBox MB_YESNO|MB_ICONQUESTION "Remove ${PRODUCT} ${VERSION} from $INSTDIR?" /SD IDYES IDYES confirmed
  SetErrorLevel 1
  Quit
  confirmed:
FunctionEnd

Function .onInstFailed
  Call EndInUseSession
FunctionEnd
