#!/usr/bin/env bash
# Runs the README's run and install commands as they are written (the shell
# block after "<!-- steps: install -->"), in their order, in this checkout:
# on a fresh checkout (CI's, where .ci/release runs this first) the run
# command configures build-release/, builds the demo's part of it and runs
# the demo, and the install command must then find everything it installs.
# The installed tree is then checked by install_check.sh on a private
# MariaDB server of its own: moved whole, the guide's example built with the
# moved orbisan.pc alone starts and runs on a CRM database.
#
#   readme_install_check.sh
set -uo pipefail
source "$(dirname "$0")/private_db.sh" readme_install

steps=$(awk '$0 == "<!-- steps: install -->" {marked = 1; next}
             marked && $0 == "```sh" {inside = 1; next}
             inside && /^```$/ {exit}
             inside {print}' "$root/README.md")
[[ "$steps" == *"tools/demo/run.sh"*"cmake --install"* ]] ||
  { echo "no run and install commands in the README's install block: '$steps'" >&2; exit 1; }
[[ -e "$root/build-release" ]] && echo "readme_install_check: build-release/ exists already (not a fresh checkout)"
printf '%s\n' "$steps" >"$work/steps.sh"
export P=$work/prefix
# The demo's server and this check's own install one data folder between them.
export ORB_MARIADB_TEMPLATE=$work/mariadb-template/data
(cd "$root" && bash -e -o pipefail "$work/steps.sh") >"$work/out" 2>&1 ||
  { echo "the README's run and install commands failed:" >&2; tail -n 40 "$work/out" >&2; exit 1; }
[[ -f "$P/lib/pkgconfig/orbisan.pc" ]] || { echo "the README's install made no orbisan.pc" >&2; exit 1; }

sock=$(private_db_start) ||
  { echo "the MariaDB server did not start" >&2; exit 1; }
ORB_TEST_MARIADB_SOCKET=$sock bash "$root/tests/lib/install_check.sh" "$root/build-release" cmake "$P" ||
  { echo "the tree the README's commands installed does not serve a host" >&2; exit 1; }
echo "the README's run and install commands ran in order; the moved tree served a host built with pkg-config alone"
