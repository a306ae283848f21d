#!/usr/bin/env bash
# Checks that liborbisan.so exports exactly the symbols of the kept list
# (tests/lib/orb_exports.txt): one demangled name a line, sorted. The list
# the linker applies is src/liborbisan.map; a new export is a deliberate
# change of both files. The linker's own markers and AddressSanitizer's
# "__odr_asan." twins of exported globals are passed over.
# Usage: orb_exports_check.sh path/to/liborbisan.so path/to/orb_exports.txt
# With --print instead of the list's path: prints what the library exports,
# in the list's form.
set -euo pipefail

lib="${1:?library path}"
kept="${2:?kept list path, or --print}"

command -v nm >/dev/null || { echo "nm not found (package binutils)"; exit 1; }
[ -f "$lib" ] || { echo "no library at $lib"; exit 1; }

exported() {
  nm -D --defined-only "$lib" | awk '{print $NF}' |
    grep -vE '^(__bss_start|_edata|_end|_init|_fini|__odr_asan\..*)$' |
    c++filt | LC_ALL=C sort -u
}

if [ "$kept" = "--print" ]; then
  exported
  exit 0
fi
[ -f "$kept" ] || { echo "no kept list at $kept"; exit 1; }

have="$(exported)"
want="$(grep -vE '^(#|$)' "$kept" | LC_ALL=C sort -u)"
if [ -z "$have" ]; then
  echo "liborbisan.so exports nothing"
  exit 1
fi
if [ "$have" != "$want" ]; then
  echo "liborbisan.so's exports differ from $kept ('-' kept only, '+' exported only):"
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$have") | grep -E '^[<>]' | sed -e 's/^</-/' -e 's/^>/+/'
  exit 1
fi
echo "liborbisan.so exports the $(printf '%s\n' "$have" | wc -l) symbols of the kept list"
