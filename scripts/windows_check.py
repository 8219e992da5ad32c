#!/usr/bin/env python3
"""Windows compile check: what can be checked of the Windows build on a Linux machine.

1. No file of ours includes a header that Windows compilers lack (POSIX system headers, the
   Itanium C++ ABI's <cxxabi.h>, ...) outside a preprocessor condition.
2. Every Windows-only source (the win32/ folders, the runner's Qt engine included), every file
   with a platform branch (_WIN32, Q_OS_WIN, Q_OS_LINUX, __has_include, ...) and every file that
   includes one of those headers is compiled, syntax only, by the mingw-w64 cross compiler for 64-bit Windows: the Windows branches are taken,
   against the Windows headers of mingw-w64 and the Linux build's Qt, QCoro, libzip and zlib
   headers, with the definitions a Windows Qt build sets. Each file gets the include folders and
   definitions of its own target from the build's compile_commands.json (a Windows-only file
   those of the nearest file of its area).

What this cannot prove is written down in docs/windows.md ("What the Linux check proves").

Usage: windows_check.py BUILD_DIR [--jobs N] [--list] [FILE...]   (FILE: only these of the set)
Exit code 0 when both parts pass, 1 otherwise, 77 when the cross compiler is missing.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SOURCE_ROOT = Path(__file__).resolve().parent.parent
COMPILER = "x86_64-w64-mingw32-g++"
# the folders of our own code; tests and benchmarks only go through the include rule
COMPILED_FOLDERS = ("base", "platform", "app", "cli", "runner")
LINTED_FOLDERS = COMPILED_FOLDERS + ("tests", "bench", "fuzz")
# a file whose text names a platform has a branch that only another platform takes
PLATFORM_BRANCH = re.compile(r"\b(Q_OS_WIN|Q_OS_LINUX|Q_OS_UNIX|Q_OS_MACOS|_WIN32|_WIN64|WIN32|_MSC_VER|__linux__|__unix__|__APPLE__)\b|__has_include")

# Headers that Microsoft's compiler and the Windows SDK do not have. <sys/types.h>, <sys/stat.h>,
# <sys/timeb.h>, <sys/utime.h> and <sys/locking.h> exist there and are allowed.
WINDOWS_SYS_HEADERS = {"sys/types.h", "sys/stat.h", "sys/timeb.h", "sys/utime.h", "sys/locking.h"}
POSIX_ONLY_HEADERS = {
    "cxxabi.h", "execinfo.h", "unistd.h", "dlfcn.h", "fcntl.h", "pthread.h", "poll.h", "termios.h",
    "dirent.h", "libgen.h", "strings.h", "syslog.h", "pwd.h", "grp.h", "sched.h", "semaphore.h",
    "spawn.h", "glob.h", "fnmatch.h", "regex.h", "link.h", "elf.h", "features.h", "endian.h",
    "byteswap.h", "ucontext.h", "wordexp.h", "langinfo.h", "iconv.h", "netdb.h", "ifaddrs.h",
}
POSIX_ONLY_PREFIXES = ("sys/", "arpa/", "netinet/", "net/", "linux/", "bits/", "asm/")

# What a Windows build of Qt and of this project defines (Qt's CMake for MinGW, our CMakeLists)
WINDOWS_DEFINES = [
    "-DUNICODE", "-D_UNICODE", "-DWIN32", "-DMINGW_HAS_SECURE_API=1",
    "-D_WIN32_WINNT=0x0A00", "-DWINVER=0x0A00", "-DNOMINMAX",
]
# the runner's own (runner/win32/CMakeLists.txt)
RUNNER_DEFINES = ["-DUNICODE", "-D_UNICODE", "-DNOMINMAX", "-D_WIN32_WINNT=0x0A00", "-DWINVER=0x0A00"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
CONDITION_OPEN = re.compile(r"^\s*#\s*if(n?def)?\b")
CONDITION_CLOSE = re.compile(r"^\s*#\s*endif\b")


def is_posix_only(header):
    if header in WINDOWS_SYS_HEADERS:
        return False
    return header in POSIX_ONLY_HEADERS or header.startswith(POSIX_ONLY_PREFIXES)


def our_files(folders, suffixes=(".cpp", ".h")):
    for folder in folders:
        for path in sorted((SOURCE_ROOT / folder).rglob("*")):
            if path.suffix in suffixes and path.is_file():
                yield path


def lint_includes():
    """Part 1: the POSIX-only includes that no condition guards."""
    problems = []
    for path in our_files(LINTED_FOLDERS):
        depth = 0
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            if CONDITION_OPEN.match(line):
                depth += 1
            elif CONDITION_CLOSE.match(line):
                depth = max(0, depth - 1)
            else:
                match = INCLUDE.match(line)
                if match and depth == 0 and is_posix_only(match.group(1)):
                    problems.append(
                        f"{path.relative_to(SOURCE_ROOT)}:{number}: <{match.group(1)}> does not exist on Windows; "
                        "include it only inside a condition for the platforms that have it")
    return problems


def windows_sources():
    """The files of part 2: Windows-only files and files with a platform branch."""
    selected = []
    for path in our_files(COMPILED_FOLDERS):
        relative = path.relative_to(SOURCE_ROOT).as_posix()
        if path.suffix == ".h" and path.with_suffix(".cpp").exists():
            continue  # compiled with its source
        text = path.read_text(encoding="utf-8", errors="replace")
        posix_include = any(is_posix_only(m.group(1)) for m in map(INCLUDE.match, text.splitlines()) if m)
        if "/win32/" in f"/{relative}" or PLATFORM_BRANCH.search(text) or posix_include:
            selected.append(path)
    return selected


def load_commands(build_dir):
    database = Path(build_dir) / "compile_commands.json"
    if not database.is_file():
        sys.exit(f"windows_check: {database} is missing (configure the build first)")
    commands = {}
    for entry in json.loads(database.read_text()):
        file = Path(entry["directory"], entry["file"]).resolve()
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        for source in sources_of(file):
            try:
                source.relative_to(SOURCE_ROOT)
            except ValueError:
                continue  # generated files of the build
            commands[source] = arguments
    return commands


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)


def sources_of(file):
    """The sources a compile command compiles: the file itself, or in a unity build (the ci
    preset) the sources that a combined file of the build includes."""
    if file.parent.name == "Unity" and file.suffix == ".cxx" and file.is_file():
        return [Path(included).resolve() for included in UNITY_INCLUDE.findall(file.read_text())]
    return [file]


def nearest_command(path, commands):
    """The command of the file itself, else of the file of ours closest to it in the tree."""
    if path in commands:
        return commands[path]
    best, best_length = None, -1
    for candidate, arguments in commands.items():
        common = len(os.path.commonpath([candidate.parent, path.parent]).split(os.sep))
        if common > best_length:
            best, best_length = arguments, common
    return best


def translate(arguments, staging):
    """Keeps the include folders and definitions of a Linux command; adds the Windows ones."""
    kept = []
    iterator = iter(arguments[1:])
    for argument in iterator:
        if argument in ("-isystem", "-I", "-include"):
            value = next(iterator, "")
            kept += [argument, value.replace("/mkspecs/linux-g++", "/mkspecs/win32-g++")]
        elif argument.startswith(("-D", "-I", "-std=")) or argument == "-fcoroutines":
            kept.append(argument.replace("/mkspecs/linux-g++", "/mkspecs/win32-g++"))
    return [COMPILER, "-fsyntax-only", "-Wall", "-Wextra", "-Werror", *WINDOWS_DEFINES, *kept, "-isystem", str(staging)]


def make_staging(folder):
    """Third-party headers that live directly in /usr/include on Linux, where the cross compiler
    must not look as a whole (glibc's headers are there)."""
    for name in ("zip.h", "zipconf.h", "zlib.h", "zconf.h"):
        source = Path("/usr/include") / name
        if source.exists():
            (folder / name).symlink_to(source)


def check_file(path, commands, staging, scratch):
    relative = path.relative_to(SOURCE_ROOT).as_posix()
    if relative.startswith("runner/"):
        # the runner's sources: the include folders of the Linux runner (Qt Gui, Quick) and the
        # definitions of the Win32 runner's own build
        base = commands.get(SOURCE_ROOT / "runner/main.cpp") or nearest_command(path, commands)
        command = translate(base, staging) + RUNNER_DEFINES
    else:
        command = translate(nearest_command(path, commands), staging)
    if path.suffix == ".h":
        unit = scratch / (relative.replace("/", "_") + ".cpp")
        unit.write_text(f'#include "{path}"\n')
        target = unit
    else:
        target = path
    result = subprocess.run(command + [str(target)], capture_output=True, text=True, cwd=SOURCE_ROOT)
    return relative, result.returncode, (result.stdout + result.stderr).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("KORVANE_WINDOWS_CHECK_JOBS", "2")))
    parser.add_argument("--list", action="store_true", help="print the compiled files and stop")
    parser.add_argument("only", nargs="*", help="compile only these files (paths from the source root)")
    options = parser.parse_args()

    sources = windows_sources()
    if options.only:
        wanted = {(SOURCE_ROOT / name).resolve() for name in options.only}
        sources = [path for path in sources if path in wanted]
    if options.list:
        print("\n".join(p.relative_to(SOURCE_ROOT).as_posix() for p in sources))
        return 0
    failed = False
    problems = lint_includes()
    for problem in problems:
        print(problem)
    if problems:
        failed = True
    print(f"includes: {'FAILED' if problems else 'ok'}")

    if shutil.which(COMPILER) is None:
        print(f"windows_check: {COMPILER} is not installed (Debian package g++-mingw-w64-x86-64)")
        return 1 if failed else 77
    commands = load_commands(options.build_dir)
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        staging = scratch / "include"
        staging.mkdir()
        make_staging(staging)
        with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
            results = list(pool.map(lambda p: check_file(p, commands, staging, scratch), sources))
    for relative, code, output in results:
        print(f"{'ok    ' if code == 0 else 'FAILED'} {relative}")
        if code != 0:
            failed = True
            print(output)
    print(f"windows compile: {sum(1 for r in results if r[1] == 0)} of {len(results)} files compiled")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
