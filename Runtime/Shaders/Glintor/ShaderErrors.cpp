/*
 * Orders shader messages and offers the calls that add them, clear them and tell errors from
 * warnings.
 */
#include "Runtime/Shaders/Glintor/ShaderErrors.h"

#include <cstring>

namespace Glintor
{
bool ShaderErrorEntry::operator<(const ShaderErrorEntry& other) const
{
    if (warning != other.warning)
        return !warning;
    if (line != other.line)
        return line < other.line;
    // std::string compares bytes as unsigned char, a prefix first.
    return message < other.message;
}
}

void AddShaderError(Glintor::ShaderErrors& errors, const char* message, int line, bool isWarning)
{
    Glintor::ShaderErrorEntry entry;
    // Constructing a std::string from null is undefined, so null becomes an empty message.
    entry.message = message != nullptr ? message : "";
    entry.line = line;
    entry.warning = isWarning;
    errors.entries.insert(entry);
}

bool HasShaderErrors(const Glintor::ShaderErrors& errors)
{
    for (const Glintor::ShaderErrorEntry& entry : errors.entries)
    {
        if (!entry.warning)
            return true;
    }
    return false;
}

void ClearShaderErrors(Glintor::ShaderErrors& errors)
{
    errors.entries.clear();
}
