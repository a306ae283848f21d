// Business-object definitions read from JSON and registered with the framework.
#include "agent_specs.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "agent_error.h"
#include "agent_json.h"
#include "kl_bo.h"

using json = nlohmann::ordered_json;

namespace {

// One attribute as read from a definition, held until every text has passed its checks. `type` is
// the framework's type constant, `flags` the OR of the kFlags bits, and `child_type` stays empty
// unless the attribute is an "Object".
struct attr_def {
  std::string name, app_text, child_type;
  int type = 0;
  unsigned flags = 0;
};

// One definition before registration. `place` is the key its text was loaded under; it goes into
// refusals and is handed to the framework as the type's source.
struct type_def {
  std::string place, name, app_text;
  std::vector<std::pair<std::string, std::string>> verbs;
  std::vector<attr_def> attrs;
};

// The table holds addresses and read_attr dereferences them only when it looks a type up, so it
// does not depend on the framework's constants being initialised before it.
const std::pair<const char*, const int*> kTypes[] = {
    {"Object", &BOAttrType::OBJECT}, {"Boolean", &BOAttrType::BOOLEAN}, {"Integer", &BOAttrType::INTEGER},
    {"Float", &BOAttrType::FLOAT},   {"Double", &BOAttrType::DOUBLE},   {"String", &BOAttrType::STRING},
    {"Date", &BOAttrType::DATE},     {"LongText", &BOAttrType::LONGTEXT}};

// The verbs the connector answers or delivers.
constexpr const char* kVerbs[] = {"Create", "Update", "Delete", "Retrieve", "RetrieveAll", "RetrieveByContent",
                                  "Exist", "CASE_CLOSED"};

const std::pair<const char*, unsigned> kFlags[] = {{"key", BOAttrType::KEY},
                                                   {"foreignKey", BOAttrType::FOREIGN_KEY},
                                                   {"required", BOAttrType::REQUIRED},
                                                   {"multiple", BOAttrType::MULTIPLE}};

// The text under `key`. An optional key that is absent gives "", so callers cannot tell it from
// one written as "".
std::string text_of(const json& j, const char* key, const std::string& place, bool required) {
  if (!j.contains(key)) {
    if (required) throw agent_bad_input(place, std::string("\"") + key + "\" is missing");
    return "";
  }
  // A JSON null is refused here too; it does not count as leaving the key out.
  if (!j[key].is_string()) throw agent_bad_input(place, std::string("\"") + key + "\" must be a text");
  return j[key].get<std::string>();
}

// A name: a text that is not empty (the framework finds nothing by "").
std::string name_of(const json& j, const std::string& place) {
  std::string name = text_of(j, "name", place, true);
  if (name.empty()) throw agent_bad_input(place, "\"name\" is empty");
  return name;
}

// Refuses a key outside the list. Without this a misspelt optional key, such as "apptext" for
// "appText", would be dropped silently and its default used.
void only_keys(const json& j, std::initializer_list<const char*> keys, const std::string& place) {
  for (const auto& item : j.items())
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }))
      throw agent_bad_input(place, "unknown key \"" + item.key() + "\"");
}

attr_def read_attr(const json& j, const std::string& place) {
  if (!j.is_object()) throw agent_bad_input(place, "an attribute must be a JSON object");
  only_keys(j, {"name", "type", "flags", "appText", "childType"}, place);
  attr_def a;
  a.name = name_of(j, place);
  std::string type = text_of(j, "type", place, true);
  auto t = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& k) { return type == k.first; });
  if (t == std::end(kTypes)) throw agent_bad_input(place, "unknown attribute type \"" + type + "\"");
  a.type = *t->second;
  a.app_text = text_of(j, "appText", place, false);
  a.child_type = text_of(j, "childType", place, false);
  // Both sides are true/false, so a mismatch either way is refused: "Object" without a child type
  // gives true != false, "String" with one gives false != true. An empty "childType" counts as not
  // given.
  if ((a.type == BOAttrType::OBJECT) != !a.child_type.empty())
    throw agent_bad_input(place, "\"childType\" is given exactly for \"Object\" attributes");
  if (j.contains("flags")) {
    if (!j["flags"].is_array()) throw agent_bad_input(place, "\"flags\" must be an array of texts");
    for (const json& f : j["flags"]) {
      // is_string comes first because get<std::string> throws on other JSON values; a flag written
      // as 5 therefore matches nothing and is refused below with its place.
      auto k = std::find_if(std::begin(kFlags), std::end(kFlags),
                            [&](const auto& e) { return f.is_string() && f.get<std::string>() == e.first; });
      if (k == std::end(kFlags)) throw agent_bad_input(place, "unknown flag " + f.dump());
      a.flags |= k->second;
    }
  }
  return a;
}

// Checks one text on its own and builds its type_def without touching the framework. Whether child
// types exist is left to loadTexts, which sees all the texts.
type_def read_type(const std::string& text, const std::string& file) {
  json j = agent_parse_json(text, file);
  if (!j.is_object()) throw agent_bad_input(file, "a definition must be a JSON object");
  only_keys(j, {"name", "appText", "verbs", "attributes"}, file);
  type_def t;
  t.place = file;
  t.name = name_of(j, file);
  t.app_text = text_of(j, "appText", file, false);
  if (j.contains("verbs")) {
    if (!j["verbs"].is_object()) throw agent_bad_input(file, "\"verbs\" must map verbs to their texts");
    for (const auto& v : j["verbs"].items()) {
      if (!v.value().is_string()) throw agent_bad_input(file + ": verbs." + v.key(), "must be a text");
      if (std::none_of(std::begin(kVerbs), std::end(kVerbs), [&](const char* k) { return v.key() == k; }))
        throw agent_bad_input(file + ": verbs." + v.key(), "unknown verb \"" + v.key() + "\"");
      t.verbs.emplace_back(v.key(), v.value().get<std::string>());
    }
  }
  if (!j.contains("attributes") || !j["attributes"].is_array())
    throw agent_bad_input(file, "\"attributes\" must be an array");
  if (j["attributes"].empty()) throw agent_bad_input(file, "a definition needs at least one attribute");
  for (size_t i = 0; i < j["attributes"].size(); ++i) {
    std::string place = file + ": attributes[" + std::to_string(i) + "]";
    t.attrs.push_back(read_attr(j["attributes"][i], place));
    const std::string& name = t.attrs.back().name;
    // The attribute just added is counted as well, so a unique name gives 1 and a repeated one 2;
    // the refusal names the later of the two.
    if (std::count_if(t.attrs.begin(), t.attrs.end(), [&](const attr_def& a) { return a.name == name; }) > 1)
      throw agent_bad_input(place, "attribute \"" + name + "\" is defined twice");
  }
  return t;
}

// Hands one checked definition to the framework. It checks nothing itself, so loadTexts calls it
// only after its last possible refusal of a definition.
void register_type(const type_def& t) {
  BusObjSpec* spec = BusObjSpec::define(t.name.c_str(), t.app_text.c_str());
  spec->setSource(t.place.c_str());
  for (const auto& [verb, text] : t.verbs) spec->setVerbAppText(verb.c_str(), text.c_str());
  // An attribute without a child passes a null pointer, not an empty name.
  for (const attr_def& a : t.attrs)
    spec->addAttribute(BOAttrType(a.name.c_str(), a.type, a.app_text.c_str(), a.flags,
                                  a.child_type.empty() ? nullptr : a.child_type.c_str()));
}

// The size test must come first: for a name shorter than the tail the subtraction would wrap
// around and compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void AgentSpecs::loadDir(const std::string& dir) {
  errno = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) throw agent_bad_input(dir, "the objects folder cannot be read " + agent_system_reason(errno));
  // Set as soon as the folder opens, before any file is read, since unknownTypeNote quotes it.
  folder_ = dir;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (ends_with(e->d_name, kSuffix)) names.emplace_back(e->d_name);
  closedir(d);
  // readdir gives no fixed order; sorting makes the files be read in name order, so the same
  // unreadable file is reported first on each run.
  std::sort(names.begin(), names.end());
  std::map<std::string, std::string> files;
  for (const std::string& n : names) files[dir + "/" + n] = agent_read_file(dir + "/" + n);
  loadTexts(files);
}

// Works in three passes: read every text, check the child types, then register. A refusal in the
// first two leaves the framework, verbs_ and places_ as they were.
void AgentSpecs::loadTexts(const std::map<std::string, std::string>& files) {
  std::vector<type_def> types;
  // Starts from a copy of the types loaded earlier, so a second load may use them as children but
  // may not define them again.
  std::map<std::string, std::string> where = places_;
  for (const auto& [place, text] : files) {
    types.push_back(read_type(text, place));
    const type_def& t = types.back();
    if (auto first = where.find(t.name); first != where.end())
      throw agent_bad_input(place, "business-object type \"" + t.name + "\" is defined twice: in " + first->second +
                                       " and in " + place);
    where[t.name] = place;
  }
  // Runs once all names are known, so a type may name a child from a later file, or itself.
  for (const type_def& t : types)
    for (const attr_def& a : t.attrs)
      if (!a.child_type.empty() && !where.count(a.child_type))
        throw agent_bad_input(t.place + ": " + a.name, "child type \"" + a.child_type + "\" is defined nowhere");
  for (const type_def& t : types) {
    register_type(t);
    // The entry is made even when the definition lists no verbs; known(), size() and
    // unknownTypeNote() rely on that to count the type as loaded.
    auto& verbs = verbs_[t.name];
    for (const auto& v : t.verbs) verbs.insert(v.first);
  }
  places_ = std::move(where);
}

std::string AgentSpecs::unknownTypeNote() const {
  if (verbs_.empty())
    return "no definitions were loaded: the folder \"" + folder_ + "\" holds no *" + kSuffix +
           " file (--objects DIR names their folder)";
  return "no definition in the folder \"" + folder_ + "\" names it";
}

// Looks up with find, so that asking about an unknown type adds no entry that would make it known.
// The match is exact, including upper and lower case.
bool AgentSpecs::subscribed(const std::string& name, const std::string& verb) const {
  auto it = verbs_.find(name);
  return it != verbs_.end() && it->second.count(verb) != 0;
}
