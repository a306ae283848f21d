#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_ranges.c on a CRM database of its
# own on the run's shared MariaDB server, with a short (16-bit) field grade
# added to the ticket type, then checks with plain SQL that the ticket it
# wrote holds the values its fields could hold and that no refused value
# reached the table.
#
#   cpi_c_ranges_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_ranges program}
source "$(dirname "$0")/cpi_c_db.sh"
sql "alter table table_ticket add grade number(5) null;
     insert into adp_sch_info values(40, 'grade', 513, 1, 1, -1, -1, 1, -1, 11, null, null);" || exit 1
run_host "$program"

failures=0
written=$(sql "select concat(count, '|', grade) from table_ticket where title = 'Ranges from C'") || exit 1
[[ "$written" == "2147483647|-32768" ]] || { echo "the ticket holds '$written', not 2147483647|-32768" >&2; failures=1; }
wide=$(sql "select count(*) from table_ticket where count not between -2147483648 and 2147483647
            or grade not between -32768 and 32767") || exit 1
[[ "$wide" == 0 ]] || { echo "$wide row(s) hold a value wider than their field" >&2; failures=1; }
((failures == 0)) && echo "a C host's values wider than their fields were refused and none was written"
exit $failures
