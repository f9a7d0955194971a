#pragma once
#include "Runtime/Core/Utilities/Environment/SystemFontTable.h"

struct PlatformVersionFlags;

// One row of a system font variant: what the font library reports for one
// face of one system font file (Tools/SystemFontRows writes such rows from a
// folder of font files).
struct SystemFontRow
{
    const char* file; // base name, no folder or extension
    int face;
    const char* family;
    const char* style;
    int styleFlags;
    int faceFlags;
};

// The variant of the system version: 'A' below 7.0, 'B' below 8.0, 'C'
// below 8.1, 'D' below 8.2, 'E' from 8.2 on.
char SelectSystemFontVariant(const PlatformVersionFlags& flags);
// The rows of a variant ('A'-'E'); null and 0 for another letter.
const SystemFontRow* GetSystemFontRows(char variant, int& count);
// Enters the running system's variant unless the table holds entries already.
void FillSystemFontTable(SystemFontTable& table);
