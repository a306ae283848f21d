// Parsing the agent's JSON input files.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

// The text each number with a fraction or an exponent (or too large for 64
// bits) was written with, by the address of its value in the parsed JSON: a
// double does not keep how a number was written ("2.50", "1e3",
// "99999999999999999999").
using agent_json_numbers = std::unordered_map<const nlohmann::ordered_json*, std::string>;

// The JSON value of a file's text; any text that is not valid JSON,
// including a number beyond the range of a double (1e400), is refused
// (AgentError BAD_INPUT) naming the place and the line and column in it,
// and so is a key given twice in one object (naming the key and the object).
// With `numbers`, it receives the written texts of the value's numbers.
nlohmann::ordered_json agent_parse_json(const std::string& text, const std::string& place,
                                        agent_json_numbers* numbers = nullptr);
