#!/bin/sh
# Export and import of the large notebook (200,000 pages) as whole zabo-doc processes, each beside
# a plain program moving the same bytes in the same number of files, all in one run:
#   export html      beside  cat of the page into a new file
#   export markdown  beside  cp -r of the exported folder
#   import markdown  beside  cp -r of the folder and cat of all its files
# Prints the median wall and processor time of RUNS runs and the largest peak memory of each.
#
#   bench/interchange_processes.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-3}
tool="$build/bin/zabo-doc"
work=$(mktemp -d "${TMPDIR:-/tmp}/zabo-interchange-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/write_large_notebook" "$work/large.zbd"
size=$(stat -c %s "$work/large.zbd")
# The outputs the baselines copy, made once beforehand.
"$tool" export "$work/large.zbd" "$work/page.html" --format html
"$tool" export "$work/large.zbd" "$work/folder" --format markdown
html_size=$(stat -c %s "$work/page.html")
folder_files=$(find "$work/folder" -type f | wc -l)
folder_bytes=$(du -sb --apparent-size "$work/folder" | cut -f1)
cat "$work/large.zbd" "$work/page.html" >/dev/null

clean() {
  rm -rf "$work/out.html" "$work/out" "$work/copy" "$work/out.zbd"
  sync
}
. "$(dirname "$0")/process_timing.sh"

: >"$work/results.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  measure "export-html" "$tool" export "$work/large.zbd" "$work/out.html" --format html
  measure "cat-html" sh -c 'cat "$1" >"$2"' sh "$work/page.html" "$work/out.html"
  measure "export-md" "$tool" export "$work/large.zbd" "$work/out" --format markdown
  measure "cp-r" cp -r "$work/folder" "$work/copy"
  measure "import-md" "$tool" import "$work/folder" "$work/out.zbd"
  measure "cat-files" sh -c 'cd "$1" && find . -type f -print0 | xargs -0 cat >/dev/null' sh "$work/folder"
  i=$((i + 1))
done

echo "Notebook: $size bytes, 200,000 pages. HTML: $html_size bytes. Markdown: $folder_files files, $folder_bytes bytes."
echo "Medians of $runs runs, largest peak memory; 'x file' is peak memory / notebook size."
report "$size" cat-html export-html cat-html export-md cp-r import-md cat-files
