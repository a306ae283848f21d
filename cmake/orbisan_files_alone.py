#!/usr/bin/env python3
"""Checks that each file compiled as part of a unity unit compiles alone.

  orbisan_files_alone.py BUILD_DIR [--jobs N] [--units libraries|tests|all] [--only REGEX]
  orbisan_files_alone.py self-test CXX CMAKE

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
the compiler's first lines, when one does not compile alone.

A library unit includes its files one after the other, so its first file
sees nothing of the others and the build itself compiled it as alone; a
test unit puts every file's includes first, before any file, so each of its
files is checked, the first too. "self-test" checks this on small units of
two files (compiled with CXX, the test unit generated with CMAKE)."""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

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
    files = INCLUDED.findall(text)
    if re.search(UNITS['libraries'], entry['file']):
        files = files[1:]  # what the first file of a library unit sees is its own alone
    return [(f, kept + ['-fsyntax-only', f]) for f in files]


def compile_alone(job, directory):
    path, argv = job
    done = subprocess.run(argv, cwd=directory, capture_output=True, text=True)
    return path, done.returncode, done.stderr


def check(build, jobs=os.cpu_count(), units='all', only=''):
    """The files of the build's units that do not compile alone, or None when it has none."""
    entries = json.load(open(os.path.join(build, 'compile_commands.json')))
    todo = []
    for entry in entries:
        for path, argv in alone_commands(entry, units):
            if re.search(only, path):
                todo.append(((path, argv), entry.get('directory', build)))
    if not todo:
        sys.stderr.write(f'no unity unit in {build}/compile_commands.json holds a file to check\n')
        return None
    failed = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for path, code, err in pool.map(lambda j: compile_alone(*j), todo):
            if code:
                failed.append(path)
                first = '\n'.join(err.splitlines()[:12])
                sys.stderr.write(f'{path} does not compile alone (it leans on a unit-mate):\n{first}\n')
    print(f'{len(todo) - len(failed)} of {len(todo)} files of unity units checked compile alone')
    return failed


USES_VECTOR = 'int count() { return static_cast<int>(std::vector<int>(3).size()); }\n'
HAS_VECTOR = '#include <vector>\nint total() { return static_cast<int>(std::vector<int>(4).size()); }\n'
# (what the unit is, its kind, its two files' texts, the files that must be named)
CASES = [
    ('a test unit: its first file leans on the second\'s include', 'tests', (USES_VECTOR, HAS_VECTOR), [0]),
    ('a library unit: its second file leans on the first\'s include', 'libraries', (HAS_VECTOR, USES_VECTOR), [1]),
    ('a test unit whose files include what they use', 'tests', (HAS_VECTOR, '#include <vector>\n' + USES_VECTOR), []),
    ('a test unit whose second file includes another header than the one it uses', 'tests',
     (HAS_VECTOR, '#include <map>\n' + USES_VECTOR), [1]),
]


def self_test(cxx, cmake):
    """The check on each unit of CASES: it names exactly the files that lean on a unit-mate."""
    wrong = 0
    for what, units, texts, leaning in CASES:
        with tempfile.TemporaryDirectory(prefix='orbisan_files_alone.') as build:
            files = [os.path.join(build, f'file{i}_test.cpp') for i in range(len(texts))]
            for path, text in zip(files, texts):
                open(path, 'w').write(text)
            unit = write_unit(build, units, files, cmake)
            entry = {'directory': build, 'file': unit, 'command': f'{cxx} -std=c++20 -o unit.o -c {unit}'}
            json.dump([entry], open(os.path.join(build, 'compile_commands.json'), 'w'))
            found = check(build, units=units)
            if found != [files[i] for i in leaning]:
                print(f'{what}: named {found}, should name {[files[i] for i in leaning]}', file=sys.stderr)
                wrong += 1
    if wrong:
        return 1
    print(f'{len(CASES)} units each checked as they should be')
    return 0


def write_unit(build, units, files, cmake):
    """A unit of `files` as the build writes one of its kind; its path."""
    if units == 'libraries':
        unit = os.path.join(build, 'CMakeFiles', 'lib.dir', 'Unity', 'unity_0_cxx.cxx')
        os.makedirs(os.path.dirname(unit))
        open(unit, 'w').write(''.join(f'#include "{f}"\n' for f in files))
        return unit
    unit = os.path.join(build, 'unity', 'tests_1.cpp')
    os.makedirs(os.path.dirname(unit))
    open(unit + '.files', 'w').write(''.join(f + '\n' for f in files))
    generator = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'orbisan_unity_gen.cmake')
    subprocess.run([cmake, f'-DFILES={unit}.files', f'-DOUT={unit}', '-P', generator], check=True)
    return unit


def main():
    if sys.argv[1:2] == ['self-test']:
        return self_test(*sys.argv[2:4])
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build')
    parser.add_argument('--jobs', type=int, default=os.cpu_count())
    parser.add_argument('--units', choices=sorted(UNITS), default='all')
    parser.add_argument('--only', default='')
    options = parser.parse_args()
    failed = check(options.build, options.jobs, options.units, options.only)
    return 0 if failed == [] else 1


if __name__ == '__main__':
    sys.exit(main())
