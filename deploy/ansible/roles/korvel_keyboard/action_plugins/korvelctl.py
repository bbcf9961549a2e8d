# Runs korvelctl on the host and turns its JSON into the task's result:
# `changed` and `failed` from korvelctl's own report, Ansible's diff from its
# list of changes. Nothing of korvelctl's human text is read. On Linux the
# command goes straight through the connection's shell, each argument quoted,
# with the task's environment: a module (ansible.builtin.command) would cost
# a Python start on the terminal per run, which on a fleet is most of the
# time. Windows terminals run ansible.windows.win_command.
#
#   korvelctl:
#     korvelctl: /usr/local/bin/korvelctl   # or C:\Program Files\Korvel\korvelctl.exe
#     command: apply                         # or info
#     file: /var/lib/korvel/till.json        # apply: the configuration on the host
#     device: sim:/var/lib/korvel/kbd.bin    # or qempman
#     parts: keyboard,msr,keylock            # optional
#     windows: false
#     retries: 2                             # apply: further applies after a failed one
#
# The retries are run here rather than with Ansible's `until`: a terminal
# whose first apply wrote and then failed (a packet lost in the verify) and
# whose next apply found the keyboard already holding the file was changed by
# this run, and the result says so, with the differences that were written.
from __future__ import annotations

import json
import shlex

from ansible.plugins.action import ActionBase


class ActionModule(ActionBase):
    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(("korvelctl", "command", "file", "device", "parts", "windows", "retries"))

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
        try:
            retries = int(args.get("retries", 0)) if command == "apply" else 0
        except ValueError:
            result.update(failed=True, changed=False, msg="retries must be a whole number, not %r" % args["retries"])
            return result
        attempts = 0
        written = None  # the report of the last attempt that wrote, if any
        while True:
            attempts += 1
            if args.get("windows"):
                ran = self._run_windows(argv, check, task_vars)
            else:
                ran = self._run_posix(argv)
            try:
                report = json.loads(ran.get("stdout", ""))
            except ValueError:
                result.update(failed=True, changed=written is not None, rc=ran.get("rc"), attempts=attempts,
                              msg="korvelctl gave no report: " + (ran.get("stderr") or ran.get("msg") or "").strip())
                return result
            if report.get("partsWritten"):
                written = report
            # A file or model refusal comes again however often it is tried.
            if not report.get("failed") or report.get("step") in ("file", "model") or attempts > retries:
                break
        result["attempts"] = attempts
        if written is not None and not report.get("changes"):
            report["differences"] = written.get("differences", [])
            report["changes"] = written.get("changes", [])
        result["korvel"] = report
        result["rc"] = ran.get("rc")
        result["failed"] = bool(report.get("failed"))
        if report.get("failed"):
            result["msg"] = "%s failed: %s" % (report.get("step"), report.get("message"))
        if command != "apply":
            result["changed"] = False
            return result
        result["changed"] = bool(report.get("changed")) or written is not None
        changes = report.get("changes", [])
        if changes and self._task.diff:
            result["diff"] = {
                "before_header": "keyboard of %s" % args["device"],
                "after_header": args["file"],
                "before": "".join("%s: %s\n" % (c["place"], c["device"]) for c in changes),
                "after": "".join("%s: %s\n" % (c["place"], c["file"]) for c in changes),
            }
        return result

    def _run_posix(self, argv):
        environment = self._compute_environment_string()
        command = " ".join(shlex.quote(str(arg)) for arg in argv)
        return self._low_level_execute_command(("%s %s" % (environment, command)).strip(), sudoable=True)

    def _run_windows(self, argv, check, task_vars):
        # apply --check and info change nothing, so they run in check mode too;
        # the command module would skip itself there.
        self._task.check_mode = False
        try:
            return self._execute_module(module_name="ansible.windows.win_command", module_args={"argv": argv},
                                        task_vars=task_vars)
        finally:
            self._task.check_mode = check
