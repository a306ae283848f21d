#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_first.c on a CRM database of its
# own on the run's shared MariaDB server: as built, and on a copy of
# liborbisan.so (with its data service) beside a locale folder that is not
# whole (no control.nls; control.nls without the files it lists), each under
# LC_ALL=C and C.UTF-8. Each run refuses its first calls with readable
# alerts and logs in; its standard output holds its one line and nothing of
# the library; a folder that is not whole is named on standard error.
#
#   cpi_c_first_run.sh PROGRAM LIBRARY DATA_SERVICE LOCALE_DATA
set -uo pipefail
program=${1:?the cpi_c_first program}
library=${2:?liborbisan.so}
service=${3:?libOraDataSvc.so}
data=${4:?the locale data of the build}
source "$(dirname "$0")/cpi_c_db.sh"
line="refused before its login with readable alerts, then logged in"
failures=0

# one NAME LIBRARY_FOLDER SKIPPED_TEXT: runs the program with the library
# found in LIBRARY_FOLDER (empty: as built) under both locales.
one() {
  local name=$1 folder=$2 skipped=$3 locale out err status
  for locale in C C.UTF-8; do
    out=$(cd "$work" && env -u LD_LIBRARY_PATH ${folder:+LD_LIBRARY_PATH="$folder"} LC_ALL=$locale \
      db_driver=oracle ORB_MARIADB_DATABASE="$db" "$program" "$sock" crm "$login" "$password" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    if ((status != 0)) || [[ "$out" != "$line" ]]; then
      echo "$name, LC_ALL=$locale: status $status; standard output:" >&2; echo "$out" >&2; echo "$err" >&2
      failures=1
    elif [[ -n "$skipped" && "$err" != *"$skipped"* ]]; then
      echo "$name, LC_ALL=$locale: standard error does not name '$skipped':" >&2; echo "$err" >&2
      failures=1
    fi
  done
}

one "as built" "" ""
copy=$(cd "$work" && pwd -P)/lib
mkdir -p "$copy/dataservice" && cp "$library" "$copy/" && cp "$service" "$copy/dataservice/" || exit 1
mkdir "$copy/Locale" && cp "$data"/*.nls "$copy/Locale/" && rm "$copy/Locale/control.nls" || exit 1
one "Locale/ without control.nls" "$copy" \
  "Locale data in '$copy/Locale' skipped: it holds no readable control.nls"
cp "$data/control.nls" "$copy/Locale/" && rm "$copy"/Locale/la_*.nls || exit 1
one "Locale/ without its la_ files" "$copy" "Locale data in '$copy/Locale' skipped: its control.nls lists la_"
rm -r "$copy/Locale" && mkdir "$copy/locale" && cp "$data"/*.nls "$copy/locale/" && rm "$copy"/locale/la_*.nls || exit 1
one "locale/ without its la_ files" "$copy" "Locale data in '$copy/locale' skipped: its control.nls lists la_"
((failures == 0)) && echo "a C host's first calls were refused with their alerts; partial locale folders were named and skipped"
exit $failures
