#!/usr/bin/env python3
"""Checks that the source layers keep their dependencies pointing down.

core includes only core/ and the standard library; platform never includes ui/ or app/;
ui never includes platform/ or app/. No two files in different layers share a base name.

    check_layers.py SRC_ROOT        checks a tree; exit 1 and one line per fault
    check_layers.py --self-test     shows that each rule catches its fault
"""
import os
import re
import sys
import tempfile

LAYERS = ("core", "platform", "ui", "app")
FORBIDDEN = {
    "core": ("platform/", "ui/", "app/"),
    "platform": ("ui/", "app/"),
    "ui": ("platform/", "app/"),
    "app": (),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
STANDARD_HEADER = re.compile(r"^[a-z][a-z0-9_]*$")  # <vector>, <cstdint>, <string_view>


def faults_of_file(layer, path, relative):
    faults = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{relative}:{number}: "
            if layer == "core":
                if bracket == '"' and not header.startswith("core/"):
                    faults.append(where + f'core includes "{header}"')
                elif bracket == "<" and not STANDARD_HEADER.match(header):
                    faults.append(where + f"core includes <{header}>, not a standard header")
            elif header.startswith(FORBIDDEN[layer]):
                faults.append(where + f'{layer} includes "{header}"')
    return faults


def check(src_root):
    faults = []
    owners = {}
    for layer in LAYERS:
        top = os.path.join(src_root, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                stem, extension = os.path.splitext(name)
                if extension not in (".h", ".cpp"):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, src_root)
                faults += faults_of_file(layer, path, relative)
                other = owners.setdefault(stem, (layer, relative))
                if other[0] != layer:
                    faults.append(f"{relative}: shares its base name with {other[1]}")
    return faults


def self_test():
    cases = {
        "core/a.h": '#include "platform/x.h"\n',
        "core/b.h": "#include <QString>\n",
        "core/c.h": "#include <sys/stat.h>\n",
        "ui/d.h": '#include "platform/linux/y.h"\n',
        "ui/e.h": '#include "app/demo.h"\n',
        "platform/f.h": '#include "ui/main_window.h"\n',
        "core/same.h": "#include <vector>\n",
        "ui/same.cpp": '#include "core/same.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for relative, text in cases.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        found = check(root)
    expected = ["core/a.h", "core/b.h", "core/c.h", "ui/d.h", "ui/e.h", "platform/f.h",
                "ui/same.cpp: shares"]
    missed = [e for e in expected if not any(f.startswith(e) for f in found)]
    if missed or len(found) != len(expected):
        print("the check misses or invents faults:", missed, found)
        return 1
    print(f"the check catches all {len(expected)} faults of the fixture")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        print("every layer keeps its dependencies")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
