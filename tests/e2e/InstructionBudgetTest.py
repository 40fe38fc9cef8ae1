#!/usr/bin/env python3
"""What a conversion costs, counted rather than timed: the instructions the program runs per byte of
a reader's bench input (bench/gen_*.py, 256 KiB, the same bytes every time), counted by valgrind and
held to the budget that instruction-budgets.txt beside this file gives the reader. A count does not
follow the machine's load, so a reader that has become slower fails here on any machine, where a
timed test would fail on a busy one and pass on a quiet one.

    InstructionBudgetTest.py --program VARNELLE --reader NAME [--skip REASON]
    InstructionBudgetTest.py --program VARNELLE --reader NAME --measure     (prints the figure only)

Exits 77, which CTest counts as skipped, with --skip (a build whose counts the budgets do not hold
for: the sanitizers', an unoptimised one) or where valgrind is missing; on CI (CI=true) a missing
valgrind fails instead.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
BENCH = HERE.parent.parent / "bench"
BUDGETS = HERE / "instruction-budgets.txt"
SKIPPED = 77
INPUT_MB = 0.25

# reader: its generator in bench/, the arguments after OUTPUT MEGABYTES, and the input's file name.
INPUTS = {
    "wp5": ("gen_wp5.py", [], "input.wp"),
    "wp6": ("gen_wp6.py", [], "input.wp"),
    "utf8": ("gen_text.py", ["utf8"], "input.txt"),
    "utf16le": ("gen_text.py", ["utf16le"], "input.txt"),
    "t602": ("gen_text.py", ["t602"], "input.txt"),
    "rtf": ("gen_rtf.py", [], "input.rtf"),
    "html": ("gen_html.py", [], "input.html"),
    "docbook": ("gen_docbook.py", [], "input.xml"),
    "abw": ("gen_abw.py", [], "input.abw"),
}


def read_budgets():
    """reader -> (instructions per byte, note), from the lines that are not comments."""
    budgets = {}
    for number, line in enumerate(BUDGETS.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = line.split(None, 2)
        try:
            budgets[fields[0]] = (float(fields[1]), fields[2] if len(fields) > 2 else "")
        except (IndexError, ValueError):
            sys.exit(f"{BUDGETS}:{number}: expected READER INSTRUCTIONS_PER_BYTE NOTE, got {line!r}")
    return budgets


def count_instructions(valgrind, program, reader, folder):
    """The instructions of one conversion of the reader's bench input, and the input's size."""
    generator, extra, name = INPUTS[reader]
    source = folder / name
    subprocess.run([sys.executable, str(BENCH / generator), str(source), str(INPUT_MB), *extra], check=True)
    counts = folder / "cachegrind.out"
    # Cachegrind without its cache model counts the instructions (callgrind gives the same total, a
    # quarter slower). The start is counted too, under an environment of its own: the loader's work
    # follows the environment's size, and the locale chooses the message catalogue.
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "HOME": str(folder)}
    run = subprocess.run([valgrind, "--tool=cachegrind", "--cache-sim=no", f"--cachegrind-out-file={counts}",
                          program, name, "output.tex", "-S"], cwd=folder, env=environment,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"valgrind {program} {name} exited with {run.returncode}:\n{run.stderr[-3000:]}")
    for line in counts.read_text().splitlines():
        if line.startswith("summary:"):
            return int(line.split()[1]), source.stat().st_size
    sys.exit(f"{counts} holds no total")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--reader", required=True, choices=sorted(INPUTS))
    parser.add_argument("--skip", help="why this build is not measured")
    parser.add_argument("--measure", action="store_true", help="print the figure, against no budget")
    arguments = parser.parse_args()
    arguments.program = os.path.abspath(arguments.program)
    if arguments.skip:
        print(f"skipped: {arguments.skip}")
        return SKIPPED
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        if os.environ.get("CI") == "true":
            print("valgrind is not installed; the instruction budgets need it (tools/install-deps)")
            return 1
        print("skipped: valgrind is not installed (tools/install-deps installs it)")
        return SKIPPED
    budget = None
    if not arguments.measure:
        budgets = read_budgets()
        if arguments.reader not in budgets:
            sys.exit(f"{BUDGETS} gives {arguments.reader} no budget")
        budget, note = budgets[arguments.reader]
    with tempfile.TemporaryDirectory(prefix="varnelle-budget-") as folder:
        instructions, size = count_instructions(valgrind, arguments.program, arguments.reader, pathlib.Path(folder))
    per_byte = instructions / size
    if budget is None:
        print(f"{arguments.reader} {per_byte:.1f} ({instructions} instructions, {size} bytes)")
        return 0
    print(f"{arguments.reader}: {per_byte:.1f} instructions a byte ({instructions:,} over {size:,} bytes of "
          f"bench input), budget {budget:g} ({note})")
    if per_byte > budget:
        generator = INPUTS[arguments.reader][0]
        print(f"FAILED: {arguments.reader} takes {per_byte / budget:.2f} times its budget. A change made it slower "
              f"(valgrind --tool=callgrind and callgrind_annotate on the input of bench/{generator} show where), "
              f"or the cost is worth it and {BUDGETS.name} takes the new figure")
        return 1
    print(f"within the budget ({per_byte / budget:.2f} of it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
