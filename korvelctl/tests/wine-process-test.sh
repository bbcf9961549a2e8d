# What the tests of korvelctl.exe as a process under Wine share; sourced
# with the bin folder as $1. Sets bin, scripts, WINEPREFIX and a scratch
# folder $work (removed at the end), and gives fail, pass and windows_path.
bin=$(realpath "$1")
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
export WINEPREFIX=${WINEPREFIX:-$(dirname "$bin")/wineprefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
