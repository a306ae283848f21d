#!/usr/bin/env bash
# Runs the README's run and install commands as they are written (the shell
# block after "<!-- steps: install -->"), in their order, in this checkout:
# on a fresh checkout (CI's, where .ci/release runs this first) the run
# command configures build-release/, builds the demo's part of it and runs
# the demo, and the install command must then find everything it installs.
# The installed tree is then checked by install_check.sh on a private
# MariaDB server of its own: moved whole, the guide's example built with the
# moved orbisan.pc alone starts and runs on a CRM database. The README's
# removal of an install runs on an install of the check's own, and
# build-release/install_manifest.txt is left as the check found it (the
# list of the user's own install).
#
#   readme_install_check.sh
set -uo pipefail
source "$(dirname "$0")/private_db.sh" readme_install

# The shell block of the README after the line "<!-- steps: $1 -->".
readme_block() {
  awk -v marker="<!-- steps: $1 -->" '$0 == marker {marked = 1; next}
       marked && $0 == "```sh" {inside = 1; next}
       inside && /^```$/ {exit}
       inside {print}' "$root/README.md"
}
steps=$(readme_block install)
[[ "$steps" == *"tools/demo/run.sh"*"cmake --install"* ]] ||
  { echo "no run and install commands in the README's install block: '$steps'" >&2; exit 1; }
[[ -e "$root/build-release" ]] && echo "readme_install_check: build-release/ exists already (not a fresh checkout)"
# The installs below write build-release/install_manifest.txt: the list of
# the user's own install is put back as it was (or none, when there was
# none) on the way out, and that is checked.
manifest=$root/build-release/install_manifest.txt
kept=$work/install_manifest.kept
manifest_sum() { if [[ -f "$manifest" ]]; then cksum <"$manifest"; else echo none; fi; }
found=$(manifest_sum)
[[ -f "$manifest" ]] && cp -p "$manifest" "$kept"
restore_manifest() {
  if [[ -f "$kept" ]]; then cp -p "$kept" "$manifest"; else rm -f "$manifest"; fi
}
trap 'restore_manifest; finish' EXIT
printf '%s\n' "$steps" >"$work/steps.sh"
export P=$work/prefix
# The demo's server and this check's own install one data folder between them.
export ORB_MARIADB_TEMPLATE=$work/mariadb-template/data
(cd "$root" && bash -e -o pipefail "$work/steps.sh") >"$work/out" 2>&1 ||
  { echo "the README's run and install commands failed:" >&2; tail -n 40 "$work/out" >&2; exit 1; }
[[ -f "$P/lib/pkgconfig/orbisan.pc" ]] || { echo "the README's install made no orbisan.pc" >&2; exit 1; }

# The README's removal of an install, on an install of the check's own: no
# file of it is left.
removal=$(readme_block uninstall)
[[ "$removal" == *install_manifest.txt* ]] || { echo "no removal in the README's uninstall block: '$removal'" >&2; exit 1; }
cmake --install "$root/build-release" --prefix "$work/removed" >"$work/out" 2>&1 &&
  (cd "$root" && bash -e -o pipefail -c "$removal") >>"$work/out" 2>&1 ||
  { echo "the README's removal of an install failed:" >&2; tail -n 20 "$work/out" >&2; exit 1; }
left=$(find "$work/removed" ! -type d)
[[ -z "$left" ]] || { echo "the README's removal left files of the install:" >&2; echo "$left" >&2; exit 1; }

sock=$(private_db_start) ||
  { echo "the MariaDB server did not start" >&2; exit 1; }
ORB_TEST_MARIADB_SOCKET=$sock bash "$root/tests/lib/install_check.sh" "$root/build-release" cmake "$P" ||
  { echo "the tree the README's commands installed does not serve a host" >&2; exit 1; }
restore_manifest
[[ $(manifest_sum) == "$found" ]] ||
  { echo "build-release/install_manifest.txt is not as the check found it ($found): $(manifest_sum)" >&2; exit 1; }
echo "the README's run, install and removal commands ran; the moved tree served a host built with pkg-config alone;" \
  "build-release/install_manifest.txt is as it was"
