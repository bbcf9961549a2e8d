# Runs korvelctl on the host and turns its JSON into the task's result:
# `changed` and `failed` from korvelctl's own report, Ansible's diff from its
# list of changes. Nothing of korvelctl's human text is read. On Linux the
# command goes straight through the connection's shell, each argument quoted,
# with the task's environment: a module (ansible.builtin.command) would cost
# a Python start on the terminal per run, which on a fleet is most of the
# time. Windows terminals run ansible.windows.win_command with an argv.
# The options are described in plugins/modules/korvelctl.py (ansible-doc).
#
# The retries are run here rather than with Ansible's `until`: a terminal
# whose first apply wrote and then failed (a packet lost in the verify) and
# whose next apply found the keyboard already holding the file was changed by
# this run, and the result says so, with the differences that were written.
from __future__ import annotations

import json
import math
import os
import re
import shlex
import signal
import time

from ansible.errors import AnsibleConnectionFailure, AnsibleError
from ansible.module_utils.common.text.converters import to_bytes
from ansible.plugins.action import ActionBase

ARGUMENT_SPEC = {
    "korvelctl": {"type": "str", "required": True},
    "command": {"type": "str", "choices": ["apply", "info"], "default": "apply"},
    "file": {"type": "str"},
    "src": {"type": "str"},
    "device": {"type": "str", "required": True},
    "parts": {"type": "str", "default": ""},
    "windows": {"type": "bool", "default": False},
    "retries": {"type": "int", "default": 0},
    "timeout": {"type": "int", "default": 300},
}

# The shell sees the names of the environment unquoted (only values can be
# quoted), so a name is refused unless it is a plain one.
ENVIRONMENT_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")

# korvelctl's report stays well under 1 MB (66 KB against an erased keyboard,
# where every part differs); what is larger is not its report and is not
# read into the controller.
REPORT_LIMIT = 8 * 1024 * 1024
STDERR_LIMIT = 64 * 1024

# timeout(1): 124 when the limit ended the command, 137 when it had to be killed.
TIMED_OUT_CODES = (124, 137)
# The exit code when the terminal cannot make a temporary folder (mktemp says why).
NO_TEMPORARY_FOLDER_CODE = 125
# How long korvelctl has to end after the TERM of its time limit.
KILL_GRACE_SECONDS = 10


class KorvelctlTimeout(Exception):
    pass


class ActionModule(ActionBase):
    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(ARGUMENT_SPEC)

    def run(self, tmp=None, task_vars=None):
        result = super().run(tmp, task_vars)
        try:
            return self._run(result, task_vars)
        except AnsibleConnectionFailure:
            raise  # the terminal is unreachable, which Ansible reports as such
        except AnsibleError as e:
            result.update(failed=True, changed=False, msg=str(e))
            return result
        finally:
            self._remove_tmp_path(self._connection._shell.tmpdir)

    def _run(self, result, task_vars):
        _, args = self.validate_argument_spec(ARGUMENT_SPEC, required_if=[("command", "apply", ("file",))])
        if args["retries"] < 0 or args["timeout"] < 1:
            raise AnsibleError("retries must be 0 or more and timeout 1 or more seconds, not %d and %d"
                               % (args["retries"], args["timeout"]))
        environment_prefix = self._environment_prefix()
        command = args["command"]
        check = bool(self._task.check_mode)
        file = args["file"]
        if command == "apply" and check and args["src"]:
            # The file on the terminal stays as it is in check mode: the one
            # to compare goes to the temporary folder, removed afterwards.
            file = self._transfer_to_tmp(args["src"])
        argv = korvelctl_argv(args, file, check)

        deadline = time.monotonic() + args["timeout"]
        attempts = 0
        written = None  # the report of the last attempt that wrote, if any
        while True:
            attempts += 1
            seconds_left = max(1, math.ceil(deadline - time.monotonic()))
            try:
                if args["windows"]:
                    ran = self._run_windows(argv, check, task_vars, seconds_left)
                else:
                    ran = self._run_posix(argv, environment_prefix, seconds_left)
            except KorvelctlTimeout:
                ran = {"timed_out": True}
            report, problem = parse_report(ran, args["timeout"])
            if problem:
                result.update(failed=True, changed=written is not None, rc=ran.get("rc"), attempts=attempts,
                              msg=problem)
                if written is not None:
                    result["korvel"] = written
                return result
            if report.get("partsWritten"):
                written = report
            # A refusal of the file, its model or the command line comes again
            # however often it is tried.
            if (not report.get("failed") or report.get("step") in ("file", "model", "usage") or attempts > args["retries"]
                    or time.monotonic() >= deadline):
                break
        if written is not None and not report.get("changes"):
            report["differences"] = written.get("differences", [])
            report["changes"] = written.get("changes", [])
        result.update(korvel=report, attempts=attempts, rc=ran.get("rc"), failed=bool(report.get("failed")),
                      changed=command == "apply" and (bool(report.get("changed")) or written is not None))
        if report.get("failed"):
            result["msg"] = "korvelctl %s failed at its %s step: %s" % (command, report.get("step"),
                                                                         report.get("message"))
        changes = report.get("changes", [])
        if command == "apply" and changes and self._task.diff:
            result["diff"] = {
                "before_header": "keyboard of %s" % args["device"],
                "after_header": args["src"] if file != args["file"] else file,
                "before": "".join("%s: %s\n" % (c["place"], c["device"]) for c in changes),
                "after": "".join("%s: %s\n" % (c["place"], c["file"]) for c in changes),
            }
        return result

    def _environment_prefix(self):
        """The task's environment before the command, once its names are checked."""
        environment = {}
        prefix = self._compute_environment_string(environment)
        refused = [name for name in environment if not ENVIRONMENT_NAME.match(str(name))]
        if refused:
            raise AnsibleError(
                "korvel_environment: %s is not a variable name (letters, digits and _, not starting with a digit)"
                % ", ".join(repr(str(name)) for name in refused))
        return prefix

    def _transfer_to_tmp(self, src):
        try:
            local = self._find_needle("files", src)
        except AnsibleError as e:
            raise AnsibleError("the configuration %s: %s" % (src, e))
        tmp = self._connection._shell.tmpdir or self._make_tmp_path()
        remote = self._connection._shell.join_path(tmp, os.path.basename(local))
        self._transfer_file(local, remote)
        self._fixup_perms2((tmp, remote), execute=False)
        return remote

    def _run_posix(self, argv, environment_prefix, seconds):
        # The outputs go to files first, so that only their first bytes come
        # over the connection, whatever korvelctl prints. The folder is made
        # by the same line, as the user korvelctl runs as (become included),
        # which costs no further command on the connection.
        command = " ".join(shlex.quote(str(arg)) for arg in argv)
        line = ('d=$(mktemp -d) || exit %d; %s timeout -k %d %d %s >"$d/report" 2>"$d/stderr"; rc=$?; '
                'head -c %d "$d/report"; head -c %d "$d/stderr" >&2; rm -rf "$d"; exit $rc') % (
            NO_TEMPORARY_FOLDER_CODE, environment_prefix, KILL_GRACE_SECONDS, seconds, command, REPORT_LIMIT + 1,
            STDERR_LIMIT)
        started = time.monotonic()
        ran = self._low_level_execute_command(line, sudoable=True)
        # 137 is also what a korvelctl killed by someone else gives.
        ran["timed_out"] = ran.get("rc") in TIMED_OUT_CODES and time.monotonic() - started >= seconds
        return ran

    def _run_windows(self, argv, check, task_vars, seconds):
        # win_command has no time limit of its own: the controller stops
        # waiting, unless the task has a `timeout` of its own running already.
        own_alarm = signal.getitimer(signal.ITIMER_REAL)[0] == 0

        def timed_out(signum, frame):
            raise KorvelctlTimeout()

        if own_alarm:
            previous = signal.signal(signal.SIGALRM, timed_out)
            signal.setitimer(signal.ITIMER_REAL, seconds)
        # apply --check and info change nothing, so they run in check mode too;
        # the command module would skip itself there.
        self._task.check_mode = False
        try:
            return self._execute_module(module_name="ansible.windows.win_command", module_args={"argv": argv},
                                        task_vars=task_vars)
        finally:
            self._task.check_mode = check
            if own_alarm:
                signal.setitimer(signal.ITIMER_REAL, 0)
                signal.signal(signal.SIGALRM, previous)


def korvelctl_argv(args, file, check):
    argv = [args["korvelctl"], args["command"]]
    if args["command"] == "apply":
        argv.append(file)
    argv += ["--device", args["device"], "--json"]
    if args["parts"]:
        argv += ["--parts", args["parts"]]
    if args["command"] == "apply" and check:
        argv.append("--check")
    return argv


def parse_report(ran, timeout):
    """korvelctl's report from what a run gave, or why there is none."""
    if ran.get("timed_out"):
        return None, ("korvelctl did not finish within %d s (korvel_timeout) and was stopped; a keyboard it was "
                      "writing is repaired by the next apply" % timeout)
    stdout = ran.get("stdout") or ""
    if len(to_bytes(stdout, errors="surrogate_or_strict")) > REPORT_LIMIT:
        return None, "korvelctl printed more than %d bytes, which is not its report: not read" % REPORT_LIMIT
    try:
        report = json.loads(stdout)
    except ValueError:
        said = (ran.get("stderr") or ran.get("msg") or "").strip()[:STDERR_LIMIT]
        return None, "korvelctl gave no report (exit %s): %s" % (ran.get("rc"), said)
    problem = report_shape_problem(report)
    if problem:
        return None, "korvelctl's report is not one this plugin reads: " + problem
    return report, None


def report_shape_problem(report):
    """What in the report is not of the form its readers rely on, if anything."""
    if not isinstance(report, dict):
        return "it is a JSON %s, not an object" % type(report).__name__
    for name in ("changed", "failed", "verified"):
        if name in report and not isinstance(report[name], bool):
            return "%r is not true or false" % name
    for name in ("step", "message", "firmware"):
        if name in report and not isinstance(report[name], str):
            return "%r is not a string" % name
    for name in ("differences", "partsWritten"):
        if not isinstance(report.get(name, []), list):
            return "%r is not a list" % name
        if not all(isinstance(entry, str) for entry in report.get(name, [])):
            return "an entry of %r is not a string" % name
    changes = report.get("changes", [])
    if not isinstance(changes, list):
        return "'changes' is not a list"
    for number, change in enumerate(changes, 1):
        if not isinstance(change, dict) or not all(isinstance(change.get(k), str) for k in ("place", "device", "file")):
            return "entry %d of 'changes' is not an object with the strings place, device and file" % number
    return None
