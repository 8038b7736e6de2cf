#!/usr/bin/env python3
"""Lists the public writable data members of the classes in the core's headers.

A core class keeps its state private and gives read-only views and commands; a struct is a
plain value and may hold public fields. A public member that is static, const or constexpr is
no writable state.

    check_model_state.py TREE              lists them for TREE/src/core; exit 1 when any exists
    check_model_state.py --expect FIXTURE  compares the list for a fixture tree with
                                           FIXTURE/expected-members (exit 0 when they match)
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import fixture_lines  # noqa: E402

COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'', re.S)
CLASS_HEAD = re.compile(r"(?<!enum )\b(class|struct)\s+(\w+)[^;{()]*$")
ACCESS = re.compile(r"^(public|private|protected)\s*:\s*")
FUNCTION_HEAD_END = re.compile(r"\)\s*(const|noexcept|override|final|\s)*$")
NOT_DATA = re.compile(r"^(using|typedef|friend|static|const|constexpr|template|enum|struct|"
                      r"class|union|virtual|explicit|inline|~)\b")


def blank_out(text):
    """The text with comments and literals blanked, line breaks kept."""
    return COMMENT_OR_TEXT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def without_template_arguments(statement):
    while True:
        shorter = re.sub(r"<[^<>]*>", "", statement)
        if shorter == statement:
            return statement
        statement = shorter


def is_function(statement):
    head = re.split(r"[={]", without_template_arguments(statement), maxsplit=1)[0]
    return "(" in head or "operator" in head


def member_name(statement):
    head = re.split(r"[={;\[]", without_template_arguments(statement), maxsplit=1)[0]
    words = re.findall(r"\w+", head)
    return words[-1] if words else statement


class Scope:
    def __init__(self, kind, name, depth):
        self.kind, self.name, self.depth = kind, name, depth
        self.access = "public" if kind == "struct" else "private"


def public_members(path):
    """(line, class, member) for each public writable data member of a class in the file."""
    text = blank_out(open(path, encoding="utf-8", errors="replace").read())
    found, scopes, depth, statement, line, start_line = [], [], 0, "", 1, 1
    function_body = False
    for char in text:
        line += char == "\n"
        body = scopes[-1] if scopes and scopes[-1].depth == depth else None
        nested = scopes and depth > scopes[-1].depth  # a function body or a braced value
        if char == "{":
            head = None if nested else CLASS_HEAD.search(statement.strip())
            depth += 1
            if head:
                scopes.append(Scope(head.group(1), head.group(2), depth))
                statement = ""
            elif body is not None:
                # A body after a parameter list ends the declaration; other braces hold a value.
                function_body = FUNCTION_HEAD_END.search(statement) is not None
                statement += char
            elif not nested:
                statement = ""
        elif char == "}":
            depth -= 1
            if body is not None:  # the end of a class or struct
                scopes.pop()
                statement = ""
            elif scopes and scopes[-1].depth == depth:
                statement = "" if function_body else statement + char
                function_body = False
        elif nested:
            continue
        elif body is None:
            statement = "" if char == ";" else statement + char
        else:
            if not statement.strip():
                start_line = line
            statement += char
            access = ACCESS.match(statement.strip())
            if access:
                body.access = access.group(1)
                statement = ""
            elif char == ";":
                whole = " ".join(statement[:-1].split())
                statement = ""
                if (body.kind == "class" and body.access == "public" and whole
                        and not NOT_DATA.match(whole) and not is_function(whole)):
                    found.append((start_line, body.name, member_name(whole)))
    return found


def listing(root):
    core = os.path.join(root, "src", "core")
    lines = []
    for folder, folders, files in os.walk(core):
        folders.sort()
        for name in sorted(files):
            if name.endswith(".h"):
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                for number, owner, member in public_members(path):
                    lines.append(f"{relative}:{number}: {owner}::{member} is public and writable")
    return lines


def main(argv):
    if len(argv) == 3 and argv[1] == "--expect":
        return fixture_lines.matches(listing(argv[2]), argv[2], "expected-members")
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = listing(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
