#!/usr/bin/env python3
"""Groups a library's sources for a unity build, and checks a grouping.

  orbisan_unity_names.py group SIZE OUT FILE...   writes to OUT one CMake line per file:
                                                  "set_source_files_properties(FILE PROPERTIES
                                                  UNITY_GROUP G)", or SKIP_UNITY_BUILD_INCLUSION
                                                  for a file that cannot share a unit
  orbisan_unity_names.py check STAMP GROUPFILE    fails, naming the files and the name, when two
                                                  files of one group define one file-local name
  orbisan_unity_names.py self-test                groups and checks files of its own: exit 0 when
                                                  they are grouped and refused as said below

Files of one unit are one translation unit: a name each defines in an unnamed namespace or
as static, within one named namespace (or none), would either clash (a compile error) or,
with other parameters, join the other's overload set without a word. So two files that
define one such name never share a group. A file that changes what follows it (a macro
defined, a pragma, a using-directive at file scope), declares what a header may declare
otherwise (a file-scope extern) or includes a header meant to be included more than once
(no include guard) is compiled alone."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE_ROOTS = (os.path.join(ROOT, 'src'), os.path.join(ROOT, 'tests'))
KEYWORDS = {'const', 'constexpr', 'inline', 'static', 'unsigned', 'signed', 'long', 'short',
            'volatile', 'thread_local', 'extern', 'mutable', 'typename', 'operator', 'noexcept',
            'override', 'final', 'consteval', 'constinit', 'friend', 'virtual', 'explicit'}


def strip(text):
    """The text without comments, string and character literals, and preprocessor lines."""
    text = re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', '""', text)
    return re.sub(r'^[ \t]*#[^\n]*(\\\n[^\n]*)*', ' ', text, flags=re.M)


def unguarded(path, text):
    """Whether the file includes a header of ours that may be included more than once (no
    include guard): its second copy in a unit would define its names again."""
    for header in re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', text, re.M):
        for base in (os.path.dirname(path),) + INCLUDE_ROOTS:
            full = os.path.join(base, header)
            if os.path.exists(full):
                head = open(full, encoding='utf-8', errors='replace').read()
                if not re.search(r'^[ \t]*#[ \t]*(pragma[ \t]+once|ifndef[ \t]+\w+[ \t]*\n[ \t]*#[ \t]*define)',
                                 head, re.M):
                    return True
                break
    return False


def alone(path, text):
    """Whether the file changes what follows it in a unit."""
    return unguarded(path, text) or re.search(r'^[ \t]*#[ \t]*(define|undef|pragma)\b', text, re.M) is not None or \
        re.search(r'^(using\s+namespace\b|extern\s+[^"\s])', text, re.M) is not None


def declared_name(tokens):
    """The name a file-scope declaration (its tokens up to ';' or '{') defines."""
    while tokens and tokens[0] == 'template':
        depth, i = 0, 1
        while i < len(tokens):
            depth += {'<': 1, '>': -1}.get(tokens[i], 0)
            i += 1
            if depth == 0:
                break
        tokens = tokens[i:]
    if not tokens:
        return None
    if tokens[0] in ('struct', 'class', 'union', 'enum'):
        rest = [t for t in tokens[1:] if t not in ('class', 'struct')]
        return rest[0] if rest and re.match(r'[A-Za-z_]\w*$', rest[0]) else None
    if tokens[0] == 'using':
        return tokens[1] if len(tokens) > 2 and tokens[2] == '=' else None
    name = None
    for t in tokens:
        if t in ('(', '=', '[', ':', '{'):
            break
        if re.match(r'[A-Za-z_]\w*$', t) and t not in KEYWORDS:
            name = t
    return name


def local_names(path):
    text = open(path, encoding='utf-8', errors='replace').read()
    tokens = re.findall(r'[A-Za-z_]\w*|::|\S', strip(text))
    names = set()
    # Each open brace: 'anon' (an unnamed namespace), a named namespace's name
    # ("a::b" for namespace a::b), or 'body'.
    stack, decl = [], []

    def local_scope():
        # The file's own scope or an unnamed namespace's, not inside a body.
        return all(b != 'body' for b in stack)

    def in_anon():
        return 'anon' in stack

    def scope():
        # The named namespaces the declaration stands in: names in unnamed
        # namespaces of different named ones never meet.
        return ''.join(b + '::' for b in stack if b != 'anon')

    for t in tokens:
        if t == '{':
            if decl[:1] == ['namespace']:
                stack.append('anon' if len(decl) == 1 else ''.join(decl[1:]))
            else:
                if local_scope() and decl:
                    add(names, decl, in_anon(), scope())
                stack.append('body')
            decl = []
        elif t == '}':
            if stack:
                stack.pop()
            decl = []
        elif t == ';':
            if local_scope() and decl:
                add(names, decl, in_anon(), scope())
            decl = []
        elif local_scope():
            decl.append(t)
    return names, alone(path, text)


def declarators(decl):
    """A declaration split at its top-level commas: "int a = 1, b[2], c;" gives its type
    with each of a, b and c."""
    parts, depth, start = [], 0, 0
    for i, t in enumerate(decl):
        depth += {'(': 1, '[': 1, '<': 1, ')': -1, ']': -1, '>': -1}.get(t, 0)
        if t == ',' and depth == 0:
            parts.append(decl[start:i])
            start = i + 1
    parts.append(decl[start:])
    head = parts[0]
    typed = head[:head.index('=')] if '=' in head else head
    if len(parts) == 1 or '(' in typed:  # one declarator, or a function's parameter list
        return [decl]
    return [parts[0]] + [['int'] + p for p in parts[1:]]


def add(names, decl, anon, scope):
    if decl[0] in ('extern', 'namespace', 'static_assert', 'typedef') and not anon:
        return
    if not anon and 'static' not in decl[:3]:
        return
    for part in declarators([t for t in decl if t != 'static']):
        name = declared_name(part)
        if name:
            names.add(scope + name)


def group(size, out, files):
    lines, groups = [], []  # groups: [set of names, count, folder]
    for path in files:
        names, by_itself = local_names(path)
        if by_itself:
            lines.append(f'set_source_files_properties("{path}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)')
            continue
        folder = os.path.dirname(path)
        for i, g in enumerate(groups):
            if g[2] == folder and g[1] < size and not (g[0] & names):
                break
        else:
            groups.append([set(), 0, folder])
            i = len(groups) - 1
        groups[i][0] |= names
        groups[i][1] += 1
        lines.append(f'set_source_files_properties("{path}" PROPERTIES UNITY_GROUP u{i + 1})')
    text = '\n'.join(lines) + '\n'
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, 'w') as f:
            f.write(text)


def check(stamp, groupfile):
    groups = {}
    for line in open(groupfile):
        m = re.match(r'set_source_files_properties\("([^"]+)" PROPERTIES UNITY_GROUP (\w+)\)', line)
        if m:
            groups.setdefault(m.group(2), []).append(m.group(1))
    bad = []
    for files in groups.values():
        seen = {}
        for path in files:
            names, by_itself = local_names(path)
            if by_itself:
                bad.append(f'{path} now cannot share a unit (a macro, a pragma, a using-directive or '
                           'an extern at file scope, or a header without an include guard)')
            for n in names:
                if n in seen:
                    bad.append(f'{seen[n]} and {path} both define the file-local name "{n}"')
                seen.setdefault(n, path)
    if bad:
        sys.stderr.write('unity build: ' + '\n  '.join(bad) +
                         '\n  these files share a unit: run cmake again to regroup them\n')
        sys.exit(1)
    open(stamp, 'w').close()


# Files of the self-test: the name, then the text.
SELF_TEST_FILES = {
    'x_one.cpp': 'namespace x {\nnamespace {\nint helper(int v) { return v; }\n}  // namespace\n}  // namespace x\n',
    'y_one.cpp': 'namespace y {\nnamespace {\nint helper(long v) { return 2; }\n}  // namespace\n}  // namespace y\n',
    'x_two.cpp': 'namespace x {\nnamespace {\nint helper(long v) { return 3; }\n}  // namespace\n}  // namespace x\n',
    'top_static.cpp': 'static int count = 0;\nint next() { return ++count; }\n',
    'top_anon.cpp': 'namespace {\nint count;\n}  // namespace\n',
    'directive.cpp': 'using namespace std;\nint plain() { return 0; }\n',
}


def self_test():
    """Names of one named namespace keep files apart, names of different ones do not; a
    file-scope using-directive compiles alone; the check refuses two files that define
    one name in one unit."""
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        paths = {}
        for name, text in SELF_TEST_FILES.items():
            paths[name] = os.path.join(work, name)
            with open(paths[name], 'w') as f:
                f.write(text)
        out = os.path.join(work, 'groups.cmake')
        group(8, out, list(paths.values()))
        unit = {}
        for line in open(out):
            m = re.match(r'set_source_files_properties\("([^"]+)" PROPERTIES (?:UNITY_GROUP (\w+)|(SKIP))', line)
            unit[os.path.basename(m.group(1))] = m.group(2) or 'alone'
        faults = []
        if unit['x_one.cpp'] != unit['y_one.cpp']:
            faults.append('x::helper and y::helper kept their files apart')
        if unit['x_one.cpp'] == unit['x_two.cpp']:
            faults.append('two files defining x::helper share a unit')
        if unit['top_static.cpp'] == unit['top_anon.cpp']:
            faults.append('two files defining count share a unit')
        if unit['directive.cpp'] != 'alone':
            faults.append('a file with a using-directive shares a unit')
        bad = os.path.join(work, 'bad.cmake')
        with open(bad, 'w') as f:
            for name in ('x_one.cpp', 'x_two.cpp'):
                f.write(f'set_source_files_properties("{paths[name]}" PROPERTIES UNITY_GROUP u1)\n')
        try:
            check(os.path.join(work, 'stamp'), bad)
            faults.append('the check passed two files defining x::helper in one unit')
        except SystemExit as refused:
            if refused.code != 1:
                faults.append(f'the check ended with {refused.code}')
    if faults:
        sys.stderr.write('unity grouping: ' + '\n  '.join(faults) + f'\n  groups: {unit}\n')
        return 1
    print('one named namespace\'s names keep files apart, different ones\' do not; the check refuses a clash')
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'group':
        group(int(sys.argv[2]), sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == 'self-test':
        sys.exit(self_test())
    else:
        check(sys.argv[2], sys.argv[3])
