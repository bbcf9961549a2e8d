#!/usr/bin/python
# The documentation of the action plugins/action/korvelctl.py, which does the
# work on the controller; Ansible finds a module's documentation here.
from __future__ import annotations

DOCUMENTATION = r"""
---
module: korvelctl
short_description: Makes a POS keyboard hold a configuration with korvelctl apply, or reads its inventory
version_added: "1.0.1"
description:
  - Runs C(korvelctl apply) (or C(korvelctl info)) on the terminal with C(--json) and makes the task's result
    from korvelctl's report, never from its text.
  - C(changed) and C(failed) are korvelctl's own; C(--diff) shows the keys that differ.
  - In check mode C(apply --check) compares and writes nothing. With I(src) the file compared is a copy of I(src)
    in Ansible's temporary folder on the terminal, removed afterwards, so that I(file) is not touched.
  - Linux terminals run korvelctl through the connection's shell, each argument quoted, under C(timeout) of coreutils.
    Windows terminals run it through C(ansible.windows.win_command) with an argv.
  - The names of the task's C(environment) must be plain variable names (letters, digits and C(_), not starting
    with a digit); any other name fails the task before anything runs.
  - This is an action plugin; the module file only documents it.
author:
  - Korvel suite developers
options:
  korvelctl:
    description: The korvelctl program on the terminal.
    type: str
    required: true
  command:
    description: What to run.
    type: str
    choices: [apply, info]
    default: apply
  file:
    description: The configuration on the terminal (binary C(.qkbd) or its C(.json) text). Required for C(apply).
    type: str
  src:
    description:
      - The same configuration on the controller, looked up as C(copy) looks up its C(src).
      - Used only in check mode, where I(file) may be missing or older on the terminal.
    type: str
  device:
    description: korvelctl's device, C(qempman) for the maker's library on Windows or C(sim:<state-file>).
    type: str
    required: true
  parts:
    description: The parts to make the keyboard hold, as for C(--parts); empty for all the file's model has.
    type: str
    default: ""
  windows:
    description: The terminal is a Windows one (C(win_command) instead of the shell).
    type: bool
    default: false
  retries:
    description:
      - Further runs after a failed one; a lost packet fails a transfer, and the next apply repairs what it left.
      - A file or model refusal is not tried again.
    type: int
    default: 0
  timeout:
    description:
      - Seconds that all the task's runs of korvelctl may take together; then korvelctl is stopped and the task fails.
      - On Windows the controller stops waiting (C(win_command) has no limit of its own).
    type: int
    default: 300
notes:
  - Reports larger than 8 MiB are not read; the task fails. On Linux only the first bytes cross the connection
    (korvelctl's outputs go to a folder of C(mktemp -d) on the terminal, removed afterwards); on Windows the output
    crosses it whole and is refused on the controller.
  - Supports check mode and diff mode.
"""

EXAMPLES = r"""
- name: Make the keyboard hold the configuration
  korvel.keyboard.korvelctl:
    korvelctl: /usr/bin/korvelctl
    file: /var/lib/korvel/till.json
    src: till.json
    device: sim:/var/lib/korvel/keyboard.bin
    retries: 2
  environment:
    QEMPMAN_LATENCY_MS: "1"

- name: Read the keyboard's inventory on a Windows terminal
  korvel.keyboard.korvelctl:
    korvelctl: C:\Program Files\Korvel\korvelctl.exe
    command: info
    device: qempman
    windows: true
  register: keyboard_info
"""

RETURN = r"""
korvel:
  description: korvelctl's JSON report of the last run (see config/ApplyReport.schema.json for C(apply)).
  returned: when korvelctl gave a report
  type: dict
  sample: {"changed": true, "failed": false, "verified": true, "firmware": "V2.06 112K", "partsWritten": ["keyboard"],
           "differences": ["layer 1, row 2, column 1: \"t\" -> \"u\""]}
attempts:
  description: How many times korvelctl ran (1 and the retries it needed).
  returned: when korvelctl ran
  type: int
  sample: 1
rc:
  description: korvelctl's exit code.
  returned: when korvelctl ran
  type: int
  sample: 0
msg:
  description: Why the task failed, with korvelctl's step and message.
  returned: on failure
  type: str
  sample: "korvelctl apply failed at its read step: Device not found."
"""
