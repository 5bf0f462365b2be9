#!/usr/bin/env python3
"""The member check finds a data member declared again in a derived class, in a header and in a source,
and nothing else, over a compile database of a small fixture: the source compiled alone, and the source
compiled in a batch of a unity build."""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "tools", "shadow-fields", "check_shadow_fields.py")
FIXTURE = os.path.join(HERE, "fixture")


def database_entry(build, source, batched):
    """The fixture's compile command, with the source itself or in a generated batch that includes it."""
    unit = source
    if batched:
        unit = os.path.join(build, "CMakeFiles", "screens.dir", "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unit))
        with open(unit, "w") as file:
            file.write(f'/* generated */\n\n#include "{source}"\n\n')
    return {"directory": build, "file": unit,
            "command": f"/usr/bin/c++ -I{FIXTURE} -std=c++20 -O2 -Werror -o Variant.o -c {unit}"}


def failures_of(batched):
    with tempfile.TemporaryDirectory() as build:
        source = os.path.join(FIXTURE, "screens", "Variant.cpp")
        with open(os.path.join(build, "compile_commands.json"), "w") as file:
            json.dump([database_entry(build, source, batched)], file)
        done = subprocess.run([sys.executable, CHECKER, build, "--jobs", "2", "--source-root", FIXTURE,
                               "--under", "screens"], capture_output=True, text=True)
    failures = []
    if done.returncode != 1:
        failures.append(f"exit status {done.returncode}, expected 1")
    findings = [line for line in done.stderr.splitlines() if "non-static data member" in line]
    expected = [("screens/Variant.h:", "'title' of 'Variant'"), ("screens/Variant.cpp:", "'count' of 'Local'")]
    for where, what in expected:
        if not any(line.startswith(where) and what in line for line in findings):
            failures.append(f"missing finding {where} {what}")
    if len(findings) != len(expected):
        failures.append(f"{len(findings)} findings, expected {len(expected)}")
    if failures:
        failures.append(done.stdout + done.stderr)
    return failures


def main():
    status = 0
    for batched in (False, True):
        failures = failures_of(batched)
        if failures:
            print(f"{'batched' if batched else 'alone'}:", *failures, sep="\n", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
