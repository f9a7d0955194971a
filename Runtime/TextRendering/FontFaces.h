#pragma once
#include <map>
#include <vector>

#include "Runtime/Core/Utilities/Environment/SystemFontTable.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace TextRenderingPrivate
{
// Style bits of a face request and of FreeType's style flags.
enum
{
    kFontStyleBold = 1,
    kFontStyleItalic = 2
};

// A family name and style bits; names compare byte by byte, then styles.
struct FontFaceKey
{
    EngineString name;
    int style;

    bool operator<(const FontFaceKey& o) const
    {
        const int byName = name.compare(o.name);
        return byName != 0 ? byName < 0 : style < o.style;
    }
};

// A font's open faces. A face over the font's own data reads that data in
// place, so the data must not move while the cache holds the face.
class FontFaceCache
{
public:
    FontFaceCache() {}
    ~FontFaceCache(); // closes every face
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    FT_FaceRec_* Find(const FontFaceKey& key) const;
    void Insert(const FontFaceKey& key, FT_FaceRec_* face);
    bool IsEmpty() const { return m_Faces.empty(); }

private:
    std::map<FontFaceKey, FT_FaceRec_*> m_Faces;
};

// The process's FreeType library over the engine allocator ("Font" label);
// null until the font engine starts, and after a failed start.
FT_LibraryRec_* GetFreeTypeLibrary();
// The font engine's start and shutdown, at the module's engine start and
// cleanup: the library, the OS font map and the shared conversion bitmap.
// Fonts alive across a shutdown close their faces before the library goes and
// open their own font data again at the next start.
void InitializeFontEngine();
void CleanupFontEngine();
// Frees the bitmap that mono glyph images are converted in (FontGlyphTexture.cpp).
void ReleaseGlyphConversionBitmap();

// The names searched after a font's own names and fallback fonts.
const std::vector<EngineString>& GetOSFallbackFontNames();
// The folders searched for OS fonts: the folders listed (':'-separated) in
// ORVIX_SYSTEM_FONT_FOLDERS when set, else the folder of the default font
// package.
std::vector<EngineString> GetOSFontFolders();
// Every font file of those folders, folder by folder, in name order.
std::vector<EngineString> FindOSFontFiles();
// The process-wide system font table (made empty on first use, freed by
// CleanupFontEngine). Before the OS fonts are first listed the platform fills
// it; the files it names are not opened to learn their faces.
SystemFontTable& GetSystemFontTable();
// Each OS family with its style suffix (" Bold", " Italic", " Bold Italic"), in key order.
std::vector<EngineString> ListOSFontNames();
}
