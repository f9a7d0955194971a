// Fuzz target "httpheaders": the web requests' header collector, fed a
// response's header lines as libcurl hands them over (one line per call,
// line break included; status lines start over).
//
// Input: the header bytes; every '\n' ends a line.
//
// Checked: every field has a non-empty name without ':' or line breaks;
// no two names are equal without case; each name finds its own value; the
// header text is one "Name: value" line per field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Classes/Orvix/HTTPResponseFields.h"
#include "fuzz/FuzzTargets.h"

namespace
{
void CheckFields(const OrvixResponseCollector& collector)
{
    size_t textLength = 0;
    for (size_t i = 0; i < collector.fields.size(); ++i)
    {
        const EngineString& name = collector.fields[i].first;
        const EngineString& value = collector.fields[i].second;
        if (name.empty() || name.find_first_of(":\n") != EngineString::npos || value.find('\n') != EngineString::npos)
            abort();
        for (size_t j = 0; j < i; ++j)
        {
            const EngineString& other = collector.fields[j].first;
            if (other.size() == name.size() && StartsWithIgnoringCase(other.c_str(), name.c_str()))
                abort();
        }
        // Names may hold a NUL from the wire; lookups take C strings.
        if (name.find('\0') == EngineString::npos && collector.Find(name.c_str()) != &value)
            abort();
        textLength += name.size() + 2 + value.size() + 1;
    }
    const EngineString text = collector.HeaderText();
    if (text.size() != textLength)
        abort();
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    if (lines != collector.fields.size())
        abort();
}
}

void InitializeHTTPHeadersFuzzTarget()
{
}

void RunHTTPHeadersFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return;
    OrvixResponseCollector collector;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size)
    {
        const void* end = memchr(text + start, '\n', size - start);
        const size_t stop = end != nullptr ? size_t(static_cast<const char*>(end) - text) + 1 : size;
        collector.OnLine(text + start, stop - start);
        start = stop;
    }
    CheckFields(collector);
}
