#!/usr/bin/env bash
# Compiles the sample documents of tests/tex with the style files of tex/:
# a LaTeX2e document and a LaTeX 2.09 one (\documentstyle, run in LaTeX2e's
# compatibility mode).  Together they must use every command and environment
# that the style files define; each is run twice (user lists and the table of
# contents are read back on the second run) and must finish without an error.
#
# Usage: compile-style.sh <source dir> <work dir>
# Exit status: 0 passed, 1 failed, 77 skipped (no latex; only outside CI).
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <source dir> <work dir>" >&2
  exit 2
fi
srcdir=$(cd "$1" && pwd)
workdir=$2
styledir=$srcdir/tex
sampledir=$srcdir/tests/tex
samples=(sample-latex2e sample-latex209)

# Text of a file without its TeX comments.
strip_comments() {
  sed -E 's/(^|[^\\])%.*/\1/' "$@"
}

# Every command and environment that the style files define for documents
# (internal names contain "@") must occur in one of the samples.
sample_text=$(cd "$sampledir" && strip_comments "${samples[@]/%/.tex}")
missing=()
while read -r name; do
  [ -n "$name" ] || continue
  grep -qE "\\\\${name}([^A-Za-z]|\$)" <<<"$sample_text" || missing+=("\\$name")
done < <(strip_comments "$styledir"/*.sty |
  grep -oE '\\(DeclareRobustCommand|newcommand\*?|providecommand\*?|def|gdef|let|newlength)\\[A-Za-z]+([^A-Za-z@]|$)' |
  sed -E 's/^.*\\([A-Za-z]+)[^A-Za-z]?$/\1/' |
  grep -vxE 'csname|expandafter|noexpand|relax' | sort -u)
while read -r env; do
  [ -n "$env" ] || continue
  grep -qF "\\begin{$env}" <<<"$sample_text" || missing+=("environment $env")
done < <(strip_comments "$styledir"/*.sty | grep -oE '\\newenvironment\{[A-Za-z]+\}' |
  sed -E 's/^.*\{([A-Za-z]+)\}$/\1/' | sort -u)
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: the sample documents do not use: ${missing[*]}"
  exit 1
fi

if ! command -v latex >/dev/null 2>&1; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: latex is not installed, and CI needs it for this test"
    exit 1
  fi
  echo "SKIP: latex is not installed"
  exit 77
fi

rm -rf "$workdir"
mkdir -p "$workdir"
cp "$sampledir"/*.tex "$sampledir"/*.eps "$workdir"/
cd "$workdir"

# Only the style files of this tree, then the installation's own.
export TEXINPUTS="$styledir//:"
passed=0
failed=0
for sample in "${samples[@]}"; do
  ok=1
  for run in 1 2; do
    if ! latex -interaction=nonstopmode -halt-on-error "$sample.tex" >"$sample.out$run" 2>&1; then
      ok=0
      echo "FAIL: $sample.tex, run $run:"
      grep -A 12 '^!' "$sample.log" || tail -n 30 "$sample.out$run"
      break
    fi
  done
  if [ $ok -eq 1 ]; then
    echo "ok: $sample.tex"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
