// Broker messages: arguments cut to what the framework's builder takes.
#include "connector/conn_msg.h"

#include <algorithm>
#include <numeric>

namespace {

// The byte length of the first characters of `text` that fit in `room`
// bytes: a UTF-8 character is never split.
size_t conn_msg_head(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::vector<std::string> conn_msg_cut(const std::vector<std::string>& args) {
  const size_t mark = strlen(CONN_MSG_CUT_MARK);
  size_t room = CONN_MSG_ARG_LIMIT - 1;
  // Shortest first: an argument that fits its share keeps it whole and
  // leaves the rest to the longer ones.
  std::vector<size_t> order(args.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return args[a].size() < args[b].size(); });
  std::vector<std::string> cut(args.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& text = args[order[k]];
    const size_t share = room / (order.size() - k);
    if (text.size() <= share) {
      cut[order[k]] = text;
    } else {
      const size_t kept = conn_msg_head(text, share > mark ? share - mark : 0);
      cut[order[k]] = text.substr(0, kept) + CONN_MSG_CUT_MARK;
    }
    room -= std::min(room, cut[order[k]].size());
  }
  return cut;
}
