// Texts the agent prints: JSON output must be valid UTF-8 whatever bytes
// the connector hands over.
#pragma once

#include <string>
#include <string_view>

// The text with every ill-formed UTF-8 sequence (a stray continuation
// byte, a cut or overlong sequence, a surrogate, a code point past
// U+10FFFF) replaced by U+FFFD, one for each maximal ill-formed part.
// *repaired tells whether anything was replaced.
std::string agent_utf8_repair(std::string_view text, bool* repaired);

// The connector runs in a UTF-8 locale, the code page of the agent's JSON:
// a locale of the environment (or GC_LANG) that is not UTF-8 is replaced
// by C.UTF-8 before the library is loaded, and the change logged; the
// locale data is GC_LOCALEDIR, else Locale/ beside the program, else the
// build's locale/ beside it (a warning when there is none).
void agent_use_utf8_locale();
