#pragma once
// The header fields of the HTTP response being read, as libcurl hands its
// lines over one at a time. A new status line starts over (redirects,
// authentication rounds and 1xx responses each send one).
#include <cstddef>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/Strings/EngineString.h"

bool StartsWithIgnoringCase(const char* text, const char* prefix);

struct OrvixResponseCollector
{
    // One entry per name (compared without case), in first-seen order.
    std::vector<std::pair<EngineString, EngineString> > fields;

    // `data` is one raw header line, its line break included or not.
    void OnLine(const char* data, size_t length);
    const EngineString* Find(const char* name) const;
    // "Name: value\n" per field.
    EngineString HeaderText() const;
};
