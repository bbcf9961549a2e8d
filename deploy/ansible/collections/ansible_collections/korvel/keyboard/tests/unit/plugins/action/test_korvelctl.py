# The action plugin korvelctl with its connection mocked. On Linux the shell
# line it builds is run for real by /bin/sh against a stand-in korvelctl, so
# that quoting, the environment, the time limit and the output cap are what a
# terminal sees; on Windows the win_command arguments it builds are checked.
#
#   python3 -m unittest discover -s tests/unit/plugins/action   (ansible's python3)
from __future__ import annotations

import importlib.util
import json
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest
from unittest import mock

from ansible.errors import AnsibleConnectionFailure
from ansible.plugins.shell.powershell import ShellModule as PowerShell
from ansible.plugins.shell.sh import ShellModule as PosixShell

PLUGIN = os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "plugins", "action", "korvelctl.py")
loader_spec = importlib.util.spec_from_file_location("korvelctl_action", PLUGIN)
korvelctl_action = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(korvelctl_action)

UNCHANGED = {"changed": False, "failed": False, "verified": False, "firmware": "V2", "partsWritten": [],
             "differences": [], "changes": []}
CHANGED = {"changed": True, "failed": False, "verified": True, "firmware": "V2", "partsWritten": ["keyboard"],
           "differences": ['layer 1, row 2, column 1: "t" -> "u"'],
           "changes": [{"place": "layer 1, row 2, column 1", "device": '"t"', "file": '"u"'}]}
READ_FAILED = {"changed": False, "failed": True, "step": "read", "message": "Keyboard Table failed",
               "partsWritten": [], "differences": [], "changes": []}

# Reports a plugin must refuse with a message instead of raising.
MALFORMED_REPORTS = [
    ("a list", "[]", "JSON list, not an object"),
    ("a string", '"done"', "JSON str, not an object"),
    ("a number", "3", "JSON int, not an object"),
    ("null", "null", "JSON NoneType, not an object"),
    ("changes not a list", '{"changes": "x"}', "'changes' is not a list"),
    ("a change not an object", '{"changes": [1]}', "entry 1 of 'changes'"),
    ("a change without its place", '{"changes": [{"device": "a", "file": "b"}]}', "entry 1 of 'changes'"),
    ("a difference not a string", '{"differences": [{}]}', "an entry of 'differences'"),
    ("failed as a string", '{"failed": "yes"}', "'failed' is not true or false"),
    ("message not a string", '{"failed": true, "message": ["x"]}', "'message' is not a string"),
    ("no JSON", "korvelctl: usage", "korvelctl gave no report"),
]

# Environment names that would reach the shell as code or are no names.
HOSTILE_NAMES = [
    "QEMPMAN_LATENCY_MS=0 touch {pwned}; X",
    "X;touch {pwned}",
    "$(touch {pwned})",
    "`touch {pwned}`",
    "A B",
    "1ST",
    "A-B",
    "",
    "X\ntouch {pwned}",
    "Ä",
]

# Values that the shell must pass on as they are.
HOSTILE_VALUES = ["$(touch {pwned})", "`touch {pwned}`", "'; touch {pwned}; '", "a\nb", "\"", "\\", "ä €", ""]

# Paths for the Windows argv, passed on as they are.
WINDOWS_PATHS = [
    r"C:\Program Files\Korvel\korvelctl.exe",
    r'C:\Kassen "Nord"\till.json',
    r"C:\Filiale Müllerstraße\Kasse 1\till.json",
    r"C:\ProgramData\Korvel\it's.json",
    "C:\\Tills\\\u6771\u4eac\\till.json",
]


def make_action(args, shell, check=False, diff=False, environment=None):
    task = mock.Mock()
    task.args = dict(args)
    task.check_mode = check
    task.diff = diff
    task.environment = environment
    task.async_val = 0
    task.action = "korvel.keyboard.korvelctl"
    connection = mock.Mock()
    connection._shell = shell
    shell.tmpdir = None
    templar = mock.Mock()
    templar.template.side_effect = lambda value: value
    action = korvelctl_action.ActionModule(task, connection, mock.Mock(), mock.Mock(), templar, mock.Mock())
    action._load_name = "korvel.keyboard.korvelctl"
    return action


class Terminal:
    """A local stand-in for a Linux terminal: a folder, /bin/sh, a korvelctl script."""

    def __init__(self, test):
        self.root = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, self.root)
        self.pwned = os.path.join(self.root, "pwned")
        self.korvelctl = os.path.join(self.root, "korvel ctl 'stand-in'")
        self.tmpdir = os.path.join(self.root, "tmp")  # the terminal's TMPDIR
        os.mkdir(self.tmpdir)
        self.commands = []

    def script(self, body):
        with open(self.korvelctl, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(self.korvelctl, 0o755)

    def prints(self, *reports):
        """Each run prints the next report (the last one again after the end)."""
        lines = os.path.join(self.root, "reports")
        with open(lines, "w") as f:
            for r in reports:
                f.write((r if isinstance(r, str) else json.dumps(r)) + "\n")
        count = os.path.join(self.root, "count")
        self.script('n=$(( $(cat %s 2>/dev/null || echo 0) + 1 )); echo $n >%s\n'
                    'total=$(wc -l <%s); [ $n -le $total ] || n=$total\nsed -n "${n}p" %s\n'
                    % (shlex.quote(count), shlex.quote(count), shlex.quote(lines), shlex.quote(lines)))

    def attach(self, action):
        def make_tmp_path(remote_user=None):
            action._connection._shell.tmpdir = tempfile.mkdtemp(prefix="ansible-tmp-", dir=self.root)
            return action._connection._shell.tmpdir

        def remove_tmp_path(tmp_path, force=False):
            if tmp_path:
                shutil.rmtree(tmp_path, ignore_errors=True)
                action._connection._shell.tmpdir = None

        def execute(cmd, sudoable=True, **kwargs):
            self.commands.append(cmd)
            done = subprocess.run(["/bin/sh", "-c", cmd], capture_output=True, env=dict(os.environ, TMPDIR=self.tmpdir))
            return {"rc": done.returncode, "stdout": done.stdout.decode("utf-8", "replace"),
                    "stderr": done.stderr.decode("utf-8", "replace")}

        action._make_tmp_path = make_tmp_path
        action._remove_tmp_path = remove_tmp_path
        action._low_level_execute_command = execute
        action._transfer_file = lambda local, remote: shutil.copyfile(local, remote) or remote
        action._fixup_perms2 = lambda paths, **kwargs: None
        action._find_needle = lambda dirname, needle: needle
        return action


def posix_args(terminal, **more):
    args = {"korvelctl": terminal.korvelctl, "file": os.path.join(terminal.root, "till.json"),
            "device": "sim:" + os.path.join(terminal.root, "keyboard.bin")}
    args.update(more)
    return args


class PosixTest(unittest.TestCase):
    def run_action(self, terminal, check=False, diff=False, environment=None, **more):
        action = terminal.attach(make_action(posix_args(terminal, **more), PosixShell(), check, diff, environment))
        return action.run(task_vars={})

    def test_environment_names_that_are_not_names_are_refused_before_anything_runs(self):
        for name in HOSTILE_NAMES:
            with self.subTest(name=name):
                terminal = Terminal(self)
                terminal.prints(UNCHANGED)
                result = self.run_action(terminal, environment={name.format(pwned=terminal.pwned): "1"})
                self.assertTrue(result["failed"])
                self.assertIn("is not a variable name", result["msg"])
                self.assertEqual(terminal.commands, [])
                self.assertFalse(os.path.exists(terminal.pwned))

    def test_environment_values_reach_korvelctl_as_they_are(self):
        terminal = Terminal(self)
        names = {"V%d" % i: value.format(pwned=terminal.pwned) for i, value in enumerate(HOSTILE_VALUES)}
        names["_lower_case_1"] = "ok"
        # The stand-in reports its environment as the firmware text.
        terminal.script("exec python3 -c 'import json, os, sys; print(json.dumps({\"failed\": False, \"changed\": False,"
                        " \"firmware\": json.dumps({k: os.environ.get(k) for k in sys.argv[1:]})}))' %s\n"
                        % " ".join(names))
        result = self.run_action(terminal, environment=names)
        self.assertFalse(result["failed"], result)
        self.assertEqual(json.loads(result["korvel"]["firmware"]), names)
        self.assertFalse(os.path.exists(terminal.pwned))

    def test_arguments_reach_korvelctl_as_they_are(self):
        terminal = Terminal(self)
        terminal.script("exec python3 -c 'import json, sys; print(json.dumps({\"failed\": False, \"changed\": False,"
                        " \"differences\": sys.argv[1:]}))' \"$@\"\n")
        file = os.path.join(terminal.root, "Kasse \"Nord\" 'Müller' $(touch %s).json" % terminal.pwned)
        result = self.run_action(terminal, file=file, parts="keyboard,msr")
        self.assertEqual(result["korvel"]["differences"],
                         ["apply", file, "--device", "sim:" + os.path.join(terminal.root, "keyboard.bin"), "--json",
                          "--parts", "keyboard,msr"])
        self.assertFalse(os.path.exists(terminal.pwned))

    def test_a_korvelctl_that_hangs_is_stopped_at_the_time_limit(self):
        terminal = Terminal(self)
        terminal.script("exec sleep 120\n")
        started = time.monotonic()
        result = self.run_action(terminal, timeout=1, retries=2)
        self.assertLess(time.monotonic() - started, 30)
        self.assertTrue(result["failed"])
        self.assertIn("did not finish within 1 s", result["msg"])
        self.assertEqual(result["attempts"], 1)
        self.assertEqual(os.listdir(terminal.tmpdir), [], "the outputs' folder is removed")

    def test_a_korvelctl_killed_by_another_is_not_taken_for_a_timeout(self):
        terminal = Terminal(self)
        terminal.script("kill -9 $$\n")
        result = self.run_action(terminal, timeout=60)
        self.assertTrue(result["failed"])
        self.assertIn("korvelctl gave no report (exit 137)", result["msg"])

    def test_a_huge_output_is_not_read(self):
        terminal = Terminal(self)
        # 55 MB of a JSON string: no report; only the cap crosses the connection.
        terminal.script("head -c 57671680 /dev/zero | tr '\\0' 'x' | sed 's/^/\"/; s/$/\"/'\n")
        result = self.run_action(terminal)
        self.assertTrue(result["failed"])
        self.assertIn("printed more than 8388608 bytes", result["msg"])
        self.assertEqual(os.listdir(terminal.tmpdir), [], "the outputs' folder is removed")

    def test_a_terminal_without_a_temporary_folder_says_why(self):
        terminal = Terminal(self)
        terminal.prints(UNCHANGED)
        os.rmdir(terminal.tmpdir)
        result = self.run_action(terminal)
        self.assertTrue(result["failed"])
        self.assertIn("korvelctl gave no report (exit 125): mktemp:", result["msg"])

    def test_malformed_reports_fail_the_task_with_a_message(self):
        for name, report, message in MALFORMED_REPORTS:
            with self.subTest(name):
                terminal = Terminal(self)
                terminal.prints(report)
                result = self.run_action(terminal, retries=1)
                self.assertTrue(result["failed"])
                self.assertIn(message, result["msg"])

    def test_typed_arguments(self):
        cases = [
            ({"windows": "false"}, False, None),
            ({"windows": "no"}, False, None),
            ({"windows": False, "retries": "1"}, False, None),
            ({"windows": "maybe"}, True, "windows"),
            ({"retries": "two"}, True, "retries"),
            ({"retries": -1}, True, "retries must be 0 or more"),
            ({"timeout": 0}, True, "timeout 1 or more"),
            ({"command": "write"}, True, "command"),
            ({"device": None}, True, "device"),
            ({"bogus": 1}, True, "bogus"),
        ]
        for more, failed, message in cases:
            with self.subTest(more=more):
                terminal = Terminal(self)
                terminal.prints(UNCHANGED)
                args = posix_args(terminal, **more)
                args = {k: v for k, v in args.items() if v is not None}
                action = terminal.attach(make_action(args, PosixShell()))
                action._execute_module = mock.Mock(side_effect=AssertionError("the Windows branch"))
                try:
                    result = action.run(task_vars={})
                except Exception as e:  # Ansible turns the unknown option into a failed task
                    result = {"failed": True, "msg": str(e)}
                self.assertEqual(bool(result.get("failed")), failed, result)
                if message:
                    self.assertIn(message, result["msg"])

    def test_a_missing_device_is_named(self):
        terminal = Terminal(self)
        args = posix_args(terminal)
        del args["device"]
        result = terminal.attach(make_action(args, PosixShell())).run(task_vars={})
        self.assertTrue(result["failed"])
        self.assertIn("missing required arguments: device", result["msg"])

    def test_check_mode_compares_a_copy_of_the_source_and_leaves_the_file(self):
        terminal = Terminal(self)
        terminal.script("exec python3 -c 'import json, sys; print(json.dumps({\"failed\": False, \"changed\": True,"
                        " \"differences\": [open(sys.argv[2]).read()] + sys.argv[1:]}))' \"$@\"\n")
        src = os.path.join(terminal.root, "new till.json")
        with open(src, "w") as f:
            f.write("the new one")
        result = self.run_action(terminal, check=True, src=src)
        content, *argv = result["korvel"]["differences"]
        self.assertEqual(content, "the new one")
        self.assertEqual(argv[0], "apply")
        self.assertNotEqual(argv[1], posix_args(terminal)["file"])
        self.assertEqual(os.path.basename(argv[1]), "new till.json")
        self.assertEqual(argv[-1], "--check")
        self.assertFalse(os.path.exists(argv[1]), "the copy is removed")

    def test_a_lost_connection_stays_an_unreachable_terminal(self):
        terminal = Terminal(self)
        action = terminal.attach(make_action(posix_args(terminal), PosixShell()))
        action._low_level_execute_command = mock.Mock(side_effect=AnsibleConnectionFailure("gone"))
        with self.assertRaises(AnsibleConnectionFailure):
            action.run(task_vars={})

    def test_a_verify_failure_retried_to_nothing_left_is_changed(self):
        terminal = Terminal(self)
        wrote = dict(CHANGED, failed=True, step="verify", message="the parts read back differ")
        terminal.prints(wrote, UNCHANGED)
        result = self.run_action(terminal, retries=2, diff=True)
        self.assertFalse(result["failed"])
        self.assertTrue(result["changed"])
        self.assertEqual(result["attempts"], 2)
        self.assertIn('"u"', result["diff"]["after"])


class WindowsTest(unittest.TestCase):
    def run_action(self, args, outputs, check=False, environment=None):
        action = make_action(dict(args, windows=True), PowerShell(), check=check, environment=environment)
        action._low_level_execute_command = mock.Mock(side_effect=AssertionError("the shell on Windows"))
        action._remove_tmp_path = mock.Mock()
        runs = iter(outputs)
        action._execute_module = mock.Mock(side_effect=lambda **kwargs: next(runs))
        return action, action.run(task_vars={})

    def test_win_command_gets_an_argv_of_the_paths_as_they_are(self):
        for path in WINDOWS_PATHS:
            with self.subTest(path=path):
                action, result = self.run_action({"korvelctl": path, "file": path, "device": "qempman",
                                                  "parts": "keyboard"}, [{"rc": 0, "stdout": json.dumps(UNCHANGED)}])
                self.assertFalse(result["failed"])
                action._execute_module.assert_called_once_with(
                    module_name="ansible.windows.win_command",
                    module_args={"argv": [path, "apply", path, "--device", "qempman", "--json", "--parts", "keyboard"]},
                    task_vars={})

    def test_results_are_handled_as_on_linux(self):
        wrote = dict(CHANGED, failed=True, step="verify", message="the parts read back differ")
        cases = [
            ("unchanged", [UNCHANGED], False, False, 1, None),
            ("changed", [CHANGED], False, True, 1, None),
            ("failed after retries", [READ_FAILED] * 3, True, False, 3, "at its read step: Keyboard Table failed"),
            ("verify failure retried", [wrote, UNCHANGED], False, True, 2, None),
            ("a usage refusal not retried", [dict(READ_FAILED, step="usage", message="unknown option --x")], True,
             False, 1, "at its usage step: unknown option --x"),
            ("not an object", ["[1]"], True, False, None, "not an object"),
            ("a change not an object", ['{"changes": ["x"]}'], True, False, None, "entry 1 of 'changes'"),
        ]
        for name, reports, failed, changed, attempts, message in cases:
            with self.subTest(name):
                outputs = [{"rc": 1 if isinstance(r, dict) and r["failed"] else 0,
                            "stdout": r if isinstance(r, str) else json.dumps(r)} for r in reports]
                _, result = self.run_action({"korvelctl": "korvelctl.exe", "file": r"C:\t.json", "device": "qempman",
                                             "retries": 2}, outputs)
                self.assertEqual((result["failed"], result["changed"]), (failed, changed), result)
                if attempts:
                    self.assertEqual(result["attempts"], attempts)
                if message:
                    self.assertIn(message, result["msg"])

    def test_check_mode_runs_the_command_and_restores_check_mode(self):
        action = make_action({"korvelctl": "korvelctl.exe", "file": r"C:\t.json", "device": "qempman",
                              "windows": "true"}, PowerShell(), check=True)
        seen = []
        action._execute_module = lambda **kwargs: seen.append((action._task.check_mode, kwargs)) or {
            "rc": 0, "stdout": json.dumps(UNCHANGED)}
        action._remove_tmp_path = mock.Mock()
        result = action.run(task_vars={})
        self.assertFalse(result["failed"])
        self.assertEqual(seen[0][0], False)
        self.assertEqual(seen[0][1]["module_args"]["argv"][-1], "--check")
        self.assertTrue(action._task.check_mode)

    def test_check_mode_sends_a_copy_of_the_source_to_the_temporary_folder(self):
        action = make_action({"korvelctl": "korvelctl.exe", "file": r"C:\ProgramData\Korvel\till.json",
                              "src": "/estate/files/Filiale Müller.json", "device": "qempman", "windows": True},
                             PowerShell(), check=True)
        tmp = r"C:\Users\ansible\AppData\Local\Temp\ansible-tmp-1"

        def make_tmp_path(remote_user=None):
            action._connection._shell.tmpdir = tmp
            return tmp

        action._make_tmp_path = make_tmp_path
        action._find_needle = lambda dirname, needle: needle
        action._transfer_file = mock.Mock(side_effect=lambda local, remote: remote)
        action._fixup_perms2 = mock.Mock()
        action._remove_tmp_path = mock.Mock()
        action._execute_module = mock.Mock(return_value={"rc": 0, "stdout": json.dumps(CHANGED)})
        result = action.run(task_vars={})
        copy = tmp + "\\Filiale Müller.json"
        action._transfer_file.assert_called_once_with("/estate/files/Filiale Müller.json", copy)
        self.assertEqual(action._execute_module.call_args.kwargs["module_args"]["argv"],
                         ["korvelctl.exe", "apply", copy, "--device", "qempman", "--json", "--check"])
        action._remove_tmp_path.assert_called_once_with(tmp)
        self.assertTrue(result["changed"])

    def test_a_hanging_run_is_given_up_at_the_time_limit(self):
        action = make_action({"korvelctl": "korvelctl.exe", "file": r"C:\t.json", "device": "qempman",
                              "windows": True, "timeout": 1}, PowerShell())
        action._execute_module = lambda **kwargs: time.sleep(30)
        action._remove_tmp_path = mock.Mock()
        started = time.monotonic()
        result = action.run(task_vars={})
        self.assertLess(time.monotonic() - started, 10)
        self.assertTrue(result["failed"])
        self.assertIn("did not finish within 1 s", result["msg"])

    def test_environment_names_are_refused_on_windows_too(self):
        action, result = self.run_action({"korvelctl": "korvelctl.exe", "file": r"C:\t.json", "device": "qempman"},
                                         [], environment={"A=B": "1"})
        self.assertTrue(result["failed"])
        self.assertIn("is not a variable name", result["msg"])
        action._execute_module.assert_not_called()


class DocumentationTest(unittest.TestCase):
    def test_the_documented_options_are_the_plugin_s_arguments(self):
        import yaml
        path = os.path.join(os.path.dirname(PLUGIN), "..", "modules", "korvelctl.py")
        namespace = {}
        with open(path) as f:
            exec(compile(f.read(), path, "exec"), namespace)
        options = yaml.safe_load(namespace["DOCUMENTATION"])["options"]
        self.assertEqual(set(options), set(korvelctl_action.ARGUMENT_SPEC))
        for name, declared in korvelctl_action.ARGUMENT_SPEC.items():
            with self.subTest(name):
                for key in ("type", "required", "default", "choices"):
                    self.assertEqual(options[name].get(key), declared.get(key), key)


if __name__ == "__main__":
    unittest.main()
