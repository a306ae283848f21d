#!/usr/bin/env python3
"""Writes a host program that names every function the installed headers
declare, as C sees them and as C++ does, so that building it against the
installed library fails on a declaration the library does not export
(an undefined reference when it is linked). The program prints how many
functions it names.

The declarations are read from the headers as the compiler sees them: the
headers preprocessed (CC -E) as C and as C++, their own lines only (the
system headers they include are passed over), split into statements.

  header_calls.py INCLUDE_DIR CC CXX > calls.c
"""
import os
import re
import subprocess
import sys

ATTRIBUTE = re.compile(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)")
# A declaration whose first parenthesis opens its parameters: a name, then
# "(" that is not "(*" (a pointer to a function, as a typedef declares).
FUNCTION = re.compile(r"^(?!typedef\b)[\w\s\*&:<>,]*?\b(\w+)\s*\((?!\s*\*)")
MARKED = re.compile(r"^ORB_API\b", re.M)


def own_text(preprocessed, include):
    """The lines of the preprocessed text that come from a header under include."""
    keep, lines = False, []
    for line in preprocessed.splitlines():
        marker = re.match(r'^# \d+ "(.*)"', line)
        if marker:
            keep = os.path.realpath(marker.group(1)).startswith(include + os.sep)
        elif keep:
            lines.append(line)
    return "\n".join(lines)


def declared(compiler, language, headers, include):
    """The names of the functions the headers declare for language (c or
    c++), read from one run of the preprocessor over all of them."""
    source = "".join(f'#include "{header}"\n' for header in headers)
    out = subprocess.run([compiler, "-x", language, "-E", "-I", include, "-"], input=source, text=True,
                         capture_output=True, check=True).stdout
    text = ATTRIBUTE.sub("", own_text(out, include))
    text = re.sub(r'extern\s*"C"\s*\{', "", text)
    names = []
    for statement in re.split(r"[;{}]", text):
        match = FUNCTION.match(" ".join(statement.split()))
        if match:
            names.append(match.group(1))
    return names


def headers_under(include):
    """The headers under include, by their paths relative to it."""
    return sorted(os.path.relpath(os.path.join(d, f), include)
                  for d, _, files in os.walk(include) for f in files if f.endswith(".h"))


def functions(include, cc, cxx):
    """The functions the headers under include declare: those C sees, and
    those only C++ sees. Fewer than the headers' ORB_API marks (a
    declaration the reading missed) raises ValueError."""
    headers = headers_under(include)
    in_c = sorted(set(declared(cc, "c", headers, include)))
    in_cxx = declared(cxx, "c++", headers, include)
    marked = sum(len(MARKED.findall(open(os.path.join(include, header), encoding="utf-8").read()))
                 for header in headers)
    cxx_only = sorted(set(in_cxx) - set(in_c))
    if len(in_c) + len(cxx_only) < marked:
        raise ValueError(f"found {len(in_c) + len(cxx_only)} functions, fewer than the {marked} ORB_API "
                         "declarations")
    return in_c, cxx_only


def main():
    include, cc, cxx = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3]
    headers = headers_under(include)
    try:
        in_c, cxx_only = functions(include, cc, cxx)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    print("/* Names every function the installed headers declare. */")
    print("#include <stdio.h>")
    for header in headers:
        print(f'#include "{header}"')
    print("#ifdef __cplusplus")
    print("#define CALL(f) reinterpret_cast<void (*)(void)>(&f)")
    print("#else")
    print("#define CALL(f) (void (*)(void))f")
    print("#endif")
    print("static void (*const calls[])(void) = {")
    print(",\n".join(f"    CALL({name})" for name in in_c))
    if cxx_only:
        print("#ifdef __cplusplus")
        print("".join(f"    , CALL({name})\n" for name in cxx_only), end="")
        print("#endif")
    print("};")
    print("int main(void) {")
    print('  printf("%d functions linked\\n", (int)(sizeof calls / sizeof calls[0]));')
    print("  return 0;")
    print("}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
