#!/usr/bin/env python3
"""Fails when a source file includes a file of a higher layer (docs/architecture.md, "Layers").

From the bottom: base/, platform/, the service locator and localization (app/di, app/l10n),
shared application code (app/common, app/constants), features (app/features/*, app/ota_updater),
pages that compose features (app/pages), and the composition (app/*.cpp, app/startup,
app/di/modules, app/di/providers). A file may include its own layer and the layers below it.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer(path: str):
    parts = path.split("/")
    if parts[0] == "base":
        return 0, "base"
    if parts[0] == "platform":
        return 1, "platform"
    if parts[0] != "app" or len(parts) < 2:
        return None
    if parts[1] == "di":
        if len(parts) > 3 and parts[2] in ("modules", "providers"):
            return 6, "composition"
        return 2, "service locator"
    if parts[1] == "l10n":
        return 2, "localization"
    if parts[1] in ("common", "constants"):
        return 3, "shared application code"
    if parts[1] in ("features", "ota_updater"):
        return 4, "features"
    if parts[1] == "pages":
        return 5, "pages"
    return 6, "composition"


def main() -> int:
    faults = []
    for top in ("base", "platform", "app"):
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            name = source.relative_to(ROOT).as_posix()
            own = layer(name)
            for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
                target = layer(included)
                if own and target and target[0] > own[0]:
                    faults.append(f"{name}: includes {included} ({own[1]} may not include {target[1]})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} upward include(s)")
        return 1
    print("no upward includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
