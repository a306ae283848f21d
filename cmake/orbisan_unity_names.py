#!/usr/bin/env python3
"""Groups a library's sources for a unity build, and checks a grouping.

  orbisan_unity_names.py group SIZE OUT FILE...   writes to OUT one CMake line per file:
                                                  "set_source_files_properties(FILE PROPERTIES
                                                  UNITY_GROUP G)", or SKIP_UNITY_BUILD_INCLUSION
                                                  for a file that cannot share a unit
  orbisan_unity_names.py check STAMP GROUPFILE    fails, naming the files and the name, when two
                                                  files of one group may not share a unit

Files of one unit are one translation unit, so a file-local name of one file is seen by the
code of the files after it: a second definition would clash (a compile error) or, with other
parameters, join the overload set; a call in another file that meant a header's function
could silently call it instead. A file-local name is one defined in an unnamed namespace,
declared static (wherever `static` stands among the specifiers: after a template header or
an attribute too), a namespace-scope const or constexpr variable, a type defined in the file and
the enumerators of an unscoped enum, a type alias or typedef (its name after the struct body it
defines too), an object of an unnamed class type, or a using-declaration at namespace scope; an
extern "C" block is read as the scope around it.
Two files never share a unit when one defines a file-local name that the other's code names
where lookup would find it (the same named namespace or one inside it, or qualified by it).
A file that changes what follows it (a macro defined, a pragma, a using-directive or an
extern declaration at namespace scope) or includes a header meant to be included more than
once (no include guard) is compiled alone.

The groups are stable: the files of a folder are spread over ceil(count / SIZE) units by a
hash of their names, and a file leaves its unit only when it may not share it with a file
placed there before it; adding a name to a file moves that file at most, not its folder.
tests/lib/unity_groups_test.py tests the grouping (ctest UnityGroups.*)."""
import math
import os
import re
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE_ROOTS = (os.path.join(ROOT, 'src'), os.path.join(ROOT, 'tests'))
SPECIFIERS = {'const', 'constexpr', 'inline', 'static', 'unsigned', 'signed', 'long', 'short',
              'volatile', 'thread_local', 'extern', 'mutable', 'typename', 'operator', 'noexcept',
              'override', 'final', 'consteval', 'constinit', 'friend', 'virtual', 'explicit',
              'int', 'char', 'bool', 'void', 'float', 'double', 'auto', 'struct', 'class',
              'enum', 'union', 'decltype'}
CLASS_KEYS = ('struct', 'class', 'union', 'enum')
# What may stand before the class key of a class or enum defined in a declaration.
HEAD_SPECIFIERS = {'typedef', 'static', 'const', 'constexpr', 'inline', 'thread_local', 'volatile', 'constinit'}
BODY = '{}'  # the token a class's or an enum's body becomes in the declaration that holds it
LITERAL = ('"', "'", '0')  # the tokens a string, a character and a number become
IDENT = re.compile(r'[A-Za-z_]\w*$')


# One token of the text, in the order the compiler reads them: a preprocessor line (with its
# continuations), a comment, a raw string, a string or character literal with its prefix, a
# number (with digit separators), an identifier, '::', '->', any other character.
TOKEN = re.compile(r"""
    (?P<pp>(?:(?<=\n)|^)[ \t]*\#(?:\\\n|/\*.*?\*/|//[^\n]*|[^\n])*)
  | (?P<comment>//(?:\\\n|[^\n])*|/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^ ()\\\t\n]{0,16})\(.*?(?:\)(?P=delim)"|\Z))
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"?)
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'?)
  | (?P<number>\.?\d(?:[eEpP][+-]|'(?=\w)|[\w.])*)
  | (?P<word>[A-Za-z_]\w*)
  | (?P<punct>::|->|\S)
  | [ \t\r\f\v]+|\n""", re.S | re.X)
KIND = {'string': '"', 'raw': '"', 'char': "'", 'number': '0'}


def tokens_of(text):
    """The file's tokens: identifiers, '::', '->' and single characters; each string or
    character literal is one token '"' or "'", each number '0'. Comments, literals and
    preprocessor lines are read as the compiler reads them, in one pass, so that "//" in a
    string hides nothing and a digit separator (1'000) opens no character literal."""
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ('word', 'punct'):
            out.append(m.group(kind))
        elif kind in KIND:
            out.append(KIND[kind])
    return out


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


def without_attributes(decl):
    """The declaration without [[...]] attributes, alignas(...) and template headers."""
    out, i = [], 0
    while i < len(decl):
        if decl[i] == '[' and i + 1 < len(decl) and decl[i + 1] == '[':
            depth = 0
            while i < len(decl):
                depth += {'[': 1, ']': -1}.get(decl[i], 0)
                i += 1
                if depth == 0:
                    break
            continue
        if decl[i] in ('alignas', 'template') and i + 1 < len(decl) and decl[i + 1] in '(<':
            opening, closing = decl[i + 1], ')' if decl[i + 1] == '(' else '>'
            depth, i = 0, i + 1
            while i < len(decl):
                depth += {opening: 1, closing: -1}.get(decl[i], 0)
                i += 1
                if depth == 0:
                    break
            continue
        out.append(decl[i])
        i += 1
    return out


def split_top(decl):
    """The tokens split at their commas outside brackets."""
    parts, depth, start = [], 0, 0
    for i, t in enumerate(decl):
        depth += {'(': 1, '[': 1, '<': 1, '{': 1, ')': -1, ']': -1, '>': -1, '}': -1}.get(t, 0)
        if t == ',' and depth == 0:
            parts.append(decl[start:i])
            start = i + 1
    parts.append(decl[start:])
    return parts


def declarators(decl):
    """A declaration split at its top-level commas: "int a = 1, b[2], c;" gives its type
    with each of a, b and c."""
    parts = split_top(decl)
    head = parts[0]
    typed = head[:head.index('=')] if '=' in head else head
    if len(parts) == 1 or '(' in typed:  # one declarator, or a function's parameter list
        return [decl]
    return [parts[0]] + [['int'] + p for p in parts[1:]]


def class_head(decl):
    """The declaration's tokens before a "{" that opens the body of a class or an enum (its
    declarators follow the body: "typedef struct { ... } point;"), or None when the "{" opens
    anything else (a function's body, an initializer)."""
    head = without_attributes(decl)
    at = 0
    while at < len(head) and head[at] in HEAD_SPECIFIERS:
        at += 1
    if at == len(head) or head[at] not in CLASS_KEYS:
        return None
    rest = head[at + 1:]
    if head[at] == 'enum' and rest[:1] in (['class'], ['struct']):
        rest = rest[1:]
    while rest and (IDENT.match(rest[0]) or rest[0] == '::'):
        rest = rest[1:]
    return head if not rest or rest[0] == ':' else None


def named_after_key(head):
    """A class head from its class key to its base clause: "enum class E", "struct"."""
    key = next(i for i, t in enumerate(head) if t in CLASS_KEYS)
    end = head.index(':', key) if ':' in head[key:] else len(head)
    return head[key:end]


def enumerators(body):
    """The names an unscoped enum's body declares: the first name of each of its entries."""
    names = []
    for entry in split_top(body):
        entry = without_attributes(entry)
        if entry and IDENT.match(entry[0]):
            names.append(entry[0])
    return names


def declared(part):
    """(name, its index) of the name a declaration defines, or (None, -1); a qualified name
    (a member or another namespace's entity defined here) is none."""
    if part and part[0] in CLASS_KEYS:
        rest = [t for t in part[1:] if t not in ('class', 'struct')]
        if rest and IDENT.match(rest[0]) and (len(rest) < 2 or rest[1] != '::'):
            return rest[0], part.index(rest[0])
        return None, -1
    name, at = None, -1
    for i, t in enumerate(part):
        if t == '(' and i + 1 < len(part) and part[i + 1] in ('*', '&') and name is not None:
            continue  # a pointer to function: (*name)(...)
        if t in ('(', '=', '[', ':', '{') and name is not None:
            break
        if IDENT.match(t) and t not in SPECIFIERS and (i == 0 or part[i - 1] != '::'):
            name, at = t, i
        elif IDENT.match(t) and i > 0 and part[i - 1] == '::':
            name, at = None, -1
    return name, at


def is_variable(part, at):
    """Whether the declarator named at `at` declares an object, not a function."""
    after = part[at + 1] if at + 1 < len(part) else ';'
    if after != '(':
        return True
    return at + 2 < len(part) and (part[at + 2] in LITERAL or part[at + 2] in ('{', ')') and
                                   at + 3 < len(part) and part[at + 3] == ';')


class Scan:
    """A file's file-local names ({name: set of named-namespace scopes "a::b::"}), the names
    its code uses, unqualified ({name: scopes the use stands in}) and qualified ({name:
    scopes named by the qualifier}), and whether it must be compiled alone (and why)."""

    def __init__(self, path):
        text = open(path, encoding='utf-8', errors='replace').read()
        self.path = path
        self.defined, self.used, self.qualified = {}, {}, {}
        self.alone = 'a header without an include guard' if unguarded(path, text) else None
        if re.search(r'^[ \t]*#[ \t]*(define|undef|pragma)\b', text, re.M):
            self.alone = 'a macro or a pragma'
        self.walk(tokens_of(text))

    def walk(self, toks):
        # stack: ('ns', name) | ('anon',) | ('linkage',) | ('body', class head or None, the
        # tokens of an unscoped enum's body or None)
        stack, decl = [], []
        names, bodies, anons = '', 0, 0  # kept from the stack

        def push(entry):
            stack.append(entry)
            return self.scope_of(stack)

        for i, t in enumerate(toks):
            if t[0].isalpha() or t[0] == '_':
                self.use(toks, i, names)
            if t == '{':
                if decl[:1] == ['inline']:
                    decl = decl[1:]
                if bodies:
                    entry = ('body', None, None)
                elif decl[:1] == ['namespace']:
                    entry = ('ns', ''.join(decl[1:])) if len(decl) > 1 else ('anon',)
                elif decl == ['extern', '"']:
                    entry = ('linkage',)
                else:
                    if decl:
                        self.declaration(decl, names, anons > 0, defines=True)
                    entry = self.body_entry(decl)
                names, bodies, anons = push(entry)
                decl = []
            elif t == '}':
                decl = []
                if stack:
                    entry = stack.pop()
                    names, bodies, anons = self.scope_of(stack)
                    if entry[0] == 'body' and entry[1]:
                        decl = entry[1] + [BODY]  # its declarators follow
                        for name in enumerators(entry[2] or []):
                            self.define(name, names)
            elif t == ';':
                if not bodies and decl:
                    self.declaration(decl, names, anons > 0)
                decl = []
            elif not bodies:
                decl.append(t)
            elif stack[-1][0] == 'body' and stack[-1][2] is not None:
                stack[-1][2].append(t)

    @staticmethod
    def body_entry(decl):
        """The stack's entry for a body opened at namespace scope after `decl`."""
        head = class_head(decl) if decl else None
        key = head and named_after_key(head)
        unscoped_enum = key and key[0] == 'enum' and key[1:2] not in (['class'], ['struct'])
        return ('body', head, [] if unscoped_enum else None)

    @staticmethod
    def scope_of(stack):
        """The named namespaces of the stack ("a::b::"), its bodies, its unnamed namespaces."""
        return (''.join(b[1] + '::' for b in stack if b[0] == 'ns'),
                sum(b[0] == 'body' for b in stack), sum(b[0] == 'anon' for b in stack))

    def use(self, toks, i, names):
        if i > 0 and toks[i - 1] in ('.', '->'):
            return  # a member: no file-local name can capture it
        if i > 0 and toks[i - 1] == '::':
            qual, j = [], i - 1
            while j >= 1 and toks[j] == '::' and IDENT.match(toks[j - 1]):
                qual.insert(0, toks[j - 1])
                j -= 2
            q = ''.join(s + '::' for s in qual)
            scopes = {q} if j >= 0 and toks[j] == '::' else {names[:k] + q for k in self.prefixes(names)}
            self.qualified.setdefault(toks[i], set()).update(scopes)
        else:
            self.used.setdefault(toks[i], set()).add(names)

    @staticmethod
    def prefixes(names):
        """The lengths of the enclosing scopes of `names` ("a::b::": "", "a::", "a::b::")."""
        return [0] + [m.end() for m in re.finditer('::', names)]

    def define(self, name, names):
        self.defined.setdefault(name, set()).add(names)

    def declaration(self, decl, names, anon, defines=False):
        if decl[0] == 'using':
            if len(decl) > 1 and decl[1] == 'namespace':
                self.alone = 'a using-directive at namespace scope'
            elif len(decl) > 2 and decl[2] == '=':
                self.define(decl[1], names)
            elif IDENT.match(decl[-1]):
                self.define(decl[-1], names)  # a using-declaration
            return
        if decl[0] == 'extern' and decl[1:2] != ['"']:
            self.alone = 'an extern declaration at namespace scope'
            return
        if decl[0] in ('static_assert', 'namespace', 'extern', 'friend'):
            return
        body = without_attributes(decl)
        if not body:
            return
        if BODY in body:
            self.after_body(body, names, anon)
            return
        if body[0] == 'typedef':
            name, _ = declared(body[1:])
            if name:
                self.define(name, names)
            return
        if defines and body[0] in ('struct', 'class', 'union', 'enum'):
            # A type defined in a source file is its own, named namespace or not.
            name, _ = declared(body)
            if name:
                self.define(name, names)
            return
        for part in declarators(body):
            name, at = declared(part)
            if not name:
                continue
            specifiers = set(part[:at])
            constant = specifiers & {'const', 'constexpr'} and not specifiers & {'extern', 'inline'} \
                and is_variable(part, at)
            if anon or 'static' in specifiers or constant:
                self.define(name, names)

    def after_body(self, decl, names, anon):
        """Records the names declared after the body of a class or an enum defined in `decl`:
        each of a typedef's, and an object of it when it is file-local (static, constant, in
        an unnamed namespace) or its type is unnamed (no other file can declare it)."""
        at = decl.index(BODY)
        head, tail = decl[:at], decl[at + 1:]
        unnamed = not any(IDENT.match(t) and t not in ('class', 'struct', 'final') for t in named_after_key(head)[1:])
        local = anon or 'typedef' in head or 'static' in head or unnamed or \
            ({'const', 'constexpr'} & set(head) and 'inline' not in head)
        for part in declarators(['int'] + tail) if tail else []:
            name, _ = declared(part)
            if name and local:
                self.define(name, names)

    def captures(self, other):
        """A name this file defines that the other file's code would find, or None."""
        for name, scopes in self.defined.items():
            for scope in scopes:
                if scope in other.qualified.get(name, ()):
                    return scope + name
                for where in other.used.get(name, ()):
                    if where.startswith(scope) and not any(
                            len(own) > len(scope) and where.startswith(own)
                            for own in other.defined.get(name, ())):
                        return scope + name
        return None


def apart(a, b):
    """Why files a and b (Scans) may not share a unit, or None."""
    for x, y in ((a, b), (b, a)):
        name = x.captures(y)
        if name:
            return f'{x.path} defines the file-local name "{name}" that {y.path} names'
    return None


def unit_name(folder, index):
    rel = os.path.relpath(folder, ROOT) if folder.startswith(ROOT) else folder
    return re.sub(r'\W', '_', rel).strip('_') + f'_{index}'


def group(size, out, files):
    scans = [Scan(p) for p in files]
    lines = []
    folders = {}
    for s in scans:
        if s.alone:
            lines.append(f'set_source_files_properties("{s.path}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)')
        else:
            folders.setdefault(os.path.dirname(s.path), []).append(s)
    cap = size + size // 2
    for folder, members in sorted(folders.items()):
        count = max(1, math.ceil(len(members) / size))
        units = {}
        for s in sorted(members, key=lambda s: os.path.basename(s.path)):
            first = zlib.crc32(os.path.basename(s.path).encode()) % count
            # Its hashed unit, then the folder's others in turn, then new ones.
            for k in [(first + j) % count for j in range(count)] + list(range(count, count + len(members))):
                placed = units.setdefault(k, [])
                if len(placed) < cap and not any(apart(s, o) for o in placed):
                    break
            placed.append(s)
            lines.append(f'set_source_files_properties("{s.path}" PROPERTIES UNITY_GROUP {unit_name(folder, k)})')
    text = '\n'.join(sorted(lines)) + '\n'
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
        scans = [Scan(p) for p in files]
        for i, s in enumerate(scans):
            if s.alone:
                bad.append(f'{s.path} now cannot share a unit ({s.alone})')
            for o in scans[:i]:
                why = apart(o, s)
                if why:
                    bad.append(why)
    if bad:
        sys.stderr.write('unity build: ' + '\n  '.join(bad) +
                         '\n  these files share a unit: run cmake again to regroup them\n')
        sys.exit(1)
    open(stamp, 'w').close()


if __name__ == '__main__':
    if sys.argv[1] == 'group':
        group(int(sys.argv[2]), sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == 'check':
        check(sys.argv[2], sys.argv[3])
    else:
        sys.exit(f'usage: {sys.argv[0]} group SIZE OUT FILE... | check STAMP GROUPFILE')
