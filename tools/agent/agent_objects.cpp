// Business objects to and from JSON.
#include "agent_objects.h"

#include <cstring>

#include "agent_error.h"
#include "agent_json.h"
#include "agent_log.h"
#include "agent_text.h"
#include "kl_bo.h"

using json = AgentObjects::json;

namespace {

// Children nested deeper than this are refused: a definition may hold its
// own type, and each level costs the reader and the connector stack.
constexpr int kMaxDepth = 32;

// The input being read: the written texts of its numbers, when known.
struct reading {
  // Looked up by the address of each JSON value, so the parsed tree must stay in place, uncopied,
  // while it is read.
  const agent_json_numbers* numbers;
};

void fill(BusinessObject& bo, const json& j, const std::string& place, int depth, const reading& in);

// A text handed on: the connector takes texts up to their first NUL, so a
// text holding U+0000 cannot be handed on whole.
std::string whole_text(const std::string& text, const std::string& place) {
  if (text.find('\0') != std::string::npos)
    throw agent_bad_input(place, "a text holding U+0000 cannot be handed on");
  return text;
}

// A number as it was written: its own digits, never re-written in exponent
// form or with ".0".
std::string number_text(const json& v, const reading& in) {
  // The text 2.50 is kept as written, where dump() would give 2.5. Integers within 64 bits are not
  // floats and dump() gives their digits; so it does for floats when no written texts are known.
  if (v.is_number_float() && in.numbers) {
    auto it = in.numbers->find(&v);
    if (it != in.numbers->end()) return it->second;
  }
  return v.dump();
}

std::string simple_text(const json& v, const std::string& place, const reading& in) {
  if (v.is_string()) return whole_text(v.get<std::string>(), place);
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return number_text(v, in);
  throw agent_bad_input(place, "a simple attribute takes a text, a number, true/false or null");
}

// The child is filled completely before it is attached, so a refusal anywhere below frees it and
// leaves this attribute without it.
void set_child(BusinessObject& bo, int index, const json& v, const std::string& place, int depth,
               const reading& in) {
  if (!v.is_object()) throw agent_bad_input(place, "a child must be a JSON object");
  // The top object's children arrive with depth 0, so 32 levels of children pass and the 33rd is
  // refused.
  if (depth >= kMaxDepth)
    throw agent_bad_input(place, "children are nested deeper than " + std::to_string(kMaxDepth) + " levels");
  std::unique_ptr<BusinessObject> child(bo.makeNewAttrObject(index));
  // The name is optional in a child, since the attribute already fixes its type; when given, it
  // must agree.
  if (v.contains("name") && (!v["name"].is_string() || v["name"].get<std::string>() != child->getName()))
    throw agent_bad_input(place, std::string("the child's type is \"") + child->getName() + "\", not " +
                                     v["name"].dump());
  fill(*child, v, place, depth + 1, in);
  // On success the parent owns the child and the pointer lets go; otherwise the child is deleted
  // here.
  if (bo.setAttrValue(index, child.get(), BOAttrType::OBJECT)) child.release();
}

void set_value(BusinessObject& bo, int index, const json& v, const std::string& place, int depth,
               const reading& in) {
  BOAttrType* a = bo.getAttrDesc(index);
  if (!a->isObjectType()) {
    // Null sets the blank value explicitly, whereas an attribute left out of the JSON is not
    // touched at all. The writer below keeps the same difference.
    if (v.is_null()) {
      bo.setAttrValue(index, const_cast<char*>(BusinessObject::BLANK_TEXT), a->getType());
      return;
    }
    std::string text = simple_text(v, place, in);
    bo.setAttrValue(index, text.data(), a->getType());
    return;
  }
  if (v.is_array()) {
    // Even an array of one is refused for a single child, but a multiple one also takes a lone
    // object without brackets. An empty array sets nothing.
    if (!a->isMultipleCard()) throw agent_bad_input(place, "a single child attribute takes one object");
    for (size_t k = 0; k < v.size(); ++k)
      set_child(bo, index, v[k], place + "[" + std::to_string(k) + "]", depth, in);
    return;
  }
  set_child(bo, index, v, place, depth, in);
}

// Reads one object, and through set_value and set_child its children in turn. The keys are checked
// before anything is set, so a misspelt "vaules" is refused instead of being dropped silently. The
// name is not compared here: read() and set_child() have dealt with it.
void fill(BusinessObject& bo, const json& j, const std::string& place, int depth, const reading& in) {
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (key != "name" && key != "verb" && key != "appVerb" && key != "values")
      throw agent_bad_input(place, "unknown key \"" + key + "\"");
  }
  if (j.contains("verb")) {
    if (!j["verb"].is_string()) throw agent_bad_input(place + ".verb", "must be a text");
    bo.setVerb(whole_text(j["verb"].get<std::string>(), place + ".verb").c_str());
  }
  // A null appVerb means none, as the writer gives it; a null verb is refused.
  if (j.contains("appVerb") && !j["appVerb"].is_null()) {
    if (!j["appVerb"].is_string()) throw agent_bad_input(place + ".appVerb", "must be a text or null");
    bo.setAppVerb(whole_text(j["appVerb"].get<std::string>(), place + ".appVerb").c_str());
  }
  if (!j.contains("values")) return;
  if (!j["values"].is_object()) throw agent_bad_input(place + ".values", "must map attributes to values");
  for (const auto& item : j["values"].items()) {
    // A name holding U+0000 is refused where the values stand (printed in
    // the message, it would cut it).
    whole_text(item.key(), place + ".values");
    // The path grows with each level, so an error names the exact spot, such as
    // in.json.values.Lines[0].values.Qty.
    std::string where = place + ".values." + item.key();
    int index = bo.getSpecFor()->getAttributeIndex(item.key().c_str());
    if (index < 0)
      throw agent_bad_input(where, std::string("no attribute of that name in \"") + bo.getName() + "\"");
    set_value(bo, index, item.value(), where, depth, in);
  }
}

// Texts as valid UTF-8; the path of every repaired one goes to `repaired`.
struct writer {
  // May be null when the caller does not want the paths; the texts are repaired all the same.
  std::vector<std::string>* repaired;

  json text(const char* value, const std::string& path) const {
    bool changed = false;
    std::string t = agent_utf8_repair(value, &changed);
    if (changed && repaired) repaired->push_back(path);
    return t;
  }

  json value_of(BusinessObject& bo, int index, const std::string& path) const {
    void* v = bo.getAttrValue(index);
    // Tested before the casts below, since a blank value is a marker and not a child or a
    // container.
    if (BusinessObject::isBlankValue(v)) return nullptr;
    if (!bo.getAttrDesc(index)->isObjectType()) return text(static_cast<const char*>(v), path);
    if (bo.getAttrDesc(index)->isMultipleCard()) {
      auto* c = static_cast<BusObjContainer*>(v);
      // A list stays an array even with one child, so it reads back the same way. Paths here leave
      // out "values": the first child's attribute is Lines[0].Qty.
      json list = json::array();
      for (int k = 0; k < c->getObjectCount(); ++k)
        list.push_back(object(*c->getObject(k), path + "[" + std::to_string(k) + "]."));
      return list;
    }
    return object(*static_cast<BusinessObject*>(v), path + ".");
  }

  json object(BusinessObject& bo, const std::string& prefix) const {
    json j = json::object();
    j["name"] = text(bo.getName(), prefix + "name");
    j["verb"] = text(bo.getVerb(), prefix + "verb");
    j["appVerb"] = bo.getAppVerb() ? text(bo.getAppVerb(), prefix + "appVerb") : json(nullptr);
    json values = json::object();
    for (int i = 0; i < bo.getAttrCount(); ++i) {
      // An ignored attribute is left out, while a blank one is written as null, so that the reader
      // can tell them apart.
      if (BusinessObject::isIgnoreValue(bo.getAttrValue(i))) continue;
      std::string name = bo.getAttrName(i);
      values[name] = value_of(bo, i, prefix + name);
    }
    j["values"] = values;
    return j;
  }
};

}  // namespace

std::unique_ptr<BusinessObject> AgentObjects::read(const json& j, const std::string& place,
                                                   const agent_json_numbers* numbers,
                                                   const std::string& unknown_note) {
  if (!j.is_object()) throw agent_bad_input(place, "a business object must be a JSON object");
  if (!j.contains("name") || !j["name"].is_string()) throw agent_bad_input(place, "\"name\" must be a text");
  std::string name = whole_text(j["name"].get<std::string>(), place + ".name");
  // The type is looked up before the object is made, so an unknown name ends in an error that
  // carries the caller's note.
  if (!BusObjSpec::find(name.c_str()))
    throw agent_bad_input(place + ".name", "unknown business-object type \"" + name + "\"" +
                                               (unknown_note.empty() ? "" : ": " + unknown_note));
  auto bo = std::make_unique<BusinessObject>(name.c_str());
  fill(*bo, j, place, 0, reading{numbers});
  return bo;
}

std::unique_ptr<BusinessObject> AgentObjects::readText(const std::string& text, const std::string& place,
                                                       const std::string& unknown_note) {
  // Both locals live until read() returns, as the map points into j.
  agent_json_numbers numbers;
  json j = agent_parse_json(text, place, &numbers);
  return read(j, place, &numbers, unknown_note);
}

std::unique_ptr<BusinessObject> AgentObjects::readFile(const std::string& path, const std::string& unknown_note) {
  return readText(agent_read_file(path), path, unknown_note);
}

json AgentObjects::write(BusinessObject& bo, std::vector<std::string>* repaired) {
  return writer{repaired}.object(bo, "");
}

// Writes the object and logs one WARNING for each repaired text, so that changed data does not
// pass unnoticed.
json AgentObjects::writeFor(BusinessObject& bo, const std::string& origin) {
  std::vector<std::string> repaired;
  json j = write(bo, &repaired);
  for (const std::string& path : repaired)
    agent_log("WARNING", origin + ": \"" + bo.getName() + "\" attribute " + path +
                             ": a text that is not valid UTF-8, its invalid bytes replaced by U+FFFD");
  return j;
}

// An indent of -1 puts everything on one line, and line breaks inside texts are escaped, so each
// object is exactly one line of output.
std::string AgentObjects::line(const json& j) {
  // Texts are repaired before; a byte that still slipped through is
  // replaced rather than left to end the agent.
  return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}
