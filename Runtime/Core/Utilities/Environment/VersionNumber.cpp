/*
 * Reads the text once from left to right with a single pointer and packs what it finds into
 * four-bit digits, so comparing two results as plain integers compares the versions. Nothing is
 * rejected: a field that is absent or not a digit counts as 0 and reading goes on. "2.6.1f3" gives
 * 0x02618003.
 */
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"

static inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static inline uint32_t DigitValue(char c) { return IsDigit(c) ? static_cast<uint32_t>(c - '0') : 0; }

static uint32_t ReleaseKind(char letter)
{
    switch (letter)
    {
        case '\0': return 8; // no letter: a release
        case 'a': case 'A': return 1;
        case 'd': case 'D': return 2;
        case 'b': case 'B': return 6;
        case 'f': case 'F': case 'r': case 'R': return 8;
        default: return 0;
    }
}

uint32_t VersionStringToNumber(const char* text)
{
    if (text == nullptr)
        text = "";
    const char* p = text;

    uint32_t majorTens = 0;
    uint32_t majorOnes = 0;
    if (*p != '\0')
    {
        majorOnes = DigitValue(*p++);
        // A second digit moves the first one up: "12" ends as tens 1, ones 2.
        if (IsDigit(*p))
        {
            majorTens = majorOnes;
            majorOnes = DigitValue(*p++);
        }
    }

    uint32_t minor = 0;
    uint32_t patch = 0;
    if (*p == '.')
    {
        ++p;
        if (*p != '\0')
            minor = DigitValue(*p++);
        if (*p == '.')
        {
            ++p;
            if (*p != '\0')
                patch = DigitValue(*p++);
        }
    }

    // A text that ends here (also right after a '.') is a release.
    const char letter = *p;
    if (letter != '\0')
        ++p;
    const uint32_t kind = ReleaseKind(letter);

    uint32_t build = 0;
    // Three digits at most, so each fits its own four bits; later text is ignored.
    for (int i = 0; i < 3 && IsDigit(*p); ++i, ++p)
        build = build * 10 + DigitValue(*p);

    return (majorTens << 28) | (majorOnes << 24) | (minor << 20) | (patch << 16) | (kind << 12) |
           ((build / 100) << 8) | (((build / 10) % 10) << 4) | (build % 10);
}
