#!/usr/bin/env python3
"""Fails when a class of ours declares a data member that one of its bases already has.

Such a member hides the base's: the base's code works on its own member while the derived class fills the
other. GCC has no warning for it, so clang's -Wshadow-field reads our code, syntax only:
- every header of a source folder at once, in one generated unit per folder (with the flags the compile
  database gives that folder's sources; a folder whose headers do not build together is read header by
  header);
- every source that defines a derived class of its own.

    check_shadow_fields.py BUILD_DIR [--jobs N] [--clang CLANG++] [--source-root DIR] [--under FOLDER ...]

Exit status 0 when nothing is found, 1 with the findings on stderr, 2 when the check cannot run.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FINDING = re.compile(r"^(?P<where>[^:\n]+:\d+:\d+): warning: (?P<text>non-static data member .*) \[-Wshadow-field\]$", re.M)
# A source of a batch (a unity build's generated unit includes each source of its batch by full path).
BATCHED_SOURCE = re.compile(r'^#include "(?P<path>[^"]+)"$', re.M)
# A class or struct with a base list, at the start of a line.
DERIVED_CLASS = re.compile(r"^\s*(class|struct)\s+\w+(\s+final)?\s*:[^:]", re.M)


def syntax_flags(entry):
    """The entry's compile flags without its output, its source and what a syntax check does not need."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip_next = False
    for arg in args[1:]:
        if skip_next:
            skip_next = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip_next = arg != "-c"
            continue
        if arg in ("-MD", "-MMD", "-Werror", "-g") or arg.startswith(("-O", "-fsanitize")):
            continue
        if os.path.abspath(os.path.join(entry["directory"], arg)) in (source_path(entry), entry.get("batch")):
            continue
        kept.append(arg)
    return kept


def source_path(entry):
    return os.path.abspath(os.path.join(entry["directory"], entry["file"]))


def unbatched(entries):
    """The database's entries with each batch of a unity build replaced by its sources, same flags."""
    for entry in entries:
        path = source_path(entry)
        if os.sep + "Unity" + os.sep not in path:
            yield entry
            continue
        with open(path, errors="replace") as file:
            for found in BATCHED_SOURCE.finditer(file.read()):
                yield dict(entry, file=found["path"], batch=path)


class Checker:
    def __init__(self, clang, source_root, scratch):
        self.clang = clang
        self.source_root = source_root
        self.scratch = scratch

    def run(self, flags, directory, source):
        """(findings, None) or (None, clang's errors) for one unit."""
        command = [self.clang, "-fsyntax-only", "-Wno-everything", "-Wshadow-field"] + flags + [source]
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if done.returncode != 0:
            return None, done.stderr
        return {(m["where"], m["text"].strip()) for m in FINDING.finditer(done.stderr)}, None

    def unit_including(self, name, headers):
        path = os.path.join(self.scratch, name.replace("/", "_") + ".cpp")
        with open(path, "w") as file:
            file.writelines(f'#include "{header}"\n' for header in headers)
        return path

    def folder(self, folder, headers, entry):
        """The findings in a folder's headers; the errors of the headers that clang could not read."""
        flags = syntax_flags(entry)
        found, errors = self.run(flags, entry["directory"], self.unit_including(folder, headers))
        if found is not None:
            return found, []
        found, failures = set(), []
        for header in headers:
            one, errors = self.run(flags, entry["directory"], self.unit_including(header, [header]))
            if one is None:
                failures.append((header, errors))
            else:
                found |= one
        return found, failures

    def source(self, entry):
        found, errors = self.run(syntax_flags(entry), entry["directory"], source_path(entry))
        return (found, []) if found is not None else (set(), [(entry["file"], errors)])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--clang", default=shutil.which("clang++-14") or shutil.which("clang++"))
    parser.add_argument("--source-root", default=os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                        help="the folder the sources and the --under folders are relative to")
    parser.add_argument("--under", action="append", default=[],
                        help="a source folder to check, relative to the source root (default Classes and platform)")
    options = parser.parse_args()
    if not options.clang:
        print("check_shadow_fields: clang++ is missing (Debian package clang)", file=sys.stderr)
        return 2
    database = os.path.join(options.build_dir, "compile_commands.json")
    try:
        with open(database) as file:
            entries = list(unbatched(json.load(file)))
    except (OSError, ValueError) as error:
        print(f"check_shadow_fields: cannot read {database}: {error}", file=sys.stderr)
        return 2

    source_root = os.path.abspath(options.source_root)
    roots = [os.path.join(source_root, under.strip("/")) for under in options.under or ["Classes", "platform"]]
    ours = [e for e in entries if any(source_path(e).startswith(root + os.sep) for root in roots)]
    # The flags of a folder are those of its first source in the database.
    folder_entry = {}
    for entry in ours:
        folder_entry.setdefault(os.path.dirname(source_path(entry)), entry)
    headers = {}
    for root in roots:
        for directory, _, files in os.walk(root):
            found = sorted(os.path.relpath(os.path.join(directory, f), source_root) for f in files if f.endswith(".h"))
            if found:
                headers[directory] = found
    missing = [d for d in headers if d not in folder_entry]
    if not ours or missing:
        print(f"check_shadow_fields: no compile command for {', '.join(missing) or 'any source of ours'}",
              file=sys.stderr)
        return 2
    derived_sources = []
    for entry in ours:
        with open(source_path(entry), errors="replace") as file:
            if DERIVED_CLASS.search(file.read()):
                derived_sources.append(entry)

    scratch = os.path.abspath(os.path.join(options.build_dir, "shadow-fields"))
    os.makedirs(scratch, exist_ok=True)
    checker = Checker(options.clang, source_root, scratch)
    jobs = [lambda d=d: checker.folder(os.path.relpath(d, source_root), headers[d], folder_entry[d]) for d in headers]
    jobs += [lambda e=e: checker.source(e) for e in derived_sources]
    findings, failures = set(), []
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for found, failed in pool.map(lambda job: job(), jobs):
            findings |= found
            failures += failed
    for name, errors in failures:
        print(f"check_shadow_fields: clang could not read {name}:\n{errors}", file=sys.stderr)
    for where, text in sorted(findings):
        file, position = where.split(":", 1)
        print(f"{os.path.relpath(file, source_root)}:{position}: {text}", file=sys.stderr)
    if failures:
        return 2
    if findings:
        print(f"check_shadow_fields: {len(findings)} data member(s) hide a base's member of the same name",
              file=sys.stderr)
        return 1
    print(f"check_shadow_fields: {sum(map(len, headers.values()))} headers and {len(derived_sources)} sources, "
          "no data member hides a base's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
