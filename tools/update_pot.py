#!/usr/bin/env python3
"""Regenerates po/varnelle.pot, the template of the message catalogue, from the program's sources
with xgettext: every text marked with _() or N_() (and the standard gettext calls).

    tools/update_pot.py          rewrite po/varnelle.pot
    tools/update_pot.py --check  exit 1 when the committed po/varnelle.pot differs from what the
                                 sources give

The template leaves out the POT-Creation-Date line, so that running the tool on unchanged sources
gives an identical file; the date says nothing that the history of the file does not.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATE = ROOT / "po" / "varnelle.pot"
SOURCE_DIRS = ["utils", "charsets", "core", "readers", "equations", "images", "pictures", "app"]
SOURCE_SUFFIXES = {".cpp", ".h"}
XGETTEXT_OPTIONS = [
    "--language=C++",
    "--keyword=_",
    "--keyword=N_",
    "--from-code=UTF-8",
    "--sort-by-file",
    "--add-location=file",  # no line numbers: moving code does not change the template
    "--add-comments=TRANSLATORS:",
    "--package-name=varnelle",
    "--force-po",  # an empty template still gets its header
    "--output=-",
]


def fail(message):
    print(f"update_pot: {message}", file=sys.stderr)
    sys.exit(2)


def sources():
    """The source files, relative to the checkout so that the references in the template are too,
    in a fixed order."""
    found = []
    for name in SOURCE_DIRS:
        directory = ROOT / name
        if directory.is_dir():
            found.extend(p.relative_to(ROOT).as_posix() for p in directory.rglob("*")
                         if p.is_file() and p.suffix in SOURCE_SUFFIXES)
    return sorted(found)


def generate():
    xgettext = shutil.which("xgettext")
    if xgettext is None:
        fail("xgettext is not on PATH (it comes with GNU gettext)")
    # xgettext's own messages and its header texts in the one form that does not depend on the user.
    env = dict(os.environ, LC_ALL="C", LANGUAGE="")
    result = subprocess.run([xgettext, *XGETTEXT_OPTIONS, "--files-from=-"], cwd=ROOT, env=env,
                            input="".join(f"{name}\n" for name in sources()), capture_output=True,
                            text=True, encoding="utf-8")
    if result.returncode != 0:
        fail(f"xgettext failed:\n{result.stderr}")
    if result.stderr:
        sys.stderr.write(result.stderr)
    return re.sub(r'^"POT-Creation-Date: [^"]*"\n', "", result.stdout, flags=re.MULTILINE)


def main():
    args = sys.argv[1:]
    if args not in ([], ["--check"]):
        fail("usage: update_pot.py [--check]")
    template = generate()
    if args == ["--check"]:
        committed = TEMPLATE.read_text(encoding="utf-8") if TEMPLATE.exists() else None
        if committed != template:
            print(f"update_pot: {TEMPLATE.relative_to(ROOT)} is out of date; run tools/update_pot.py",
                  file=sys.stderr)
            sys.exit(1)
        return
    TEMPLATE.parent.mkdir(exist_ok=True)
    TEMPLATE.write_text(template, encoding="utf-8")


if __name__ == "__main__":
    main()
