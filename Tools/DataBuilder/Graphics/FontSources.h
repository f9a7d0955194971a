#pragma once
#include <string>
#include <vector>

// A Font object of an asset file may take its font data from an installed
// font ("fontFile": "DejaVuSans.ttf"). The source gives a file name only: it
// is looked up in the OS font folders the runtime searches (the default font
// package's folder, or ORVIX_SYSTEM_FONT_FOLDERS), so a source can never read
// a file elsewhere on the machine.
//
// False with the reason (naming the file) when the name is not a plain file
// name, no folder holds it, or FreeType cannot open its bytes as a face.
bool ReadInstalledFontFile(const std::string& fileName, std::vector<char>& bytes, std::string& problem);
