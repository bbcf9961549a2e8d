# Sourced by the tests of the Ansible collection korvel.keyboard: builds its
# tarball from the source folder and installs it into a temporary collections
# path, as an estate installs it, and points Ansible there (not at the source).
#
#   source scripts/lib/ansible-collection.sh
#   korvel_collection_install <work-folder>

korvel_collection_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/deploy/ansible/collections/ansible_collections/korvel/keyboard

korvel_collection_install() {  # $1: an empty folder of the test's own
  local work=$1
  ansible-galaxy collection build "$korvel_collection_source" --output-path "$work" >"$work/galaxy-build.log" 2>&1 ||
    { cat "$work/galaxy-build.log" >&2; return 1; }
  ansible-galaxy collection install "$work"/korvel-keyboard-*.tar.gz -p "$work/collections" >"$work/galaxy-install.log" 2>&1 ||
    { cat "$work/galaxy-install.log" >&2; return 1; }
  export ANSIBLE_CONFIG=$korvel_collection_source/../../../../ansible.cfg
  export ANSIBLE_COLLECTIONS_PATH=$work/collections ANSIBLE_COLLECTIONS_SCAN_SYS_PATH=false
  export ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_REMOTE_TEMP=$work/ansible-remote
  export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_HOST_KEY_CHECKING=0
}
