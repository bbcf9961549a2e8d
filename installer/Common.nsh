; What the setup (Korvel.nsi) and the uninstaller (Uninstall.nsi) share: the
; names, the files of the suite, the exit codes, the log, the reading of the
; command line and the closing of programs that hold our files.
;
; Both are built as NSIS installers. An NSIS uninstaller copies itself to
; %TEMP% and returns at once, so a deployment tool could not wait for it nor
; see its exit code; Uninstall.exe waits for the remover and returns its code.

!define PRODUCT "Korvel"
!define PUBLISHER "Korvel suite developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"
!define SIMULATOR_DIR "Simulator"
!define SIMULATOR_SHORTCUT "${PRODUCT} (simulated keyboard)"
; What the version resource of our QEMPMan.dll says (qempman/win32/QEMPMan.rc).
!define SIMULATOR_PRODUCT "Korvel simulated keyboard"
!define SIMULATOR_COMPANY "${PUBLISHER}"
; The uninstall entry's value that remembers whether the simulator is installed.
!define SIMULATOR_VALUE "KorvelSimulator"
; Kelvane's files for developers: its C header and import libraries.
!define DEVELOPER_DIR "Developer"
; The uninstall entry's value that remembers whether they are installed.
!define DEVELOPER_VALUE "KorvelDeveloperFiles"
; The remover of the suite, which Uninstall.exe runs and waits for.
!define REMOVER "Korvel-Remove.exe"

; Exit codes, besides NSIS's own 1 (cancelled by the user) and 2 (aborted).
; README.md lists them all.
!define EXIT_BAD_SWITCH 10
!define EXIT_BAD_FOLDER 11
!define EXIT_DOWNGRADE 12
!define EXIT_FILE_IN_USE 13
!define EXIT_WRITE_FAILED 14

; How long the files may stay in use after the programs that held them were
; asked to end, in steps of 250 ms.
!define IN_USE_WAIT_STEPS 20

!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh

SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin
!if ${ARCH} == x64
  Target amd64-unicode
!else
  Target x86-unicode
!endif

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Var LogFile        ; where the log goes: /LOG=<file>, else under %ProgramData%
Var Target         ; the folder whose suite files RemoveFile removes
Var BadSwitch      ; the first argument not understood, empty when all were
Var FolderSwitch   ; the folder of /D=, empty when none was given
Var RmSession      ; the Restart Manager session of the files in use, -1 when none

; The files the setup writes, and nothing else: the uninstaller removes exactly
; these, so the user's configuration files and the simulated keyboard's state
; (under the user's application data) stay.
!macro SuiteFiles action
  !insertmacro ${action} "" "Korvel.exe"
  !insertmacro ${action} "" "QEMPCN.exe"
  !insertmacro ${action} "" "Kelvane.dll"
  !insertmacro ${action} "" "korvelctl.exe"
  !insertmacro ${action} "" "korvelctl.txt"
!macroend
; The simulated keyboard: Korvel and korvelctl beside our QEMPMan.dll, which
; they find first in their own folder; no program outside it finds that one.
!macro SimulatorPrograms action
  !insertmacro ${action} "\${SIMULATOR_DIR}" "Korvel.exe"
  !insertmacro ${action} "\${SIMULATOR_DIR}" "korvelctl.exe"
!macroend
; The files for developers, for programs that call Kelvane.dll.
!macro DeveloperFiles action
  !insertmacro ${action} "\${DEVELOPER_DIR}\include" "Kelvane.h"
  !insertmacro ${action} "\${DEVELOPER_DIR}\lib" "Kelvane.lib"
  !insertmacro ${action} "\${DEVELOPER_DIR}\lib" "libKelvane.dll.a"
!macroend
!macro RemoveFile folder name
  Delete "$Target${folder}\${name}"
!macroend
!macro RegisterInUse folder name
  Push "$Target${folder}\${name}"
  Call RegisterInUse
!macroend

; ---- The log -----------------------------------------------------------------

; Appends a line to the log and the details view.
!macro Log text
  Push "${text}"
  Call WriteLog
!macroend
!define Log "!insertmacro Log"
Function WriteLog
  Exch $0
  Push $1
  DetailPrint "$0"
  ${If} $LogFile != ""
    ClearErrors
    FileOpen $1 "$LogFile" a
    ${IfNot} ${Errors}
      FileSeek $1 0 END
      FileWriteUTF16LE $1 "$0$\r$\n"
      FileClose $1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Logs the message, shows it when someone watches, and ends with the code.
!macro Fail code text
  ${Log} "error: ${text} (exit ${code})"
  MessageBox MB_ICONSTOP "${text}" /SD IDOK
  SetErrorLevel ${code}
  Quit
!macroend
!define Fail "!insertmacro Fail"

; Opens the log: the file of /LOG= (already in $LogFile), else
; %ProgramData%\Korvel\Setup.log. A /LOG= file that cannot be written fails.
Function OpenLog
  ${If} $LogFile == ""
    CreateDirectory "$APPDATA\${PRODUCT}"
    StrCpy $LogFile "$APPDATA\${PRODUCT}\Setup.log"
  ${EndIf}
  ClearErrors
  FileOpen $0 "$LogFile" a
  ${If} ${Errors}
    StrCpy $0 $LogFile
    StrCpy $LogFile ""
    ${Fail} ${EXIT_BAD_SWITCH} "The log file $0 cannot be written."
  ${EndIf}
  FileSeek $0 0 END $1
  ${If} $1 == 0
    FileWriteWord $0 0xFEFF ; UTF-16 LE, so that any path is written as it is
  ${EndIf}
  FileClose $0
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  System::Call 'kernel32::GetCommandLineW() w .r7'
  ${Log} "$2-$1-$0 $4:$5:$6 $EXEFILE ${VERSION} (${ARCH}): $7"
FunctionEnd

; ---- The command line --------------------------------------------------------

; Splits the process's own command line (NSIS drops a /D= it cannot use, and
; any /D= but the last) into arguments, as Windows programs do: a quoted part
; may hold spaces, so "/D=C:\Program Files\X" (PowerShell, Ansible) is one
; argument. An unquoted /D= takes the rest of the line, as NSIS reads it.
; Each argument goes to the function whose name is on the stack; $BadSwitch
; and $FolderSwitch hold what it found.
Function ReadArguments
  Exch $R9 ; the function that takes one argument in $R0
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  System::Call 'kernel32::GetCommandLineW() w .R1'
  StrLen $R2 $R1
  StrCpy $R3 0
  ; The program's own path, quoted or not.
  StrCpy $R4 $R1 1 0
  ${If} $R4 == '"'
    IntOp $R3 $R3 + 1
    ${DoWhile} $R3 < $R2
      StrCpy $R4 $R1 1 $R3
      IntOp $R3 $R3 + 1
      ${IfThen} $R4 == '"' ${|} ${Break} ${|}
    ${Loop}
  ${Else}
    ${DoWhile} $R3 < $R2
      StrCpy $R4 $R1 1 $R3
      ${IfThen} $R4 == ' ' ${|} ${Break} ${|}
      IntOp $R3 $R3 + 1
    ${Loop}
  ${EndIf}
  ${DoWhile} $R3 < $R2
    StrCpy $R4 $R1 1 $R3
    ${If} $R4 == ' '
    ${OrIf} $R4 == '$\t'
      IntOp $R3 $R3 + 1
      ${Continue}
    ${EndIf}
    ; One argument: up to a space outside quotes, the quotes left out.
    StrCpy $R0 ""
    StrCpy $R5 0 ; inside quotes
    StrCpy $R4 $R1 3 $R3
    ${If} $R4 S== "/D="
      StrCpy $R0 $R1 "" $R3
      StrCpy $R3 $R2
    ${Else}
      ${DoWhile} $R3 < $R2
        StrCpy $R4 $R1 1 $R3
        ${If} $R4 == '"'
          IntOp $R5 1 - $R5
        ${ElseIf} $R4 == ' '
        ${AndIf} $R5 == 0
          ${Break}
        ${Else}
          StrCpy $R0 "$R0$R4"
        ${EndIf}
        IntOp $R3 $R3 + 1
      ${Loop}
    ${EndIf}
    StrCpy $R4 $R0 3
    ${If} $R4 S== "/D="
      StrCpy $FolderSwitch $R0 "" 3
      ${If} $FolderSwitch == ""
        StrCpy $BadSwitch $R0
      ${EndIf}
    ${ElseIf} $R0 S== "/S"
    ${OrIf} $R0 S== "/NCRC"
      ; NSIS's own
    ${Else}
      StrCpy $R4 $R0 5
      ${If} $R4 S== "/LOG="
        StrCpy $LogFile $R0 "" 5
        ${If} $LogFile == ""
          StrCpy $BadSwitch $R0
        ${EndIf}
      ${Else}
        Push $R0
        Call $R9
        Pop $R4
        ${If} $R4 != 1
        ${AndIf} $BadSwitch == ""
          StrCpy $BadSwitch $R0
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Loop}
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
  Pop $R9
FunctionEnd

; ---- Files in use ------------------------------------------------------------

; Starts the Restart Manager session of the files to replace or remove.
Function StartInUseSession
  System::Call '*(&w65) p .r1'
  System::Call 'rstrtmgr::RmStartSession(*i .r0, i 0, p r1) i .r2'
  System::Free $1
  ${If} $2 == 0
    StrCpy $RmSession $0
  ${Else}
    StrCpy $RmSession -1
    ${Log} "The Restart Manager did not start (error $2); programs holding our files are not closed."
  ${EndIf}
FunctionEnd

; Adds the file on the stack to the session, when it exists.
Function RegisterInUse
  Exch $0
  Push $1
  Push $2
  ${If} $RmSession != -1
  ${AndIf} ${FileExists} "$0"
    System::Call '*(w r0) p .r1'
    System::Call 'rstrtmgr::RmRegisterResources(i $RmSession, i 1, p r1, i 0, p 0, i 0, p 0) i .r2'
    System::Free $1
    ${If} $2 != 0
      ${Log} "The Restart Manager did not take $0 (error $2)."
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Asks every program, in every logon session, that holds a registered file to
; end (a window message would not reach another session's desktop; the setup
; may run as SYSTEM in session 0). They restart after the copy when they
; registered for it.
Function CloseProgramsInUse
  ${If} $RmSession != -1
    ; RmForceShutdown: a program that does not answer is ended, as nobody
    ; is there to answer for it.
    System::Call 'rstrtmgr::RmShutdown(i $RmSession, i 1, p 0) i .r0'
    ${If} $0 != 0
      ${Log} "The Restart Manager could not close every program holding our files (error $0)."
    ${EndIf}
  ${EndIf}
FunctionEnd

Function EndInUseSession
  ${If} $RmSession != -1
    System::Call 'rstrtmgr::RmRestart(i $RmSession, i 0, p 0)'
    System::Call 'rstrtmgr::RmEndSession(i $RmSession)'
    StrCpy $RmSession -1
  ${EndIf}
FunctionEnd

; Leaves 1 on the stack when the file on the stack can be replaced now (it is
; missing, or it opens for writing with no one sharing it), else 0.
Function IsReplaceable
  Exch $0
  Push $1
  ${If} ${FileExists} "$0"
    ; GENERIC_WRITE, no sharing, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w r0, i 0x40000000, i 0, p 0, i 3, i 0, p 0) p .r1'
    ${If} $1 P= -1
      StrCpy $0 0
    ${Else}
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $0 1
    ${EndIf}
  ${Else}
    StrCpy $0 1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; Waits, with a bound, until the file on the stack can be replaced; fails the
; run, with the file's name in the log and nothing changed, when it cannot.
Function WaitUntilReplaceable
  Exch $0
  Push $1
  Push $2
  StrCpy $2 0
  ${Do}
    Push $0
    Call IsReplaceable
    Pop $1
    ${IfThen} $1 == 1 ${|} ${Break} ${|}
    ${If} $2 >= ${IN_USE_WAIT_STEPS}
      Call EndInUseSession
      ${Fail} ${EXIT_FILE_IN_USE} "$0 is in use and cannot be replaced or removed; nothing was changed. Close the program that holds it and run $EXEFILE again."
    ${EndIf}
    Sleep 250
    IntOp $2 $2 + 1
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macro WaitUntilReplaceable folder name
  Push "$Target${folder}\${name}"
  Call WaitUntilReplaceable
!macroend

; Closes what holds the suite's files in $Target and waits until each can be
; replaced or removed, the further files named (up to two) too.
!macro FreeSuiteFiles further further2
  !insertmacro SuiteFiles RegisterInUse
  !insertmacro SimulatorPrograms RegisterInUse
  !insertmacro RegisterInUse "\${SIMULATOR_DIR}" "QEMPMan.dll"
  Call CloseProgramsInUse
  !insertmacro SuiteFiles WaitUntilReplaceable
  !insertmacro SimulatorPrograms WaitUntilReplaceable
  !insertmacro WaitUntilReplaceable "\${SIMULATOR_DIR}" "QEMPMan.dll"
  !if "${further}" != ""
    !insertmacro WaitUntilReplaceable "" "${further}"
  !endif
  !if "${further2}" != ""
    !insertmacro WaitUntilReplaceable "" "${further2}"
  !endif
!macroend

; ---- Our simulator -----------------------------------------------------------

; Leaves 1 on the stack when the file whose path is on the stack is our
; simulated keyboard, else 0. Ours by its version resource (product and
; company); the setups before it had one shipped a simulator without any,
; known by the call only it has, QEMPMan_Sim_LastError. For that look the
; library is only mapped, never run. Anything else is not ours.
Function IsOurSimulator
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

; Deletes the QEMPMan.dll of `folder` when it is ours; any other stays as it is.
!macro RemoveOurSimulator folder
  ${If} ${FileExists} "${folder}\QEMPMan.dll"
    Push "${folder}\QEMPMan.dll"
    Call IsOurSimulator
    Pop $0
    ${If} $0 == 1
      Delete "${folder}\QEMPMan.dll"
    ${Else}
      ${Log} "Kept ${folder}\QEMPMan.dll: it is not Korvel's simulated keyboard."
    ${EndIf}
  ${EndIf}
!macroend

; Removes the simulated keyboard from $Target: its programs, our QEMPMan.dll,
; its shortcut and its folder when empty.
!macro RemoveSimulator
  !insertmacro SimulatorPrograms RemoveFile
  !insertmacro RemoveOurSimulator "$Target\${SIMULATOR_DIR}"
  RMDir "$Target\${SIMULATOR_DIR}"
  Delete "$SMPROGRAMS\${PRODUCT}\${SIMULATOR_SHORTCUT}.lnk"
!macroend

; Removes the files for developers from $Target, and their folders when empty.
!macro RemoveDeveloperFiles
  !insertmacro DeveloperFiles RemoveFile
  RMDir "$Target\${DEVELOPER_DIR}\include"
  RMDir "$Target\${DEVELOPER_DIR}\lib"
  RMDir "$Target\${DEVELOPER_DIR}"
!macroend
