#!/usr/bin/env python3
"""Checks of what the install puts on a user's machine, each run by CTest.

    check_install.py quiet COMMAND...        COMMAND exits 0 and writes nothing at all
    check_install.py appstream FILE          appstreamcli validates FILE with no error or warning
    check_install.py manpage FILE            the page renders with no warning (groff and man)
    check_install.py lintian                 lintian finds no error in the package named by
                                             KESTRO_PACKAGE (scripts/test sets it)
    check_install.py destdir BUILD ID BIN_TO_DATA BIN_TO_SOUND_MODULE
                                             `cmake --install` into a fresh DESTDIR lays out
                                             exactly the expected files, and they fit together

Exit status 0 when the check holds; 1 with one line per fault otherwise; 77 when it cannot run.
"""
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env)


def check_quiet(command):
    result = run(command)
    faults = []
    if result.returncode != 0:
        faults.append(f"{command[0]} exits {result.returncode}")
    if result.stdout or result.stderr:
        faults.append(f"{command[0]} says: {result.stdout}{result.stderr}")
    return faults


def check_appstream(path):
    result = run(["appstreamcli", "validate", "--no-net", "--no-color", path])
    faults = []
    if result.returncode != 0:
        faults.append(f"appstreamcli exits {result.returncode}")
    for line in (result.stdout + result.stderr).splitlines():
        if line.startswith(("E:", "W:")):
            faults.append(line)
    return faults


def check_manpage(path):
    faults = []
    groff = run(["groff", "-ww", "-man", "-z", path])
    if groff.returncode != 0 or groff.stderr:
        faults.append(f"groff: exit {groff.returncode}: {groff.stderr.strip()}")
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    man = run(["man", "--warnings", "-l", path], env=env)
    if man.returncode != 0 or man.stderr:
        faults.append(f"man: exit {man.returncode}: {man.stderr.strip()}")
    for section in ("NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
        if f"\n{section}\n" not in man.stdout:
            faults.append(f"{path}: no section {section}")
    return faults


def check_lintian():
    package = os.environ.get("KESTRO_PACKAGE")
    if not package:
        print("KESTRO_PACKAGE names no package: scripts/test makes one", file=sys.stderr)
        sys.exit(SKIP)
    if not os.path.isfile(package):
        return [f"the package {package} is missing: scripts/package makes it"]
    result = run(["lintian", "--no-cfg", package])
    print(result.stdout, end="")
    faults = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    if result.returncode not in (0, 1) or (result.returncode == 1 and not faults):
        faults.append(f"lintian exits {result.returncode}: {result.stderr.strip()}")
    return faults


def png_size(path):
    with open(path, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def expected_files(app_id, sound_module):
    files = {
        sound_module,
        "usr/bin/zuraravid",
        "usr/bin/kestro-report",
        f"usr/share/applications/{app_id}.desktop",
        f"usr/share/metainfo/{app_id}.metainfo.xml",
        f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
        "usr/share/man/man1/zuraravid.1.gz",
        "usr/share/man/man1/kestro-report.1.gz",
        "usr/share/qor-kestro/alertB.wav",
        "usr/share/qor-kestro/Kestro.htm",
        "usr/share/doc/qor-kestro/changelog.gz",
        "usr/share/doc/qor-kestro/copyright",
    }
    files |= {f"usr/share/icons/hicolor/{n}x{n}/apps/{app_id}.png" for n in ICON_SIZES}
    return files


def check_destdir(build, app_id, bin_to_data, bin_to_sound_module):
    root = tempfile.mkdtemp(prefix="kestro-destdir-")
    try:
        env = dict(os.environ, DESTDIR=root)
        result = run(["cmake", "--install", build, "--prefix", "/usr"], env=env)
        if result.returncode != 0:
            return [f"cmake --install exits {result.returncode}: {result.stderr.strip()}"]
        found = set()
        for folder, _, names in os.walk(root):
            for name in names:
                found.add(os.path.relpath(os.path.join(folder, name), root))
        # The sound module lies where the program looks for it from its own folder.
        sound_module = os.path.relpath(
            os.path.normpath(os.path.join(root, "usr/bin", bin_to_sound_module)), root)
        expected = expected_files(app_id, sound_module)
        faults = [f"missing: {f}" for f in sorted(expected - found)]
        faults += [f"not expected: {f}" for f in sorted(found - expected)]
        if faults:
            return faults
        usr = os.path.join(root, "usr")
        for program in ("zuraravid", "kestro-report"):
            if not os.access(os.path.join(usr, "bin", program), os.X_OK):
                faults.append(f"bin/{program} is not executable")
        with open(os.path.join(root, sound_module), "rb") as module:
            if b"example.kestro.QorKestro.SoundModule/" not in module.read():
                faults.append(f"{sound_module} is not the program's sound module")
        # The menu entry starts the installed program and shows the installed icon.
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(usr, "share/applications", app_id + ".desktop"))
        desktop = entry["Desktop Entry"]
        program = desktop["Exec"].split()[0]
        if not os.path.isfile(os.path.join(usr, "bin", program)):
            faults.append(f"Exec {program} is not an installed program")
        if desktop["Icon"] != app_id:
            faults.append(f"Icon {desktop['Icon']} is not the installed icon {app_id}")
        for n in ICON_SIZES:
            png = os.path.join(usr, f"share/icons/hicolor/{n}x{n}/apps/{app_id}.png")
            if png_size(png) != (n, n):
                faults.append(f"{png} is {png_size(png)}, not {n}x{n}")
        # The program finds its shared data from its own folder.
        data = os.path.normpath(os.path.join(usr, "bin", bin_to_data))
        if data != os.path.join(usr, "share/qor-kestro"):
            faults.append(f"the program looks for its data in {data}")
        metainfo = open(os.path.join(usr, "share/metainfo", app_id + ".metainfo.xml")).read()
        if f'<launchable type="desktop-id">{app_id}.desktop</launchable>' not in metainfo:
            faults.append("the metainfo does not launch the menu entry")
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    check, args = argv[1], argv[2:]
    tools = {"quiet": args[0] if args else "", "appstream": "appstreamcli", "manpage": "man",
             "lintian": "lintian", "destdir": "cmake"}
    if shutil.which(tools.get(check, "")) is None:
        print(f"{tools.get(check)} is not installed", file=sys.stderr)
        return SKIP
    if check == "quiet":
        faults = check_quiet(args)
    elif check == "appstream":
        faults = check_appstream(args[0])
    elif check == "manpage":
        faults = check_manpage(args[0])
    elif check == "lintian":
        faults = check_lintian()
    elif check == "destdir":
        faults = check_destdir(*args)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
