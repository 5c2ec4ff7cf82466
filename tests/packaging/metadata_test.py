#!/usr/bin/env python3
"""Checks the desktop entry and the AppStream metadata.

  metadata_test.py validators PACKAGING-DIR
      desktop-file-validate and appstreamcli accept both files without an
      error or a warning (hints, infos and pedantic notes are allowed).
  metadata_test.py consistent PACKAGING-DIR PROJECT-VERSION
      The two files, the icons and the project agree with one another where
      no validator can see it: the ids, the program name, the icon name, the
      product name and the release version.
"""

import configparser
import glob
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

APP_ID = "studio.pell.ZumoVellacor"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run_validator(command, package, bad_line):
    if not check(shutil.which(command[0]), f"{command[0]} is missing: install Debian's {package}"):
        return
    run = subprocess.run(command, capture_output=True, text=True)
    output = run.stdout + run.stderr
    print(f"$ {' '.join(command)}\n{output}")
    bad = [line for line in output.splitlines() if bad_line.search(line)]
    check(run.returncode == 0 and not bad,
          f"{command[0]} exited with {run.returncode} and reported: {bad}")


def validators(packaging):
    run_validator(["desktop-file-validate", os.path.join(packaging, APP_ID + ".desktop")],
                  "desktop-file-utils", re.compile(r": (error|warning): "))
    run_validator(["appstreamcli", "validate", "--no-net", "--no-color",
                   os.path.join(packaging, APP_ID + ".metainfo.xml")],
                  "appstream", re.compile(r"^[EW]: "))


def consistent(packaging, project_version):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive in desktop entries
    with open(os.path.join(packaging, APP_ID + ".desktop"), encoding="utf-8") as f:
        entry.read_file(f)
    desktop = entry["Desktop Entry"]
    meta = ET.parse(os.path.join(packaging, APP_ID + ".metainfo.xml")).getroot()

    check(meta.findtext("id") == APP_ID, f"metainfo id is {meta.findtext('id')!r}")
    launchable = meta.find("launchable[@type='desktop-id']")
    check(launchable is not None and launchable.text == APP_ID + ".desktop",
          "metainfo does not launch the desktop entry by its file name")

    # The installed executable is called zumo-vellacor; the menu starts it
    # by that name and software centres look it up by the same one.
    program = desktop.get("Exec", "").split()[0] if desktop.get("Exec") else ""
    check(program == "zumo-vellacor", f"Exec starts {program!r}")
    binaries = [b.text for b in meta.findall("provides/binary")]
    check(binaries == [program], f"metainfo provides binaries {binaries}, Exec starts {program!r}")

    # The icon name must match the files that are installed into the theme,
    # at every size, or menus show a blank square.
    icon = desktop.get("Icon", "")
    pngs = sorted(glob.glob(os.path.join(packaging, "icons", "*x*", "*.png")))
    svgs = sorted(glob.glob(os.path.join(packaging, "icons", "scalable", "*.svg")))
    check(pngs and svgs, "no icon files under packaging/icons")
    for path in pngs + svgs:
        stem = os.path.splitext(os.path.basename(path))[0]
        check(stem == icon, f"{os.path.relpath(path, packaging)} is not named after Icon={icon}")

    name = meta.find("name")
    check(name is not None and name.text == desktop.get("Name"),
          f"metainfo name {name.text if name is not None else None!r} "
          f"differs from Name={desktop.get('Name')!r}")

    # Releases are listed newest first; the newest must be the one built.
    releases = [r.get("version") for r in meta.findall("releases/release")]
    check(releases and releases[0] == project_version,
          f"the newest metainfo release is {releases[:1]}, the project is {project_version}")


def main(argv):
    if len(argv) == 3 and argv[1] == "validators":
        validators(argv[2])
    elif len(argv) == 4 and argv[1] == "consistent":
        consistent(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
