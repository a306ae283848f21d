// Business objects as JSON:
//
//   {"name": "Orbisan_Contact", "verb": "Create", "appVerb": null,
//    "values": {"ObjId": "12", "LastName": "Ames", "Phone": null,
//               "Role": {...child...}, "Addresses": [{...}, {...}]}}
//
// A value is a text (a number or true/false is taken as its text, a number
// as written; a text holding U+0000 is refused), null
// (the blank value), a child object or an array of children. An attribute
// left out holds the ignore value. A child has the same form; its "name",
// when given, must be the attribute's child type.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_json.h"

class BusinessObject;

class AgentObjects {
 public:
  using json = nlohmann::ordered_json;

  // An object of a registered type; refused (AgentError BAD_INPUT) with the
  // place and the path inside the JSON when malformed or naming an unknown
  // type or attribute.
  // `numbers`, when given, holds the written texts of j's numbers
  // (agent_parse_json): a number is handed on as written. `unknown_note`,
  // when given, follows the refusal of an unknown type (where the
  // definitions were looked for).
  static std::unique_ptr<BusinessObject> read(const json& j, const std::string& place,
                                              const agent_json_numbers* numbers = nullptr,
                                              const std::string& unknown_note = "");
  static std::unique_ptr<BusinessObject> readText(const std::string& text, const std::string& place,
                                                  const std::string& unknown_note = "");
  static std::unique_ptr<BusinessObject> readFile(const std::string& path, const std::string& unknown_note = "");

  // The JSON form; attributes in their definition's order, those holding
  // the ignore value left out. A text that is not valid UTF-8 is written
  // with its invalid bytes replaced by U+FFFD and its path ("Name",
  // "Child.Name", "Children[1].Name") added to `repaired`.
  static json write(BusinessObject& bo, std::vector<std::string>* repaired = nullptr);
  // write, with a WARNING line for each repaired text naming `origin` (the
  // event or the request), the object and the attribute.
  static json writeFor(BusinessObject& bo, const std::string& origin);
  // One output line of a JSON value, never failing on its texts.
  static std::string line(const json& j);
};
