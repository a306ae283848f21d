#!/usr/bin/env python3
"""Checks that each file compiled as part of a unity unit compiles alone.

  orbisan_files_alone.py BUILD_DIR [--jobs N] [--units libraries|tests|all] [--only REGEX]

A file that shares a unit sees every header its unit-mates included before
it, so a missing #include of its own stays hidden until the grouping changes
(or a build with ORBISAN_PRODUCT_BATCH=1 compiles it alone). This reads the
build's compile_commands.json, finds each unity unit (CMake's for the
libraries, cmake/orbisan_unity_gen.cmake's for the test programs) and parses
each file the unit includes on its own, with the unit's own command and
-fsyntax-only (no code generated). --units libraries takes the libraries'
units alone (the product's and the test helpers'), --units tests the test
programs' (generated when the build runs). --only keeps the files whose path matches
REGEX (e.g. "/src/" for the product's files). Exit 1, naming each file and
the compiler's first lines, when one does not compile alone."""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

UNITS = {'libraries': r'/Unity/unity_\w+_cxx\.cxx$', 'tests': r'/unity/\w+\.cpp$'}
UNITS['all'] = UNITS['libraries'] + '|' + UNITS['tests']
INCLUDED = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"(/[^"]+\.(?:cpp|cc|c))"', re.M)


def alone_commands(entry, units):
    """(file, argv) for each file of the unit `entry` names, or none when it is no unit."""
    if not re.search(UNITS[units], entry['file']):
        return []
    args = shlex.split(entry['command']) if 'command' in entry else list(entry['arguments'])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ('-o', '-c'):
            skip = True
        elif a != entry['file']:
            kept.append(a)
    if not os.path.exists(entry['file']):
        sys.exit(f'{entry["file"]} is missing: build the tree first')
    text = open(entry['file'], encoding='utf-8', errors='replace').read()
    # The unit's first file sees no unit-mate's includes: the build compiled it as alone.
    return [(f, kept + ['-fsyntax-only', f]) for f in INCLUDED.findall(text)[1:]]


def compile_alone(job, directory):
    path, argv = job
    done = subprocess.run(argv, cwd=directory, capture_output=True, text=True)
    return path, done.returncode, done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build')
    parser.add_argument('--jobs', type=int, default=os.cpu_count())
    parser.add_argument('--units', choices=sorted(UNITS), default='all')
    parser.add_argument('--only', default='')
    options = parser.parse_args()
    entries = json.load(open(os.path.join(options.build, 'compile_commands.json')))
    jobs = []
    for entry in entries:
        for path, argv in alone_commands(entry, options.units):
            if re.search(options.only, path):
                jobs.append(((path, argv), entry.get('directory', options.build)))
    if not jobs:
        sys.stderr.write(f'no unity unit in {options.build}/compile_commands.json holds a file to check\n')
        return 1
    failed = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for path, code, err in pool.map(lambda j: compile_alone(*j), jobs):
            if code:
                failed.append(path)
                first = '\n'.join(err.splitlines()[:12])
                sys.stderr.write(f'{path} does not compile alone (it leans on a unit-mate):\n{first}\n')
    print(f'{len(jobs) - len(failed)} of {len(jobs)} files after the first of a unity unit compile alone')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
