#!/usr/bin/env python3
"""Runs korvelctl's JSON reports, successes and failures of every kind, and
validates each against its schema (config/*Report.schema.json) with
python3-jsonschema. Each output must be exactly one JSON object, every field
in it must be declared in the schema (so that the schema stays complete
while it lets consumers accept fields added later), and the exit code must
be the documented one.

usage: report-schemas-test.py <korvelctl> <folder of the schemas>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema


def undeclared(instance, schema, root, where="report"):
    """The fields of instance that the schema does not name."""
    if "$ref" in schema:
        schema = root["$defs"][schema["$ref"].rsplit("/", 1)[1]]
    found = []
    if isinstance(instance, dict) and "properties" in schema:
        for key, value in instance.items():
            if key not in schema["properties"]:
                found.append(f"{where}.{key}")
            else:
                found += undeclared(value, schema["properties"][key], root, f"{where}.{key}")
    if isinstance(instance, dict) and "oneOf" in schema:
        for option in schema["oneOf"]:
            if option.get("type") == "object":
                found += undeclared(instance, option, root, where)
    if isinstance(instance, list) and isinstance(schema.get("items"), dict):
        for item in instance:
            found += undeclared(item, schema["items"], root, where + "[]")
    return found


def main():
    korvelctl, schemas = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    validators = {}
    for kind, name in (("apply", "ApplyReport.schema.json"), ("info", "InfoReport.schema.json")):
        with open(os.path.join(schemas, name)) as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        validators[kind] = (jsonschema.Draft202012Validator(schema), schema)

    work = tempfile.mkdtemp(prefix="korvel-schemas-")
    os.chdir(work)
    device = "sim:" + os.path.join(work, "device.bin")
    base_env = dict(os.environ, QEMPMAN_DEVICE_FILE=os.path.join(work, "default.bin"))

    def run(args, env=None):
        return subprocess.run([korvelctl] + args, capture_output=True, text=True,
                              env=dict(base_env, **(env or {})), timeout=120)

    assert run(["new", "18", "-o", "till.qkbd"]).returncode == 0
    assert run(["export", "till.qkbd", "-o", "till.json"]).returncode == 0
    assert run(["set", "till.qkbd", "--slot", "0", "--keys", "a", "-o", "changed.qkbd"]).returncode == 0
    with open("short.qkbd", "wb") as f:
        f.write(b"\0" * 100)

    # (what, kind, args, environment, exit code, failed, step); a tuple of
    # codes or steps where the lossy line decides which one
    cases = [
        ("apply, first", "apply", ["apply", "till.json", "--device", device, "--json"], None, 0, False, None),
        ("apply, nothing to change", "apply", ["apply", "till.qkbd", "--device", device, "--json"], None, 0, False, None),
        ("apply --check", "apply", ["apply", "changed.qkbd", "--device", device, "--json", "--check"], None, 0, False, None),
        ("apply, no device", "apply", ["apply", "till.qkbd", "--device", device, "--json"],
         {"QEMPMAN_CONNECTED": "0"}, 2, True, "open"),
        ("apply, a line losing half the packets", "apply", ["apply", "changed.qkbd", "--device", device, "--json"],
         {"QEMPMAN_FAULT_RATE": "0.5"}, (1, 2), True, ("open", "read", "write", "verify")),
        ("apply --device foo", "apply", ["apply", "till.qkbd", "--json", "--device", "foo"], None, 2, True, "open"),
        ("apply --device sim:", "apply", ["apply", "till.qkbd", "--json", "--device", "sim:"], None, 2, True, "open"),
        ("apply --device qempman", "apply", ["apply", "till.qkbd", "--json", "--device", "qempman"], None, 2, True, "open"),
        ("apply --library misused", "apply", ["apply", "till.qkbd", "--json", "--device", device, "--library", "x.dll"],
         None, 2, True, "open"),
        ("apply --parts bogus", "apply", ["apply", "till.qkbd", "--json", "--device", device, "--parts", "bogus"],
         None, 2, True, "usage"),
        ("apply --parts keyboard,", "apply", ["apply", "till.qkbd", "--json", "--device", device, "--parts", "keyboard,"],
         None, 2, True, "usage"),
        ("apply --edition XYZ", "apply", ["apply", "till.qkbd", "--json", "--device", device, "--edition", "XYZ"],
         None, 2, True, "usage"),
        ("apply, unknown option", "apply", ["apply", "till.qkbd", "--json", "--bogus"], None, 2, True, "usage"),
        ("apply, no file named", "apply", ["apply", "--json"], None, 2, True, "usage"),
        ("apply, missing file", "apply", ["apply", "none.qkbd", "--json", "--device", device], None, 2, True, "file"),
        ("apply, refused file", "apply", ["apply", "short.qkbd", "--json", "--device", device], None, 2, True, "file"),
        ("info without a file", "info", ["info", "--device", device, "--json"], None, 0, False, None),
        ("info --parts without a file", "info", ["info", "--device", device, "--json", "--parts", "msr"], None, 0, False, None),
        ("info with a file", "info", ["info", "till.qkbd", "--device", device, "--json"], None, 0, False, None),
        ("info, no device", "info", ["info", "--device", device, "--json"], {"QEMPMAN_CONNECTED": "0"}, 2, True, "open"),
        ("info --parts bogus", "info", ["info", "--device", device, "--json", "--parts", "bogus"], None, 2, True, "usage"),
        ("info --device foo", "info", ["info", "--device", "foo", "--json"], None, 2, True, "open"),
        ("info, unknown option", "info", ["info", "--json", "--bogus"], None, 2, True, "usage"),
        ("info, missing file", "info", ["info", "none.qkbd", "--device", device, "--json"], None, 2, True, "file"),
    ]
    faults = 0
    for what, kind, args, env, code, failed, step in cases:
        ran = run(args, env)
        problems = []
        lines = ran.stdout.splitlines()
        report = None
        if len(lines) != 1:
            problems.append(f"{len(lines)} lines on standard output")
        else:
            try:
                report = json.loads(lines[0])
            except ValueError as error:
                problems.append(f"not JSON: {error}")
        if report is not None:
            validator, schema = validators[kind]
            problems += [f"{'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(report)]
            problems += [f"{field} is not in the schema" for field in undeclared(report, schema, schema)]
            if report.get("failed") is not failed:
                problems.append(f"failed is {report.get('failed')}, not {failed}")
            if report.get("step") not in (step if isinstance(step, tuple) else (step,)):
                problems.append(f"step is {report.get('step')}, not {step}")
        if ran.returncode not in (code if isinstance(code, tuple) else (code,)):
            problems.append(f"exit {ran.returncode}, not {code}")
        print(f"{'ok  ' if not problems else 'FAIL'} {what}")
        for problem in problems:
            print(f"     {problem}")
        if problems:
            print(f"     stderr: {ran.stderr.strip()[:500]}")
            faults += 1
    os.chdir("/")
    shutil.rmtree(work)
    print(f"{len(cases) - faults} of {len(cases)} reports valid")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
