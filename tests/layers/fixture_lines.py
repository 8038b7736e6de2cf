"""Compares what a check reports for a fixture tree with the lines the fixture expects."""
import os


def matches(found, fixture, listed_in):
    """0 when `found` equals the lines of FIXTURE/LISTED_IN, else 1 with both printed."""
    with open(os.path.join(fixture, listed_in), encoding="utf-8") as listed:
        expected = [line.rstrip("\n") for line in listed if line.strip()]
    name = os.path.basename(os.path.normpath(fixture))
    if found == expected:
        print(f"{name}: the check reports exactly the {len(found)} lines it expects")
        return 0
    print(f"{name}: expected", *expected, sep="\n  ")
    print("found:", *found, sep="\n  ")
    return 1
