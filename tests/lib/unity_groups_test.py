#!/usr/bin/env python3
"""The unity grouping script's test: unity_groups_test.py SCRIPT (cmake/orbisan_unity_names.py).

Writes small source files, groups them with SCRIPT's "group" command (8 files a unit) and
checks, case by case, which files it keeps apart, which it lets share a unit and which it
compiles alone; then that its "check" command refuses a unit holding two files kept apart;
then that the groups are stable (a name added to one file moves that file at most). Prints
each case that fails and exits 1 when one does."""
import os
import re
import subprocess
import sys
import tempfile

N_TWICE = 'namespace n {\nstatic int twice(int v) { return v + v; }\n}  // namespace n\n'

# (case, {file: text}, [(kind, file, other file)]): kind "apart" (never one unit),
# "together" (one unit: nothing keeps them apart) or "alone" (a unit of its own).
CASES = [
    ('names of one named namespace keep files apart', {
        'x_one.cpp': 'namespace x {\nnamespace {\nint helper(int v) { return v; }\n}  // namespace\n}  // namespace x\n',
        'x_two.cpp': 'namespace x {\nnamespace {\nint helper(long v) { return 3; }\n}  // namespace\n}  // namespace x\n',
        'y_one.cpp': 'namespace y {\nnamespace {\nint helper(long v) { return 2; }\n}  // namespace\n}  // namespace y\n',
    }, [('apart', 'x_one.cpp', 'x_two.cpp'), ('together', 'x_one.cpp', 'y_one.cpp')]),
    ('a static and an unnamed namespace\'s name at file scope', {
        'top_static.cpp': 'static int count = 0;\nint next() { return ++count; }\n',
        'top_anon.cpp': 'namespace {\nint count;\n}  // namespace\n',
    }, [('apart', 'top_static.cpp', 'top_anon.cpp')]),
    ('a using-directive at column 0', {
        'directive.cpp': 'using namespace std;\nint plain() { return 0; }\n',
    }, [('alone', 'directive.cpp', None)]),
    ('template<...> static', {
        'tmpl_a.cpp': 'namespace n {\ntemplate <typename T>\nstatic T twice(T v) { return v + v; }\n}  // namespace n\n',
        'tmpl_b.cpp': 'namespace n {\ntemplate <typename T>\nstatic T twice(T v) { return v * 2; }\n}  // namespace n\n',
    }, [('apart', 'tmpl_a.cpp', 'tmpl_b.cpp')]),
    ('[[attr]] static', {
        'attr_a.cpp': 'namespace n {\n[[nodiscard]] static int twice(int v) { return v + v; }\n}  // namespace n\n',
        'attr_b.cpp': 'namespace n {\n[[maybe_unused]] static long twice(long v) { return v * 2; }\n}  // namespace n\n',
    }, [('apart', 'attr_a.cpp', 'attr_b.cpp')]),
    ('static in an extern "C" block', {
        'clink_a.cpp': 'extern "C" {\nstatic int twice(int v) { return v + v; }\nint c_entry(int v) { return twice(v); }\n}\n',
        'clink_b.cpp': 'extern "C" {\nstatic int twice(int v) { return v * 2; }\nint c_other(int v) { return twice(v); }\n}\n',
    }, [('apart', 'clink_a.cpp', 'clink_b.cpp')]),
    ('namespace-scope const and constexpr', {
        'const_a.cpp': 'namespace n {\nconst int limit = 4;\nint first() { return limit; }\n}  // namespace n\n',
        'const_b.cpp': 'namespace n {\nconstexpr long limit = 5;\nlong second() { return limit; }\n}  // namespace n\n',
        'const_c.cpp': 'namespace n {\nconst char* name();\nint third() { return 3; }\n}  // namespace n\n',
    }, [('apart', 'const_a.cpp', 'const_b.cpp'), ('together', 'const_a.cpp', 'const_c.cpp')]),
    ('a using-declaration not at column 0 gives its name to unit-mates', {
        'usedecl_a.cpp': 'namespace {\n\nusing m::calc;\nusing m::sql_literal;\n\n}  // namespace\n'
                         'int first() { return calc(1); }\n',
        'usedecl_b.cpp': 'int second() { return calc(2.5); }\n',
        'usedecl_c.cpp': 'int third() { return sql_literal(); }\n',
    }, [('apart', 'usedecl_a.cpp', 'usedecl_b.cpp'), ('apart', 'usedecl_a.cpp', 'usedecl_c.cpp'),
        ('together', 'usedecl_b.cpp', 'usedecl_c.cpp')]),
    ('a type defined in a source file, in a named namespace too', {
        'type_a.cpp': 'namespace n {\nstruct Row { int id; };\nint first(const Row& r) { return r.id; }\n}  // namespace n\n',
        'type_b.cpp': 'namespace n {\nstruct Row { long id; long size; };\n}  // namespace n\n',
        'type_c.cpp': 'namespace n {\nstruct Row;\nint third(const Row* r);\n}  // namespace n\n',
    }, [('apart', 'type_a.cpp', 'type_b.cpp'), ('apart', 'type_a.cpp', 'type_c.cpp')]),
    ('a using-directive not at column 0', {
        'indented.cpp': 'namespace n {\n  using namespace m;\nint plain() { return 0; }\n}  // namespace n\n',
    }, [('alone', 'indented.cpp', None)]),
    ('a file-local name another file only calls', {
        'local_fmt.cpp': 'namespace n {\nnamespace {\nint fmt(int v) { return v; }\n}  // namespace\n'
                         'int shown() { return fmt(1); }\n}  // namespace n\n',
        'calls_fmt.cpp': '#include <cstdio>\nnamespace n {\ndouble show() { return fmt(2.5); }\n}  // namespace n\n',
        'nested_fmt.cpp': 'namespace n::inner {\ndouble again() { return fmt(3.5); }\n}  // namespace n::inner\n',
        'qualified_fmt.cpp': 'namespace z {\ndouble qualified() { return n::fmt(4.5); }\n}  // namespace z\n',
        'member_fmt.cpp': '#include "shape.h"\nnamespace n {\nint member(const Shape& s) { return s.fmt() + s.p->fmt(); }\n}  // namespace n\n',
        'other_fmt.cpp': 'namespace w {\ndouble elsewhere() { return std::fmt(5.5) + fmt(6.5); }\n}  // namespace w\n',
    }, [('apart', 'local_fmt.cpp', 'calls_fmt.cpp'), ('apart', 'local_fmt.cpp', 'nested_fmt.cpp'),
        ('apart', 'local_fmt.cpp', 'qualified_fmt.cpp'), ('together', 'local_fmt.cpp', 'member_fmt.cpp'),
        ('together', 'local_fmt.cpp', 'other_fmt.cpp')]),
    ('"//" and "/*" inside a string literal hide no code', {
        'slashes.cpp': 'namespace n {\nconst char* url() { return "http://host"; } static int twice(int v) { return v; }\n'
                       'const char* open() { return "/*"; } static int thrice(int v) { return v; }\n}  // namespace n\n',
        'twice.cpp': N_TWICE,
        'thrice.cpp': 'namespace n {\nstatic int thrice(int v) { return 3 * v; }\n}  // namespace n\n',
    }, [('apart', 'slashes.cpp', 'twice.cpp'), ('apart', 'slashes.cpp', 'thrice.cpp')]),
    ('a digit separator opens no character literal', {
        'digits.cpp': "namespace n {\nlong big() { return 1'000; } static int twice(int v) { return v; } char c() { return 'x'; }\n"
                      '}  // namespace n\n',
        'twice.cpp': N_TWICE,
    }, [('apart', 'digits.cpp', 'twice.cpp')]),
    ('a raw string hides no code', {
        'raw.cpp': 'namespace n {\nconst char* q() { return R"x(a ")" b)x"; } static int twice(int v) { return v; }\n}  // namespace n\n',
        'twice.cpp': N_TWICE,
    }, [('apart', 'raw.cpp', 'twice.cpp')]),
    ('an unnamed enum\'s enumerators, in an unnamed namespace or not, and a named enum\'s', {
        'enum_anon.cpp': 'namespace {\nenum { k_slots = 4 };\n}  // namespace\nint first() { return k_slots; }\n',
        'enum_top.cpp': 'enum { k_rows, k_slots = 8 };\nint second() { return k_slots; }\n',
        'enum_base.cpp': 'namespace n {\nenum : long { kUnique = 1, kIgnoreDup = 3 };\n}  // namespace n\n',
        'enum_named.cpp': 'namespace n {\nenum Bits { kClustered = 2, kIgnoreDup [[maybe_unused]] = 4 };\n}  // namespace n\n',
    }, [('apart', 'enum_anon.cpp', 'enum_top.cpp'), ('apart', 'enum_base.cpp', 'enum_named.cpp')]),
    ('a typedef of an unnamed struct: its name after the body', {
        'typedef_a.cpp': 'namespace n {\ntypedef struct {\n  int x, y;\n} point;\nint first(point p) { return p.x; }\n'
                         '}  // namespace n\n',
        'typedef_b.cpp': 'namespace n {\ntypedef struct Pt {\n  long x;\n} *point_ptr, point;\n}  // namespace n\n',
    }, [('apart', 'typedef_a.cpp', 'typedef_b.cpp')]),
    ('an object of an unnamed struct type: its name after the body', {
        'object_a.cpp': 'struct {\n  int hits;\n} counter;\nint first() { return counter.hits; }\n',
        'object_b.cpp': 'struct {\n  long misses;\n} counter = {};\n',
        'object_c.cpp': 'namespace n {\nstruct Row {\n  long id;\n} row;\n}  // namespace n\nint third() { return 3; }\n',
    }, [('apart', 'object_a.cpp', 'object_b.cpp'), ('together', 'object_a.cpp', 'object_c.cpp')]),
]


def write(work, files):
    paths = {}
    for name, text in files.items():
        paths[name] = os.path.join(work, name)
        with open(paths[name], 'w') as f:
            f.write(text)
    return paths


def units(script, work, paths, size=8):
    """{file name: its unit, or "alone"}"""
    out = os.path.join(work, 'groups.cmake')
    if os.path.exists(out):
        os.remove(out)
    subprocess.run([sys.executable, script, 'group', str(size), out] + list(paths.values()), check=True)
    unit = {}
    for line in open(out):
        m = re.match(r'set_source_files_properties\("([^"]+)" PROPERTIES (?:UNITY_GROUP (\w+)|SKIP)', line)
        if m:
            unit[os.path.basename(m.group(1))] = m.group(2) or 'alone'
    return unit


def refused(script, work, paths, a, b):
    """Whether the check refuses a unit holding files a and b."""
    groupfile = os.path.join(work, 'one_unit.cmake')
    with open(groupfile, 'w') as f:
        for name in (a, b):
            f.write(f'set_source_files_properties("{paths[name]}" PROPERTIES UNITY_GROUP u1)\n')
    done = subprocess.run([sys.executable, script, 'check', os.path.join(work, 'stamp'), groupfile],
                          capture_output=True)
    return done.returncode != 0


def forms(script):
    """Each expectation on its files alone: grouped, then one unit of the two checked."""
    faults = []
    for case, files, expected in CASES:
        with tempfile.TemporaryDirectory() as work:
            paths = write(work, files)
            for kind, a, b in expected:
                pair = [f for f in (a, b) if f]
                unit = units(script, work, {f: paths[f] for f in pair})
                if kind == 'alone' and unit[a] != 'alone':
                    faults.append(f'{case}: {a} shares a unit')
                elif kind == 'apart' and unit[a] == unit[b]:
                    faults.append(f'{case}: {a} and {b} share a unit')
                elif kind == 'together' and (unit[a] != unit[b] or unit[a] == 'alone'):
                    faults.append(f'{case}: {a} and {b} were kept apart')
                if kind != 'alone' and refused(script, work, paths, a, b) != (kind == 'apart'):
                    faults.append(f'{case}: the check {"passed" if kind == "apart" else "refused"} {a} with {b}')
    return faults


def folder(count, extra=None):
    """`count` files of one folder, each with a name of its own; extra: {file: text added}."""
    files = {}
    for i in range(count):
        name = f'f{i:02d}.cpp'
        files[name] = f'namespace n {{\nstatic int own_{i}(int v) {{ return v + {i}; }}\n' + \
                      (extra or {}).get(name, '') + '}  // namespace n\n'
    return files


def stability(script):
    """A name that clashes with no file moves nothing; one that clashes with one file moves
    one of the two, no other file."""
    faults = []
    steps = [('a name no other file has', {'f03.cpp': 'static int fresh(int v) { return v; }\n'}),
             ('a name f01.cpp defines too', {'f03.cpp': 'static int own_1(long v) { return 1; }\n'}),
             ('a name f20.cpp defines too', {'f11.cpp': 'static int own_20(long v) { return 1; }\n'})]
    with tempfile.TemporaryDirectory() as work:
        before = units(script, work, write(work, folder(24)))
        for step, extra in steps:
            after = units(script, work, write(work, folder(24, extra)))
            moved = sorted(f for f in before if before[f] != after[f])
            clash = re.search(r'own_(\d+)', ''.join(extra.values()))
            allowed = 0 if not clash else 1
            if clash and after[f'f{int(clash.group(1)):02d}.cpp'] == after[next(iter(extra))]:
                faults.append(f'{step} in {", ".join(extra)}: the two files share a unit')
            if len(moved) > allowed:
                faults.append(f'groups not stable: {step} in {", ".join(extra)} moved {", ".join(moved)}')
    return faults


def main():
    script = os.path.abspath(sys.argv[1])
    faults = forms(script) + stability(script)
    for fault in faults:
        print(f'FAILED {fault}')
    if faults:
        return 1
    print(f'{len(CASES)} cases of file-local names and the stability of the groups hold for {script}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
