/*
 * Writes one face record into the caller's table, where indexing creates the file's map and the
 * face's entry when they are new.
 */
#include "Runtime/Core/Utilities/Environment/SystemFontTable.h"

void AddSystemFontEntry(SystemFontTable& table, const char* fileName, int faceIndex, const char* familyName,
                        const char* styleName, int styleFlags, int fontFlags)
{
    SystemFontFace& entry = table[fileName != nullptr ? fileName : ""][faceIndex];
    // Null names become empty text.
    entry.familyName = familyName != nullptr ? familyName : "";
    entry.styleName = styleName != nullptr ? styleName : "";
    entry.styleFlags = styleFlags;
    entry.fontFlags = fontFlags;
}
