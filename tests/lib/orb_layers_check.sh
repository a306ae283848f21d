#!/usr/bin/env bash
# Checks the layering of src/ by the headers each file includes.
#
# Subsystems: every include of another subsystem's header ("<name>/...") is
# an edge its src/<subsystem>/deps.cmake declares, by linking orbisan_<name>
# or by naming it in the target's ORBISAN_USES property; and every declared
# edge goes down the layer order of the orbisan_subsystem() calls in
# CMakeLists.txt, except within the one allowed cycle (schema, store,
# adapter).
#
# Core modules: a module may include only itself and the modules below it (cmn
# and utl are one layer: collections raise alerts, operators fill collections).
#   msg (positional message formatter)  : nothing
#   osl (OS layer)                      : nothing
#   loc (message lists, locale layer)   : msg, osl
#   cmn (alerts, subsystems, registry)  : msg, osl, loc, and utl for the
#                                         collections its query operators fill
#   utl (memory, collections, strings)  : msg, osl, loc, cmn
#   clk (clock time, zones, clock texts): msg, osl, loc, cmn, utl
# Usage: orb_layers_check.sh path/to/src
set -euo pipefail
src="${1:?source directory}"
fail=0

# The layer order, bottom up.
mapfile -t order < <(sed -nE 's/^[[:space:]]*orbisan_subsystem\(([a-z]+)\).*/\1/p' "$src/../CMakeLists.txt")
if [ "${#order[@]}" -lt 2 ]; then
  echo "no orbisan_subsystem() calls found in $src/../CMakeLists.txt"
  exit 1
fi
declare -A rank=()
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
cycle=" schema store adapter "

for sub in "${order[@]}"; do
  deps="$src/$sub/deps.cmake"
  declared=" "
  if [ -f "$deps" ]; then
    declared+="$(sed 's/#.*//' "$deps" | grep -oE 'orbisan_[a-z]+' | sed 's/^orbisan_//' | sort -u | tr '\n' ' ')"
  fi
  for used in $declared; do
    [ "$used" = "$sub" ] && continue
    if [ -z "${rank[$used]:-}" ]; then
      echo "$deps: declares orbisan_$used, which is no subsystem"
      fail=1
    elif [ "${rank[$used]}" -gt "${rank[$sub]}" ] && ! { [[ "$cycle" == *" $sub "* ]] && [[ "$cycle" == *" $used "* ]]; }; then
      echo "$deps: $sub uses $used, which is above it in the layer order (${order[*]})"
      fail=1
    fi
  done
  while IFS=: read -r file used; do
    [ "$used" = "$sub" ] && continue
    [ -n "${rank[$used]:-}" ] || continue
    if [[ "$declared" != *" $used "* ]]; then
      echo "$file: $sub includes $used/, an edge $deps does not declare"
      fail=1
    fi
  done < <(grep -roE '#include "[a-z]+/' "$src/$sub" --include='*.h' --include='*.cpp' --include='*.c' |
           sed -E 's|#include "([a-z]+)/|\1|' | sort -u)
done
[ "$fail" -eq 0 ] && echo "subsystem layering holds (${order[*]})"
declare -A allowed=(
  [msg]="msg"
  [osl]="osl"
  [loc]="loc msg osl"
  [cmn]="cmn msg osl loc utl"
  [utl]="utl msg osl loc cmn"
  [clk]="clk msg osl loc cmn utl"
)
for module in "${!allowed[@]}"; do
  dir="$src/core/$module"
  [ -d "$dir" ] || { echo "missing module directory $dir"; fail=1; continue; }
  while IFS=: read -r file used; do
    ok=0
    for a in ${allowed[$module]}; do [ "$used" = "$a" ] && ok=1; done
    if [ "$ok" -eq 0 ]; then
      echo "$file: module $module includes core/$used (allowed: ${allowed[$module]})"
      fail=1
    fi
  done < <(grep -oE '#include "core/[a-z_]+/' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
           sed -E 's|#include "core/([a-z_]+)/|\1|')
done
[ "$fail" -eq 0 ] && echo "core layering holds"
exit "$fail"
