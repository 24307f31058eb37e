# The start the scripts of the -O tests share (sourced): the kit's tools in
# $BIN or a skip, nasm or a failure, and a fresh work directory in $work
# (named after $KIT_WORK) that goes at exit.
for tool in orvik stubit dosvm; do
  [ -x "$BIN/$tool" ] || { echo "SKIPPED: $BIN/$tool is not built yet"; exit 77; }
done
command -v nasm >/dev/null 2>&1 || { echo "FAILED: nasm is not installed"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/orvik-$KIT_WORK.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
