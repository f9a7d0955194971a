#pragma once
// A parsed JSON value of a source under Assets/. Objects keep their keys in
// source order, so everything built from them follows the source's order.
#include <nlohmann/json.hpp>

typedef nlohmann::ordered_json SourceValue;

// "a number", "a string", ... for messages.
const char* DescribeSourceValue(const SourceValue& value);
