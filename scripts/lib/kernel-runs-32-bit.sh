# Sourced by scripts/bootstrap and scripts/test: kernel_runs_32_bit succeeds
# when this kernel runs 32-bit x86 programs, which Wine needs for x86 Windows
# programs. A tiny 32-bit program that only exits with 42 tells; kernels built
# without IA-32 emulation, or booted with it off, answer "Exec format error".
# KORVEL_KERNEL_RUNS_32_BIT=0 answers no without asking (to try the build-only
# path of the x86 stage on a kernel that runs them).
kernel_runs_32_bit() {
  [[ ${KORVEL_KERNEL_RUNS_32_BIT:-} != 0 ]] || return 1
  local probe status=0
  probe=$(mktemp "${TMPDIR:-/tmp}/kernel-runs-32-bit.XXXXXX") || return 1
  # ELF header, one loadable segment at 0x08048000, and the code at 0x54:
  # xor ebx,ebx; mov bl,42; xor eax,eax; inc eax (exit); int 0x80.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'\
'\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'\
'\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'\
'\x00\x00\x00\x00'\
'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'\
'\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'\
'\x31\xdb\xb3\x2a\x31\xc0\x40\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || status=$?
  rm -f "$probe"
  ((status == 42))
}
