// Three texts of an object assigned in turn from pointers the compiler
// cannot see through, the last longer than a short string's inline buffer.
// A compiler that copies it into that buffer without growing the string
// leaves a capacity below the size and writes past the object.
#include <cstring>
#include <string>

struct probe_event {
  long id = 0;
  std::string name, verb, key;
};

extern "C" long probe_fill(long* words);

__attribute__((noinline)) long probe_read(probe_event& event) {
  long words[5] = {};
  long status = probe_fill(words);
  if (status != 0) return status;
  auto text = [&](int i) { return words[i] ? reinterpret_cast<const char*>(words[i]) : ""; };
  event.id = words[0];
  event.name = text(1);
  event.verb = text(2);
  event.key = text(3);
  return 0;
}

struct probe_guarded {
  probe_event event;
  char guard[512];
};

int main() {
  static probe_guarded g;
  std::memset(g.guard, 0x5a, sizeof g.guard);
  if (probe_read(g.event) != 0) return 2;
  for (char c : g.guard)
    if (c != 0x5a) return 3;
  if (g.event.key.size() != 255 || g.event.key.capacity() < 255) return 4;
  return g.event.key == std::string(255, 'k') && g.event.verb == "Update" ? 0 : 5;
}
