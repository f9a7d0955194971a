/*
 * Interns shader keyword names as small dense indexes and packs sets of them into 128-bit masks.
 * The first call that needs the shared table builds it and registers the built-in names, so their
 * indexes are fixed before a caller's own name can take one. A mask holds bits only; turning text
 * into a mask or back goes through the table, so a mask has meaning only while that table lives.
 * Text made from a mask is sorted by name, so equal masks give equal text whatever the
 * registration order.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace
{
// A name's place here becomes its index, so the order must match the BuiltinShaderKeyword
// constants: FOG_EXP is entry 21 and kKeywordFogExp is 21. The header's static_assert compares the
// counts, not the order.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "FOG_LINEAR", "FOG_EXP", "FOG_EXP2",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "ORVIX_HDR_ON", "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE"};

// std::map<std::string> orders byte-wise, the order the overflow message lists.
// Its comparator takes the name as given, so a lookup (every draw, for some)
// builds no string.
struct KeywordTable
{
    std::map<std::string, int, std::less<>> indexes;
    // These point at the map's own keys. A std::map node stays put when others are inserted, so
    // the pointers hold until the table is deleted.
    std::vector<const std::string*> names; // by index
};

KeywordTable* s_Keywords = nullptr;
int s_KeywordWordCount = 0;
uint64_t s_LookupCount = 0;

int Register(KeywordTable& table, const char* name)
{
    const auto it = table.indexes.find(name);
    if (it != table.indexes.end())
        return it->second;
    // Known names have returned by now, so a full table still finds its 128 keywords and refuses
    // new ones only.
    if (table.names.size() >= kMaxShaderKeywords)
    {
        EngineString message = "Maximum number (128) of shader keywords exceeded, keyword ";
        message += name;
        message += " will be ignored.\nYou will have to delete some shaders or make them use less keywords.\n"
                   "Keywords used in project now:";
        // In name order: the order the table itself keeps.
        for (const auto& keyword : table.indexes)
        {
            message += ' ';
            message += keyword.first;
        }
        ReportMessageOnce(message, kLogModeError, 0);
        return -1;
    }
    const int index = static_cast<int>(table.names.size());
    const auto inserted = table.indexes.emplace(name, index).first;
    table.names.push_back(&inserted->first);
    // Indexes are dense, so the newest gives the word count: index 27 gives 1, index 32 gives 2.
    s_KeywordWordCount = index / 32 + 1;
    return index;
}

KeywordTable& GetKeywordTable()
{
    if (s_Keywords == nullptr)
    {
        s_Keywords = new KeywordTable();
        for (const char* name : kBuiltinKeywords)
            Register(*s_Keywords, name);
    }
    return *s_Keywords;
}
}

void KeywordMask::Set(int keyword, bool on)
{
    if (keyword < 0 || keyword >= kMaxShaderKeywords)
        return;
    // Keyword 37 is bit 5 of word 1.
    const uint32_t bit = 1u << (keyword % 32);
    if (on)
        words[keyword / 32] |= bit;
    else
        words[keyword / 32] &= ~bit;
}

bool KeywordMask::Has(int keyword) const
{
    // The range test has to come first: -1 would otherwise index outside the words.
    return keyword >= 0 && keyword < kMaxShaderKeywords && (words[keyword / 32] & (1u << (keyword % 32))) != 0;
}

bool KeywordMask::operator==(const KeywordMask& other) const
{
    return std::memcmp(words, other.words, sizeof(words)) == 0;
}

int GetOrCreateShaderKeyword(const char* name)
{
    ++s_LookupCount;
    return Register(GetKeywordTable(), name != nullptr ? name : "");
}

// Asking takes none of the 128 slots, unlike GetOrCreateShaderKeyword, though a first call still
// builds the table.
int FindShaderKeyword(const char* name)
{
    ++s_LookupCount;
    const KeywordTable& table = GetKeywordTable();
    const auto it = table.indexes.find(name != nullptr ? name : "");
    return it != table.indexes.end() ? it->second : -1;
}

uint64_t GetShaderKeywordLookupCount()
{
    return s_LookupCount;
}

const char* GetShaderKeywordName(int index)
{
    const KeywordTable& table = GetKeywordTable();
    if (index < 0 || static_cast<size_t>(index) >= table.names.size())
        return "";
    return table.names[index]->c_str();
}

int GetShaderKeywordWordCount()
{
    // Called for its side effect: with the built-in names registered the count is at least 1.
    GetKeywordTable();
    return s_KeywordWordCount;
}

void KeywordMaskFromString(const char* text, KeywordMask& mask)
{
    // Cleared before the null test, so null text gives an empty mask.
    mask.Clear();
    if (text == nullptr)
        return;
    // Only the byte 0x20 separates; empty pieces are skipped.
    const char* p = text;
    std::string piece;
    while (*p != '\0')
    {
        const char* end = std::strchr(p, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length > 0)
        {
            // With two spaces between FOG_EXP and SPOT, the empty piece is skipped and bits 21 and
            // 0 are set. A name not seen before is registered here.
            piece.assign(p, length);
            mask.Set(GetOrCreateShaderKeyword(piece.c_str()));
        }
        p += length;
        if (*p == ' ')
            ++p;
    }
}

void KeywordMaskToNames(const KeywordMask& mask, std::vector<std::string>& names)
{
    names.clear();
    const int wordCount = GetShaderKeywordWordCount();
    for (int k = 0; k < wordCount * 32; ++k)
    {
        if (mask.Has(k))
            names.push_back(GetShaderKeywordName(k));
    }
    std::sort(names.begin(), names.end());
}

void JoinKeywordNames(const std::vector<std::string>& names, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += names[i];
    }
}

void SortAndJoinKeywordNames(const std::vector<std::string>& names, std::string& text)
{
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    JoinKeywordNames(sorted, text);
}

void KeywordMaskToString(const KeywordMask& mask, std::string& text)
{
    std::vector<std::string> names;
    KeywordMaskToNames(mask, names);
    JoinKeywordNames(names, text);
}

bool IsKeywordEnabled(const KeywordMask& mask, const char* name)
{
    return mask.Has(FindShaderKeyword(name));
}

void CleanupShaderKeywords()
{
    // The next lookup builds a new table. Built-in names get their old indexes back, but others
    // are numbered in their new order, so masks and name pointers must not be kept across this
    // call.
    delete s_Keywords;
    s_Keywords = nullptr;
    s_KeywordWordCount = 0;
}
