#pragma once
#include <string_view>
#include "Platform/Memory/PlatformString.h"

// Path texts of the platform layers and the engine (Core/Utilities/
// PathNameUtility.h is built on these); the separator is '/'. Header only.

// a when b is empty, b when a is empty; otherwise exactly one '/' between them.
inline PlatformString JoinPath(std::string_view a, std::string_view b)
{
    if (b.empty())
        return PlatformString(a.data(), a.size());
    if (a.empty())
        return PlatformString(b.data(), b.size());
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    PlatformString result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    if (aSlash && bSlash)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aSlash && !bSlash)
            result += '/';
        result.append(b.data(), b.size());
    }
    return result;
}
