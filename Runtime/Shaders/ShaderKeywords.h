#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Shader keywords: a process-wide table of up to 128 names with dense,
// never reused indexes; the 28 built-in keywords hold 0-27. Used from the
// main thread only (no lock).
enum
{
    kMaxShaderKeywords = 128,
    kKeywordMaskWords = 4,
    kBuiltinShaderKeywordCount = 28
};

// The built-in keywords' fixed indexes, in registration order: the loops
// set these bits without looking the names up.
enum BuiltinShaderKeyword
{
    kKeywordSpot = 0,
    kKeywordDirectional,
    kKeywordDirectionalCookie,
    kKeywordPoint,
    kKeywordPointCookie,
    kKeywordShadowsOff,
    kKeywordShadowsDepth,
    kKeywordShadowsScreen,
    kKeywordShadowsCube,
    kKeywordShadowsSoft,
    kKeywordShadowsSplitSpheres,
    kKeywordShadowsNative,
    kKeywordShadowsSingleCascade,
    kKeywordLightmapOff,
    kKeywordLightmapOn,
    kKeywordDirLightmapOff,
    kKeywordDirLightmapCombined,
    kKeywordDirLightmapSeparate,
    kKeywordDynamicLightmapOff,
    kKeywordDynamicLightmapOn,
    kKeywordFogLinear,
    kKeywordFogExp,
    kKeywordFogExp2,
    kKeywordVertexLightOn,
    kKeywordSoftParticlesOn,
    kKeywordHDROn,
    kKeywordLODFadePercentage,
    kKeywordLODFadeCrossfade,
    kBuiltinKeywordEnd
};
static_assert(static_cast<int>(kBuiltinKeywordEnd) == static_cast<int>(kBuiltinShaderKeywordCount), "one constant per built-in keyword");

// Keyword k is bit k % 32 of word k / 32.
struct KeywordMask
{
    uint32_t words[kKeywordMaskWords]; // 16 bytes

    KeywordMask() : words{0, 0, 0, 0} {}
    void Clear() { words[0] = words[1] = words[2] = words[3] = 0; }
    // Indexes outside 0-127 (an ignored keyword is -1) change nothing.
    void Set(int keyword, bool on = true);
    bool Has(int keyword) const;
    bool operator==(const KeywordMask& other) const;
    bool operator!=(const KeywordMask& other) const { return !(*this == other); }
};
static_assert(sizeof(KeywordMask) == 16, "four 32-bit words");

// The index of the keyword, registering it when new. Past the 128th keyword
// a new name is reported once and ignored: -1, which sets no bit (a bit of
// its own would alias a keyword that exists).
int GetOrCreateShaderKeyword(const char* name);
// The index of a registered keyword, -1 when the name is not registered.
int FindShaderKeyword(const char* name);
// How many times a keyword was looked up by name since start-up: tests read
// it to show that drawing sets keywords by index only.
uint64_t GetShaderKeywordLookupCount();
// "" when no keyword has the index.
const char* GetShaderKeywordName(int index);
// The number of leading mask words that can hold a registered keyword; 0
// before the first keyword exists.
int GetShaderKeywordWordCount();

// Clears the mask, then sets the keyword of every space-separated name.
void KeywordMaskFromString(const char* text, KeywordMask& mask);
// The names of the set bits, sorted byte-wise.
void KeywordMaskToNames(const KeywordMask& mask, std::vector<std::string>& names);
// The sorted names joined by single spaces.
void KeywordMaskToString(const KeywordMask& mask, std::string& text);
void JoinKeywordNames(const std::vector<std::string>& names, std::string& text);
void SortAndJoinKeywordNames(const std::vector<std::string>& names, std::string& text);
// True when the name is a registered keyword whose bit the mask has.
bool IsKeywordEnabled(const KeywordMask& mask, const char* name);
void CleanupShaderKeywords();
