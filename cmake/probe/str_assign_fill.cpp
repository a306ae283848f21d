// The words the text probe reads: its texts' pointers, out of its sight.
#include <string>

extern "C" long probe_fill(long* words) {
  static const std::string key(255, 'k');
  words[1] = reinterpret_cast<long>("Contact:ObjId=1");
  words[2] = reinterpret_cast<long>("Update");
  words[3] = reinterpret_cast<long>(key.c_str());
  return 0;
}
