#!/usr/bin/env bash
# The man page reads without a warning and names every command and option of
# korvelctl's help; the bash completion offers each command's options as its
# help lists them, and the values of --parts, --edition and --device; cmake
# --install and the .deb hold the program, the page, the completion and the
# schemas.
# usage: man-completion-install-test.sh <korvelctl> <man page> <completion> <build folder>
set -uo pipefail
korvelctl=$(realpath "$1") page=$(realpath "$2") completion=$(realpath "$3") build=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fail() {
  echo "FAIL $*"
  faults=$((faults + 1))
}

# The man page.
warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff warns: $warnings"
text=$(MANPAGER=cat MANWIDTH=100 man -l "$page" 2>&1) || fail "man -l $page: $text"
commands=$("$korvelctl" help | sed -n 's/^  korvelctl \([a-z-]*\) .*/\1/p' | sort -u | grep -v '^help$')
[[ $(wc -l <<<"$commands") -ge 14 ]] || fail "korvelctl help lists only: $commands"
for command in $commands; do
  grep -qE "^ {7}$command( |$)" <<<"$text" || fail "the man page has no entry for $command"
  options=$("$korvelctl" "$command" --help | sed -n 's/^options: //p')
  for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "the man page does not name $option of $command"
  done
done
for section in "EXIT STATUS" "JSON REPORTS" EXAMPLES; do
  grep -q "^$section" <<<"$text" || fail "the man page has no $section"
done

# The completion, as bash runs it.
complete_line() {
  bash -c 'source "$1"; COMP_LINE=$2; COMP_POINT=${#2}; _korvelctl; ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" "$1" | sort | tr '\n' ' '
}
expect() {
  local got
  got=$(complete_line "$1")
  [[ $got == "$2" ]] || fail "completion of [$1]: [$got], not [$2]"
}
for command in $commands; do
  options=$("$korvelctl" "$command" --help | sed -n 's/^options: //p')
  want=$(printf '%s\n' $options -- | sort | tr '\n' ' ')
  expect "korvelctl $command -" "$want"
done
cd "$work" && touch till.qkbd till.json
expect "korvelctl ap" "apply "
expect "korvelctl help exp" "export export-firmware "
expect "korvelctl apply till.qkbd --parts " "keyboard keylock msr "
expect "korvelctl apply till.qkbd --parts keyboard,m" "keyboard,msr "
expect "korvelctl info --parts msr,keylock," "msr,keylock,keyboard "
expect "korvelctl write till.qkbd --edition " "DUV ORL default "
expect "korvelctl apply till.qkbd --device " "qempman sim: "
expect "korvelctl apply till.qkbd --device sim:ti" "till.json till.qkbd "
expect "korvelctl show ti" "till.json till.qkbd "
expect "korvelctl legends till.qkbd --format " "pdf svg "
expect "korvelctl show -- -" ""
cd - >/dev/null

# cmake --install and the package.
cmake --install "$build" --prefix "$work/prefix" --component korvelctl >/dev/null || fail "cmake --install"
for file in bin/korvelctl share/man/man1/korvelctl.1 share/bash-completion/completions/korvelctl \
  share/korvel/ApplyReport.schema.json share/korvel/InfoReport.schema.json; do
  [[ -f $work/prefix/$file ]] || fail "cmake --install did not put $file in place"
done
"$work/prefix/bin/korvelctl" --version | grep -q "^korvelctl " || fail "the installed korvelctl has no --version"
version=$("$korvelctl" --version | sed -n '1s/^korvelctl //p')
if command -v dpkg-deb >/dev/null; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null 2>&1) || fail "cpack"
  deb="$work/package/korvelctl_${version}_$(dpkg --print-architecture).deb"
  if [[ -f $deb ]]; then
    contents=$(dpkg-deb -c "$deb")
    for file in usr/bin/korvelctl usr/share/man/man1/korvelctl.1 usr/share/bash-completion/completions/korvelctl \
      usr/share/korvel/ApplyReport.schema.json usr/share/korvel/InfoReport.schema.json; do
      grep -q " \./$file$" <<<"$contents" || fail "the package lacks $file"
    done
  else
    fail "cpack made no $deb: $(ls "$work/package")"
  fi
fi

echo "$faults faults"
((faults == 0))
