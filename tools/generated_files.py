"""What every table generator of tools/ does with its output: write the files, or with --check
fail when the committed files differ from what the data gives."""
import pathlib
import sys


def write_or_check(tool, outputs):
    """outputs maps each path to the text it must hold."""
    if sys.argv[1:] == ["--check"]:
        stale = [path.name for path, text in outputs.items()
                 if not path.exists() or path.read_text(encoding="utf-8") != text]
        if stale:
            sys.exit(f"{tool}: out of date, rerun tools/{tool}.py: " + ", ".join(stale))
        return
    if sys.argv[1:]:
        sys.exit(f"usage: tools/{tool}.py [--check]")
    for path, text in outputs.items():
        pathlib.Path(path).write_text(text, encoding="utf-8")
