#!/usr/bin/env python3
"""Runs qmllint over every QML module of a build and fails on any warning (CTest `qmllint`).

Usage: qmllint.py BUILD_DIR

Each module's `<target>_qmllint_json` target (made by qt_add_qml_module: the module's files, the
build's qml/ import path and the module's resources) has a qmllint command that writes
`<target>_qmllint.json` into the build folder. This runs those commands as the ninja files give
them, without building anything (the build must be complete), reads the reports and prints each
warning as "file:line:column: message".

Left out, because qmllint of Qt 6.4 cannot know better:
- "Unqualified access" to an `id` of the same file: it calls every use of an id from inside a
  Component (a delegate, a `sourceComponent`, a `Component { }`) so, although ids are visible to
  the whole file at run time (Qt 6.5 knows them with `pragma ComponentBehavior: Bound`). Every
  other unqualified access (a property of an outer object read without its id) still fails.
- a property read from `AppBlocs`, a property map whose names are given at run time
  (`AppBlocs.scanBloc`), and a property read from an object held as `QtObject` (the state
  machines' adapters, whose C++ bases qmllint cannot follow).
- a page-scoped state-machine adapter (a class derived from the template `PageBlocAdapter<…>`)
  placed as a child object or bound to a `QtObject` property: the type registrar of 6.4 records
  the template base by name only, so qmllint does not know the adapter is a QObject. The
  adapters are found in the headers (`class X : public PageBlocAdapter<`).
A single line that 6.4 gets wrong otherwise carries `// qmllint disable` and, above it, a comment
that says why.
"""
import json
import pathlib
import re
import subprocess
import sys

ID = re.compile(r"\bid\s*:\s*([A-Za-z_][A-Za-z0-9_]*)")
DYNAMIC = re.compile(r'Property "\w+" not found on type "(korvane::AppStateMachines|QObject)"$')
PAGE_ADAPTER_CLASS = re.compile(r"class (\w+) : public PageBlocAdapter<")
PAGE_ADAPTER_BINDING = re.compile(r"^Cannot assign binding of type (\w+) to QObject")
DEFAULT_PROPERTY = "Cannot assign to default property of incompatible type"


def page_adapters(source: pathlib.Path) -> set:
    found = set()
    for header in (source / "app").rglob("*.h"):
        found.update(PAGE_ADAPTER_CLASS.findall(header.read_text(encoding="utf-8")))
    return found


def ids_of(path: pathlib.Path, cache: dict) -> set:
    if path not in cache:
        cache[path] = set(ID.findall(path.read_text(encoding="utf-8")))
    return cache[path]


def name_at(path: pathlib.Path, offset: int, length: int) -> str:
    return path.read_text(encoding="utf-8")[offset:offset + length]


def module_commands(build: pathlib.Path):
    """The qmllint command of every module's `<target>_qmllint_json` target, read from the build's
    ninja files without building anything; None (with the reason printed) when they cannot be read."""
    def ninja(*arguments):
        return subprocess.run(["ninja", "-C", str(build), "-t", *arguments], capture_output=True, text=True,
                              check=False)
    query = ninja("query", "all_qmllint_json")
    if query.returncode != 0:
        print(f"cannot read the qmllint targets of {build} (a ninja build?): {query.stderr.strip()}")
        return None
    targets = [line.strip() for line in query.stdout.splitlines() if line.strip().endswith("_qmllint_json")
               and line.startswith("    ")]
    commands = []
    for target in targets:
        lines = [line for line in ninja("commands", target).stdout.splitlines() if "qmllint" in line and "--json" in line]
        if lines:
            commands.append(lines[-1])
    if not commands:
        print(f"no qmllint commands in {build}")
        return None
    return commands


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    for stale in build.glob("*_qmllint.json"):
        stale.unlink()
    # Each module's qmllint command line, as the build wrote it, is run on its own: building the
    # targets instead would first let the build check itself (globbed folders, generated files) and
    # could compile C++ again, which a check must never do. What qmllint reads (the qml/ folder,
    # the type registrations, the resources) is made by the ordinary build. A command fails on any
    # warning; the reports are read below, so go on past failures.
    commands = module_commands(build)
    if commands is None:
        return 1
    for command in commands:
        subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, check=False)
    reports = sorted(build.glob("*_qmllint.json"))
    if not reports:
        print(f"no qmllint reports in {build}: is it a configured build with QML modules?")
        return 1
    ids = {}
    adapters = page_adapters(pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    files = 0
    for report in reports:
        for entry in json.loads(report.read_text(encoding="utf-8"))["files"]:
            files += 1
            path = pathlib.Path(entry["filename"])
            for warning in entry.get("warnings", []):
                if warning.get("type") not in ("warning", "critical"):
                    continue
                message = warning.get("message", "")
                if message == "Unqualified access" and "charOffset" in warning:
                    used = name_at(path, warning["charOffset"], warning.get("length", 0))
                    if used in ids_of(path, ids):
                        continue
                if DYNAMIC.match(message):
                    continue
                binding = PAGE_ADAPTER_BINDING.match(message)
                if binding and binding.group(1) in adapters:
                    continue
                if message.startswith(DEFAULT_PROPERTY) and "charOffset" in warning:
                    if name_at(path, warning["charOffset"], warning.get("length", 0)) in adapters:
                        continue
                faults.append(f"{path}:{warning.get('line')}:{warning.get('column')}: {warning.get('message')}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} qmllint warning(s) in {files} file(s) of {len(reports)} module(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
