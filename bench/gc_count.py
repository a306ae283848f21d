#!/usr/bin/env python3
"""Instruction counts of gc_bench's rows under callgrind, side by side.

    bench/gc_count.py BUILD/bench/gc_bench [TEXT]

runs the rows whose names hold TEXT (all rows without it) in gc_bench's
count mode under valgrind and prints, per row, the instructions of one
pass of ours and of the reference, their ratio, the row's goal and whether
the ratio is within it. Counts repeat exactly from run to run, unlike
timings on a busy machine.

It needs valgrind on the PATH, and gc_bench built while valgrind's headers
(valgrind/callgrind.h, of the valgrind package) were there: without them
gc_bench marks no row for callgrind. It stops with a line saying which is
missing.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

PASSES = 200  # gc_bench's passes of each side in count mode


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program, part = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else ""
    if shutil.which("valgrind") is None:
        sys.exit("gc_count.py: no valgrind on the PATH: it counts under valgrind's callgrind "
                 "(apt-get install valgrind, then build gc_bench again)")
    if not os.access(program, os.X_OK):
        sys.exit(f"gc_count.py: no program {program} (build gc_bench: configure with -DORBISAN_BENCH=ON, "
                 "see bench/README.md)")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "cg.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, program,
                              "--count=" + part], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"gc_count.py: {program} under valgrind exited {run.returncode}:\n{run.stderr.strip()}")
        goals = {}
        for line in run.stdout.splitlines():
            name, tab, goal = line.rpartition("\t")
            if tab:
                goals[name] = float(goal)
        counts = {}
        for dump in glob.glob(out + ".*"):
            trigger = total = None
            with open(dump, errors="replace") as f:
                for line in f:
                    if line.startswith("desc: Trigger: Client Request: "):
                        trigger = line.split(": ", 3)[3].strip()
                    elif line.startswith("summary:"):
                        total = int(line.split()[1])
                        break
            if trigger:
                counts[trigger] = total
    if goals and not counts:
        sys.exit(f"gc_count.py: {program} marked no row for callgrind: build it again with valgrind's "
                 "headers installed (valgrind/callgrind.h, of the valgrind package)")
    print("%-44s %12s %12s %8s %6s  %s" % ("row", "ours instr", "ref instr", "ratio", "goal", "within goal?"))
    miss = 0
    for name, goal in goals.items():
        ours, ref = counts.get(name + "/ours"), counts.get(name + "/ref")
        if not ours or not ref:
            continue
        ratio = ours / ref
        miss += ratio > goal
        print("%-44s %12.0f %12.0f %7.2fx %5.1fx  %s" % (name, ours / PASSES, ref / PASSES, ratio, goal,
                                                       "within" if ratio <= goal else "MISS"))
    print("%d of %d row(s) above their goal" % (miss, len(goals)))


if __name__ == "__main__":
    main()
