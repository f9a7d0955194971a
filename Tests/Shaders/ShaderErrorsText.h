#pragma once
// The error list as one line: "E<line>:<message>" or "W<line>:<message>"
// per entry in list order, joined by '|'.
#include <string>

#include "Runtime/Shaders/Glintor/ShaderErrors.h"

inline std::string DescribeErrors(const Glintor::ShaderErrors& errors)
{
    std::string result;
    for (const Glintor::ShaderErrorEntry& entry : errors.entries)
    {
        if (!result.empty())
            result += '|';
        result += (entry.warning ? "W" : "E") + std::to_string(entry.line) + ":" + entry.message;
    }
    return result;
}
