// Parsing the agent's JSON input files.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The JSON value of a file's text; any text that is not valid JSON,
// including a number beyond the range of a double (1e400), is refused
// (AgentError BAD_INPUT) naming the place and the line and column in it.
nlohmann::ordered_json agent_parse_json(const std::string& text, const std::string& place);
