# Sourced by bench/word.sh and bench/word-lookups.sh after bench/measure.sh's bench_start: the
# generated Word 97 documents they read, kept between runs.
#
# LibreOffice writes each from bench/gen_html.py's HTML (`soffice --convert-to 'doc:MS Word 97'`), which
# takes minutes for the larger sizes (8 MB of HTML: about 3.5 minutes), so the documents are kept in
# $VARNELLE_BENCH_CACHE (default ~/.cache/varnelle-bench), in a folder named after the generator's
# and LibreOffice's versions: a changed generator or another LibreOffice makes them anew.

# word_bench_start [HTML_MB ...]: bench_start with the sizes of the Word benchmarks (default 1 2 4 8).
word_bench_start() {
  [ $# -gt 0 ] || set -- 1 2 4 8
  bench_start "$@"
}

# word_document MB: the path of the document from MB megabytes of HTML, made when it is not kept yet
# (the seconds LibreOffice took go to standard error).
word_document() {
  local mb="$1" key dir doc start
  command -v soffice >/dev/null || { echo "needs soffice (libreoffice-writer-nogui)" >&2; exit 1; }
  key=$( (cat "$here/gen_html.py"; soffice --version) | sha1sum | cut -c1-12)
  dir="${VARNELLE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnelle-bench}/word-$key"
  doc="$dir/doc$mb.doc"
  if [ ! -s "$doc" ]; then
    mkdir -p "$dir" "$work/lo"
    python3 "$here/gen_html.py" "$work/doc$mb.html" "$mb"
    start=$(date +%s.%N)
    soffice -env:UserInstallation="file://$work/lo-profile" --headless --norestore \
      --convert-to 'doc:MS Word 97' --outdir "$work/lo" "$work/doc$mb.html" >/dev/null 2>&1
    awk -v mb="$mb" -v s="$start" -v e="$(date +%s.%N)" \
      'BEGIN { printf "soffice wrote the document of %s MB of HTML in %.1f s\n", mb, e - s }' >&2
    [ -s "$work/lo/doc$mb.doc" ] || { echo "soffice wrote no document" >&2; exit 1; }
    # Kept under its name only once whole: an interrupted run leaves no half document behind.
    mv "$work/lo/doc$mb.doc" "$doc.part"
    mv "$doc.part" "$doc"
    rm -f "$work/doc$mb.html"
  fi
  printf '%s\n' "$doc"
}
