/*
 * Collects header lines into name and value pairs: OnLine fills `fields`, Find and HeaderText read
 * them, and names are matched by equal length plus StartsWithIgnoringCase, which alone would
 * accept a mere prefix.
 */
#include "Classes/Orvix/HTTPResponseFields.h"

#include <cctype>
#include <cstring>

bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        if (*text == 0 || tolower(static_cast<unsigned char>(*text)) != tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

void OrvixResponseCollector::OnLine(const char* data, size_t length)
{
    EngineString line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        fields.clear();
        return;
    }
    // Only the first colon splits, so `Host: a:80` gives the value `a:80`. The blank line that
    // ends the headers has no name and is dropped here too.
    const size_t colon = line.find(':');
    if (line.empty() || colon == EngineString::npos || colon == 0)
        return;
    EngineString name = line.substr(0, colon);
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
        ++valueStart;
    EngineString value = line.substr(valueStart);
    // One field per name, repeated values joined as the platform joins them.
    for (auto& field : fields)
    {
        if (field.first.size() == name.size() && StartsWithIgnoringCase(field.first.c_str(), name.c_str()))
        {
            // `Via: a` followed by `via: b` leaves one entry, `Via` with `a, b`; the first
            // spelling stays.
            field.second += ", " + value;
            return;
        }
    }
    fields.push_back(std::make_pair(name, value));
}

// The pointer leads into `fields`, so a later OnLine call can invalidate it.
const EngineString* OrvixResponseCollector::Find(const char* name) const
{
    for (const auto& field : fields)
    {
        if (field.first.size() == strlen(name) && StartsWithIgnoringCase(field.first.c_str(), name))
            return &field.second;
    }
    return nullptr;
}

EngineString OrvixResponseCollector::HeaderText() const
{
    EngineString text;
    for (const auto& field : fields)
        text += field.first + ": " + field.second + "\n";
    return text;
}
