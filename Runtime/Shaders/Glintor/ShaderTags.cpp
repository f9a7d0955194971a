/*
 * Interns tag strings in one process-wide map, created on first use, whose ID for a new string is
 * the number of entries already stored.
 */
#include "Runtime/Shaders/Glintor/ShaderTags.h"

#include <map>
#include <string>

#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
struct TagLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<std::string, int, TagLess> TagMap;

TagMap& GetTagMap()
{
    static TagMap* s_Tags = new TagMap();
    return *s_Tags;
}
}

int GetShaderTagID(const char* text)
{
    TagMap& tags = GetTagMap();
    // Null shares the ID of the empty string.
    const std::string key = text != nullptr ? text : "";
    TagMap::const_iterator it = tags.find(key);
    if (it != tags.end())
        return it->second;
    const int id = static_cast<int>(tags.size());
    tags.emplace(key, id);
    return id;
}

const char* GetShaderTagName(int id)
{
    // Meant for messages only: a linear walk.
    for (const TagMap::value_type& entry : GetTagMap())
    {
        if (entry.second == id)
            return entry.first.c_str();
    }
    return "<unknown tag>";
}

// Numbering restarts at 0, so IDs and name pointers obtained earlier must not be used afterwards.
void ClearShaderTags()
{
    GetTagMap().clear();
}
