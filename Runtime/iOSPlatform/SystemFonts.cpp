/*
 * Supplies the list of iOS system fonts that fits the running OS version. The version flags select
 * a variant letter, the letter selects a constant row array with its length, and
 * FillSystemFontTable adds those rows to the caller's table. Macros hold the rows that several
 * variants share, and are undefined once the arrays exist.
 */
#include "Runtime/iOSPlatform/SystemFonts.h"

#include "Platform/UIKit/UIDevice.h"

namespace
{
// Face flags: scalable, SFNT, horizontal metrics, with the library's own
// hinter, kerning or glyph names.
const int kHinted = 0x819;
const int kKerned = 0x859;
const int kNamedGlyphs = 0x219;

#define ORVIX_ALL_VARIANT_ROWS                                                  \
    {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, kHinted},        \
    {"AppleGothic", 0, "AppleGothic", "Regular", 0, kNamedGlyphs},              \
    {"Arial", 0, "Arial", "Regular", 0, kKerned}
#define ORVIX_AL_NILE_ROWS                                                      \
    {"AlNile", 0, "Al Nile", "Regular", 0, kHinted},                            \
    {"AlNile", 1, "Al Nile", "Bold", 2, kHinted},                               \
    {"AlNile", 2, ".Al Nile PUA", "Regular", 0, kHinted},                       \
    {"AlNile", 3, ".Al Nile PUA", "Bold", 2, kHinted}

const SystemFontRow kVariantA[] = {ORVIX_ALL_VARIANT_ROWS};
// Seven rows: the three of variant A, then the four faces of AlNile, told apart by face index 0 to
// 3.
const SystemFontRow kVariantB[] = {ORVIX_ALL_VARIANT_ROWS, ORVIX_AL_NILE_ROWS};
const SystemFontRow kVariantC[] = {ORVIX_ALL_VARIANT_ROWS, ORVIX_AL_NILE_ROWS};
const SystemFontRow kVariantD[] = {ORVIX_ALL_VARIANT_ROWS, ORVIX_AL_NILE_ROWS};
const SystemFontRow kVariantE[] = {ORVIX_ALL_VARIANT_ROWS, ORVIX_AL_NILE_ROWS};

#undef ORVIX_ALL_VARIANT_ROWS
#undef ORVIX_AL_NILE_ROWS

// Taking the array by reference lets the compiler deduce N, so the count cannot drift from the
// rows when one is added.
template<size_t N>
const SystemFontRow* Rows(const SystemFontRow (&rows)[N], int& count)
{
    count = static_cast<int>(N);
    return rows;
}
}

// The first flag that is not set decides, which relies on newer versions also setting the older
// flags. With 7.0 and 8.0 set but not 8.1, the result is 'C'.
char SelectSystemFontVariant(const PlatformVersionFlags& flags)
{
    if (!flags.ios70orNewer)
        return 'A';
    if (!flags.ios80orNewer)
        return 'B';
    if (!flags.ios81orNewer)
        return 'C';
    return flags.ios82orNewer ? 'E' : 'D';
}

const SystemFontRow* GetSystemFontRows(char variant, int& count)
{
    switch (variant)
    {
        case 'A': return Rows(kVariantA, count);
        case 'B': return Rows(kVariantB, count);
        case 'C': return Rows(kVariantC, count);
        case 'D': return Rows(kVariantD, count);
        case 'E': return Rows(kVariantE, count);
        // An unknown letter gives a count of 0 with the null pointer, so a loop over the count
        // never reads through it.
        default: count = 0; return nullptr;
    }
}

void FillSystemFontTable(SystemFontTable& table)
{
    // A table that already has entries is left as it is, so repeated calls add no duplicates.
    if (!table.empty())
        return;
    int count = 0;
    const SystemFontRow* rows = GetSystemFontRows(SelectSystemFontVariant(GetPlatformVersionFlags()), count);
    for (int i = 0; i < count; ++i)
        AddSystemFontEntry(table, rows[i].file, rows[i].face, rows[i].family, rows[i].style, rows[i].styleFlags,
                           rows[i].faceFlags);
}
