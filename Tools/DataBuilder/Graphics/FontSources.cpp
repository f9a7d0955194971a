/*
 * Finds an installed font by its bare file name in the text runtime's font folders and hands back
 * its bytes once FreeType has opened them. The name is checked before it is joined to a folder,
 * and the folders are tried in their listed order. The first folder that holds the file decides: a
 * file there that does not open ends the search with a failure, and later folders are not tried.
 * `bytes` is empty after every failure.
 */
#include "Tools/DataBuilder/Graphics/FontSources.h"

#include <filesystem>
#include <system_error>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/TextRendering/FontFaces.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

namespace
{
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// An embedded zero byte is refused because the system would take the path as ending there.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Whether FreeType reads at least one face from the bytes.
bool OpensAsFace(const std::vector<char>& bytes)
{
    // The runtime's library is shared when it exists; otherwise a private one is made here and
    // released below.
    FT_Library library = TextRenderingPrivate::GetFreeTypeLibrary();
    bool ownLibrary = false;
    if (library == nullptr)
    {
        if (FT_Init_FreeType(&library) != 0)
            return false;
        ownLibrary = true;
    }
    FT_Face face = nullptr;
    const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                           static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
    if (opened)
        FT_Done_Face(face);
    if (ownLibrary)
        FT_Done_FreeType(library);
    return opened;
}
}

bool ReadInstalledFontFile(const std::string& fileName, std::vector<char>& bytes, std::string& problem)
{
    bytes.clear();
    if (!IsPlainFileName(fileName))
    {
        problem = "\"fontFile\" names an installed font by its file name alone, not " + Quoted(fileName);
        return false;
    }
    std::string searched;
    for (const EngineString& folder : TextRenderingPrivate::GetOSFontFolders())
    {
        const std::string path = std::string(folder.c_str()) + "/" + fileName;
        // With an error code, exists() reports false instead of throwing, so an unreadable folder
        // counts as one without the file.
        std::error_code failure;
        if (!std::filesystem::exists(path, failure))
        {
            searched += (searched.empty() ? "" : ", ") + std::string(folder.c_str());
            continue;
        }
        if (!ReadWholeSourceFile(path, bytes) || bytes.empty() || !OpensAsFace(bytes))
        {
            bytes.clear();
            problem = "the font file " + Quoted(path) + " cannot be read as a font";
            return false;
        }
        return true;
    }
    problem = "the font file " + Quoted(fileName) + " is not in the font folders (" + searched + ")";
    return false;
}
