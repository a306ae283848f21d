// Every alert code the sources can push has a text of its own: once logged
// in (every module's message list registered), each registered list is
// walked, and each of its messages that a source spells must have a
// compiled-in text (not empty, not a placeholder naming the message), so
// that a refusal reads the same with or without texts in the database.
// Messages no source spells (the lists whose texts only the database holds)
// are left as they are.
//
// The codes are found in the sources of the layers that push alerts
// (comments skipped): every hexadecimal number of six to eight digits, and
// every constant plus a number ("GEN_BASE + 247") whose constant is such a
// number. The class layers (kclassic, bo) and the text library (mbtext)
// push no alerts: their numbers of that shape are KErr message ids.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/svc/svc_session.h"
#include "core/cmn/cmn_list.h"
#include "core/loc/loc_str.h"
#include "lib/cpp_source_scan.h"

namespace {

namespace fs = std::filesystem;

constexpr long kSubsystems = 164;
constexpr long kSubsystemShift = 20;
constexpr char kPlaceholder[] = "(no text available)";
const char* const kAlertLayers[] = {"core", "client", "schema", "store", "adapter", "connector"};
// Codes a source spells that are not pushed, with the reason.
const std::map<long, const char*> kNotPushed = {
    {0x150002F, "the name of the subcase numbering scheme, read from the cas list in the database"},
};
// The value of a number token when it is a hexadecimal literal of six to
// eight digits (suffixes dropped), else -1.
long hex_code(const std::string& spelled) {
  if (spelled.size() < 3 || spelled[0] != '0' || (spelled[1] != 'x' && spelled[1] != 'X')) return -1;
  std::string digits = spelled.substr(2);
  while (!digits.empty() && std::strchr("uUlL", digits.back()) != nullptr) digits.pop_back();
  if (digits.size() < 6 || digits.size() > 8 || digits.find('\'') != std::string::npos) return -1;
  return std::stol(digits, nullptr, 16);
}

long number_value(const std::string& spelled) {
  const long hex = hex_code(spelled);
  if (hex >= 0) return hex;
  if (spelled.empty() || std::isdigit(static_cast<unsigned char>(spelled[0])) == 0) return -1;
  return std::stol(spelled, nullptr, 0);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each code the sources spell, with the first place it stands.
std::map<long, std::string> codes_in_sources() {
  const fs::path root = fs::path(ORBISAN_SOURCE_DIR) / "src";
  std::map<std::string, std::vector<cpp_token>> files;
  for (const char* layer : kAlertLayers)
    for (const auto& e : fs::recursive_directory_iterator(root / layer)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".cc"))
        files[fs::relative(e.path(), root).string()] = cpp_scan_tokens(slurp(e.path()));
    }
  std::map<long, std::string> codes;
  std::map<std::string, long> constants;  // a name defined as a code
  for (const auto& [name, tokens] : files)
    for (size_t i = 0; i < tokens.size(); ++i) {
      const long code = tokens[i].kind == cpp_token_kind::number ? hex_code(tokens[i].text) : -1;
      if (code < 0) continue;
      codes.emplace(code, name + ":" + std::to_string(tokens[i].line));
      if (i >= 2 && tokens[i - 1].text == "=" && tokens[i - 2].kind == cpp_token_kind::word)
        constants[tokens[i - 2].text] = code;
      if (i >= 1 && tokens[i].directive && tokens[i - 1].kind == cpp_token_kind::word)
        constants[tokens[i - 1].text] = code;
    }
  for (const auto& [name, tokens] : files)
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
      const auto base = constants.find(tokens[i].text);
      if (tokens[i].kind != cpp_token_kind::word || base == constants.end() || tokens[i + 1].text != "+" ||
          tokens[i + 2].kind != cpp_token_kind::number)
        continue;
      const long offset = number_value(tokens[i + 2].text);
      if (offset >= 0) codes.emplace(base->second + offset, name + ":" + std::to_string(tokens[i].line));
    }
  return codes;
}

// The compiled-in texts of a registered list (none: an empty vector).
std::vector<std::string> compiled_texts(const loc_ty_slist& list) {
  long count = 0;
  const char* const* texts = nullptr;
  std::vector<std::string> out;
  if (cmn_list_res_str(list.first_id, list.last_id, &count, &texts) != 0 || texts == nullptr) return out;
  for (long i = 0; i < count; ++i) out.push_back(texts[i] != nullptr ? texts[i] : "");
  return out;
}

class MessageTextsOnMariaDb : public svc::Services {};

TEST_F(MessageTextsOnMariaDb, EveryMessageTheSourcesSpellHasItsText) {
  const std::map<long, std::string> codes = codes_in_sources();
  ASSERT_TRUE(codes.count(0x100016)) << "the scan did not find the cmn codes";
  bool walked = false;
  for (long number = 1; number <= kSubsystems; ++number) {
    const loc_ty_slist* list = loc_str_slot(number);
    if (list == nullptr || list->first_id < 0) continue;
    walked = true;
    const std::vector<std::string> texts = compiled_texts(*list);
    for (long index = 0; index <= list->last_id - list->first_id; ++index) {
      const long code = (number << kSubsystemShift) | index;
      const auto spelled = codes.find(code);
      if (spelled == codes.end() || kNotPushed.count(code)) continue;
      const std::string text = index < static_cast<long>(texts.size()) ? texts[index] : "";
      EXPECT_TRUE(!text.empty() && text.find(kPlaceholder) == std::string::npos)
          << std::hex << "0x" << code << " (" << list->name << ", " << spelled->second << ") reads '" << text << "'";
    }
  }
  EXPECT_TRUE(walked) << "no message list is registered";
  // The codes kept out are spelled where the reason says.
  for (const auto& [code, why] : kNotPushed) EXPECT_TRUE(codes.count(code)) << std::hex << code << ": " << why;
}

}  // namespace
