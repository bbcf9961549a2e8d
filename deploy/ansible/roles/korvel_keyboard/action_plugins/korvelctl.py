# Runs korvelctl on the host (ansible.builtin.command on Linux,
# ansible.windows.win_command on Windows) and turns its JSON into the task's
# result: `changed` and `failed` from korvelctl's own report, Ansible's diff
# from its list of changes. Nothing of korvelctl's human text is read.
#
#   korvelctl:
#     korvelctl: /usr/local/bin/korvelctl   # or C:\Program Files\Korvel\korvelctl.exe
#     command: apply                         # or info
#     file: /var/lib/korvel/till.json        # apply: the configuration on the host
#     device: sim:/var/lib/korvel/kbd.bin    # or qempman
#     parts: keyboard,msr,keylock            # optional
#     windows: false
from __future__ import annotations

import json

from ansible.plugins.action import ActionBase


class ActionModule(ActionBase):
    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(("korvelctl", "command", "file", "device", "parts", "windows"))

    def run(self, tmp=None, task_vars=None):
        result = super().run(tmp, task_vars)
        args = self._task.args
        command = args.get("command", "apply")
        argv = [args["korvelctl"], command]
        if args.get("file"):
            argv.append(args["file"])
        argv += ["--device", args["device"], "--json"]
        if args.get("parts"):
            argv += ["--parts", args["parts"]]
        check = bool(self._task.check_mode)
        if command == "apply" and check:
            argv.append("--check")
        module = "ansible.windows.win_command" if args.get("windows") else "ansible.builtin.command"

        # apply --check and info change nothing, so they run in check mode too;
        # the command modules would skip themselves there.
        self._task.check_mode = False
        try:
            ran = self._execute_module(module_name=module, module_args={"argv": argv}, task_vars=task_vars)
        finally:
            self._task.check_mode = check

        try:
            report = json.loads(ran.get("stdout", ""))
        except ValueError:
            result.update(failed=True, changed=False, rc=ran.get("rc"),
                          msg="korvelctl gave no report: " + (ran.get("stderr") or ran.get("msg") or "").strip())
            return result
        result["korvel"] = report
        result["rc"] = ran.get("rc")
        result["failed"] = bool(report.get("failed"))
        if report.get("failed"):
            result["msg"] = "%s failed: %s" % (report.get("step"), report.get("message"))
        if command != "apply":
            result["changed"] = False
            return result
        result["changed"] = bool(report.get("changed"))
        changes = report.get("changes", [])
        if changes and self._task.diff:
            result["diff"] = {
                "before_header": "keyboard of %s" % args["device"],
                "after_header": args["file"],
                "before": "".join("%s: %s\n" % (c["place"], c["device"]) for c in changes),
                "after": "".join("%s: %s\n" % (c["place"], c["file"]) for c in changes),
            }
        return result
