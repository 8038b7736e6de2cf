#!/usr/bin/env python3
"""Checks that the source layers keep their dependencies pointing down.

Every include is resolved the way the compiler finds it (a quoted name first beside the file
that includes it, then below src/, where each layer's include root leads), so a relative include
that climbs into another layer counts as an include of that layer.

- core includes only core/ and the standard library; platform and ui include only core; app
  includes core, platform and ui; tools (tools/) include core, platform and ui. Nothing includes
  app/ or tools/ from outside.
- Each core subsystem (a folder of src/core) declares the subsystems it depends on in its
  CMakeLists.txt (kestro_core_subsystem(NAME ... DEPENDS ...)); the declarations form no circle
  and a subsystem includes only itself and what it declares.
- No two files in different layers of src/ share a base name.

    check_layers.py TREE              checks a tree (the folder holding src/ and tools/); exit 1
                                      and one line per fault, else the order of the core
    check_layers.py --expect FIXTURE  checks the fixture tree FIXTURE and compares its faults
                                      with FIXTURE/expected-faults (exit 0 when they match)
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import fixture_lines  # noqa: E402

LAYERS = ("core", "platform", "ui", "app")
# The other layers each layer may include.
ALLOWED = {
    "core": (),
    "platform": ("core",),
    "ui": ("core",),
    "app": ("core", "platform", "ui"),
    "tools": ("core", "platform", "ui"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
STANDARD_HEADER = re.compile(r"^[a-z][a-z0-9_]*$")  # <vector>, <cstdint>, <string_view>
SUBSYSTEM = re.compile(r"kestro_core_subsystem\(\s*(\w+)([^)]*)\)", re.S)
SOURCE_EXTENSIONS = (".h", ".cpp")


class Tree:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.src = os.path.join(self.root, "src")

    def relative(self, path):
        return os.path.relpath(path, self.root)

    def layer_of(self, path):
        """The layer a resolved path lies in, or None outside src/ and tools/."""
        parts = self.relative(path).split(os.sep)
        if parts[0] == "tools":
            return "tools"
        if parts[0] == "src" and len(parts) > 2 and parts[1] in LAYERS:
            return parts[1]
        return None

    def subsystem_of(self, path):
        parts = self.relative(path).split(os.sep)
        return parts[2] if len(parts) > 3 and parts[:2] == ["src", "core"] else None

    def resolve(self, including, bracket, header):
        """The file an include names, or None for a header from outside the tree."""
        candidates = [os.path.join(self.src, header)]
        if bracket == '"':
            candidates.insert(0, os.path.join(os.path.dirname(including), header))
        for candidate in candidates:
            if os.path.isfile(candidate):
                return os.path.realpath(candidate)
        # A missing header still counts where its name places it: a climb out of the folder, or
        # a name that starts with a layer.
        if bracket == '"' and header.startswith("../"):
            return os.path.normpath(candidates[0])
        if header.split("/")[0] in LAYERS:
            return os.path.normpath(candidates[-1])
        return None

    def sources(self):
        tops = [os.path.join(self.src, layer) for layer in LAYERS]
        tops.append(os.path.join(self.root, "tools"))
        for top in tops:
            for folder, folders, files in os.walk(top):
                folders.sort()
                for name in sorted(files):
                    if name.endswith(SOURCE_EXTENSIONS):
                        yield os.path.join(folder, name)


def declared_subsystems(tree):
    """Each core subsystem's declared dependencies, and the faults of the declarations."""
    declared, faults = {}, []
    core = os.path.join(tree.src, "core")
    folders = sorted(os.listdir(core)) if os.path.isdir(core) else []
    for folder in folders:
        if not os.path.isdir(os.path.join(core, folder)):
            continue
        lists = os.path.join(core, folder, "CMakeLists.txt")
        text = open(lists, encoding="utf-8").read() if os.path.isfile(lists) else ""
        match = SUBSYSTEM.search(text)
        if not match:
            faults.append(f"src/core/{folder}: declares no kestro_core_subsystem")
            continue
        if match.group(1) != folder:
            faults.append(f"src/core/{folder}: declared as subsystem {match.group(1)}")
        words = match.group(2).split()
        declared[folder] = words[words.index("DEPENDS") + 1 :] if "DEPENDS" in words else []
    for name, depends in declared.items():
        for other in depends:
            if other not in declared:
                faults.append(f"src/core/{name}: depends on {other}, which is no subsystem")
    return declared, faults


def circle_in(declared):
    """One circle of the declared dependencies as a list of names, or None."""
    state = {}

    def visit(name, path):
        state[name] = "open"
        for other in declared.get(name, []):
            if state.get(other) == "open":
                return path[path.index(other) :] + [other]
            if other not in state:
                found = visit(other, path + [other])
                if found:
                    return found
        state[name] = "done"
        return None

    for name in sorted(declared):
        if name not in state:
            found = visit(name, [name])
            if found:
                return found
    return None


def layer_order(declared):
    """The subsystems with each one after everything it depends on."""
    order, placed = [], set()
    while len(order) < len(declared):
        ready = sorted(n for n in declared if n not in placed and placed.issuperset(declared[n]))
        if not ready:
            break  # a circle: circle_in names it
        order += ready
        placed.update(ready)
    return order


def faults_of_include(tree, declared, path, bracket, header):
    layer = tree.layer_of(path)
    target = tree.resolve(path, bracket, header)
    shown = f'"{header}"' if bracket == '"' else f"<{header}>"
    if target is None:
        if layer == "core" and bracket == '"':
            return [f"core includes {shown}, which is not in core"]
        if layer == "core" and not STANDARD_HEADER.match(header):
            return [f"core includes {shown}, not a standard header"]
        return []
    other = tree.layer_of(target)
    resolved = tree.relative(target)
    if other is None:
        return [f"{layer} includes {shown}, which is {resolved}, outside the layers"]
    if other != layer and other not in ALLOWED[layer]:
        return [f"{layer} includes {shown}, which is {resolved}"]
    if layer == "core":
        own, used = tree.subsystem_of(path), tree.subsystem_of(target)
        if own in declared and used != own and used not in declared[own]:
            return [f"core/{own} includes {shown}, which is {resolved}, of undeclared {used}"]
    return []


def check(root):
    tree = Tree(root)
    declared, faults = declared_subsystems(tree)
    circle = circle_in(declared)
    if circle:
        faults.append("the core subsystems depend in a circle: " + " -> ".join(circle))
    owners = {}
    for path in tree.sources():
        relative = tree.relative(path)
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if match:
                    for fault in faults_of_include(tree, declared, path, *match.groups()):
                        faults.append(f"{relative}:{number}: {fault}")
        layer = tree.layer_of(path)
        if layer == "tools":
            continue
        stem = os.path.splitext(os.path.basename(path))[0]
        other = owners.setdefault(stem, (layer, relative))
        if other[0] != layer:
            faults.append(f"{relative}: shares its base name with {other[1]}")
    order = layer_order(declared)
    return faults, order


def main(argv):
    if len(argv) == 3 and argv[1] == "--expect":
        return fixture_lines.matches(check(argv[2])[0], argv[2], "expected-faults")
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults, order = check(argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        print("every layer keeps its dependencies; the core's order, lowest first:")
        print("  " + " < ".join(order))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
