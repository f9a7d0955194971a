#pragma once
#include <map>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// One face of a system font file, as the font library reports it.
struct SystemFontFace
{
    EngineString familyName;
    EngineString styleName;
    int styleFlags = 0; // 1 italic, 2 bold
    int fontFlags = 0;  // the library's face flags
};
// The system font table: file base name (no folder, no extension), then
// face index, in order. The text system owns one and asks the platform to
// fill it; files it lists are not opened to learn their faces.
typedef std::map<EngineString, std::map<int, SystemFontFace> > SystemFontTable;

// Stores the values under the file name and face index; an existing entry
// is overwritten.
void AddSystemFontEntry(SystemFontTable& table, const char* fileName, int faceIndex, const char* familyName,
                        const char* styleName, int styleFlags, int fontFlags);
