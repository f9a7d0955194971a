#pragma once
#include <set>
#include <string>

namespace Glintor
{
// One problem found while parsing or building a shader. Line 0 or -1 is
// about the shader as a whole.
struct ShaderErrorEntry
{
    std::string message;
    int line;
    bool warning; // false for an error

    // Errors before warnings, then by line (signed), then by message bytes.
    bool operator<(const ShaderErrorEntry& other) const;
};

// The caller owns the list and reads it after the build: parsing and
// construction never log their problems directly. Equal entries collapse.
struct ShaderErrors
{
    std::set<ShaderErrorEntry> entries;
};
}

void AddShaderError(Glintor::ShaderErrors& errors, const char* message, int line, bool isWarning);
bool HasShaderErrors(const Glintor::ShaderErrors& errors);
void ClearShaderErrors(Glintor::ShaderErrors& errors);
