/*
 * Keeps the process's FreeType library and finds the open face for a family, a style and a
 * character. A request looks in the font's own face cache, then in its fallback fonts' caches, and
 * last in a lazily built map of OS font files, whose faces are opened on demand and then owned by
 * the requesting font. The library, the OS map and the system font table are file-level state
 * shared by all fonts. InitializeFontEngine must run before faces can be opened, and
 * CleanupFontEngine closes the fonts' faces before it destroys the library they came from.
 */
#include "Runtime/TextRendering/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
struct OSFontFile
{
    EngineString path;
    int faceIndex;
};
typedef std::map<FontFaceKey, OSFontFile> OSFontMap;

FT_Library s_Library = nullptr;
// FreeType keeps a pointer to this record and calls through it, so it has to outlive the library
// and is freed after it.
FT_Memory s_LibraryMemory = nullptr;
OSFontMap* s_OSFontMap = nullptr;
SystemFontTable* s_SystemFontTable = nullptr;

// Indexed by style bits: bold is 1 and italic is 2, so style 3 gives "Bold Italic".
const char* const kCanonicalStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
// Names some families give their plain faces instead, e.g. DejaVu's "Book"
// beside its "ExtraLight" and "Condensed" files of the same family.
const char* const kAlternateStyleNames[] = {"Book", "Bold", "Oblique", "Bold Oblique"};
const char* const kDefaultOSFontFolder = "/usr/share/fonts/truetype/dejavu";

void* FreeTypeAllocate(FT_Memory, long size)
{
    return ORVIX_MALLOC_NULL(kMemFont, static_cast<size_t>(size));
}

void FreeTypeFree(FT_Memory, void* block)
{
    ORVIX_FREE(kMemFont, block);
}

void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    return ORVIX_REALLOC(kMemFont, block, static_cast<size_t>(newSize));
}

int CreateFreeTypeLibrary(FT_Library& library, FT_Memory& memory)
{
    memory = static_cast<FT_Memory>(ORVIX_MALLOC_NULL(kMemFont, sizeof(*memory)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    memory->user = nullptr;
    memory->alloc = &FreeTypeAllocate;
    memory->free = &FreeTypeFree;
    memory->realloc = &FreeTypeReallocate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        ORVIX_FREE(kMemFont, memory);
        memory = nullptr;
        library = nullptr;
        return error;
    }
    // A library from FT_New_Library has no font drivers or renderers yet; without this call it
    // could open no font file.
    FT_Add_Default_Modules(library);
    return 0;
}

// Translates rather than copies, because FreeType numbers italic 1 and bold 2 while the engine has
// bold 1 and italic 2. A FreeType value of 2 becomes 1 here.
int StyleBitsOf(long styleFlags)
{
    return ((styleFlags & FT_STYLE_FLAG_BOLD) ? kFontStyleBold : 0) | ((styleFlags & FT_STYLE_FLAG_ITALIC) ? kFontStyleItalic : 0);
}

bool IsFontFileName(const EngineString& path)
{
    const size_t dot = path.rfind('.');
    // A dot that comes before the last slash belongs to a folder: "/fonts.d/readme" has no
    // extension and is refused.
    if (dot == EngineString::npos || path.find('/', dot) != EngineString::npos)
        return false;
    EngineString extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}

struct FaceInfo
{
    EngineString familyName;
    EngineString styleName;
    long styleFlags = 0;
    long faceFlags = 0;
    // Stays 1 when a file cannot be opened, which ends BuildOSFontMap's loop over its faces.
    long faceCount = 1;
};

bool ReadFontFileFaceInfo(const EngineString& path, int faceIndex, FaceInfo& info)
{
    FT_Face face = nullptr;
    if (s_Library == nullptr || FT_New_Face(s_Library, path.c_str(), faceIndex, &face) != 0)
        return false;
    // Set before the name check, so an unnamed face still tells the caller how many faces the file
    // holds and the later ones are read.
    info.faceCount = face->num_faces;
    const bool named = face->family_name != nullptr;
    if (named)
    {
        info.familyName = face->family_name;
        info.styleName = face->style_name != nullptr ? face->style_name : "";
        info.styleFlags = face->style_flags;
        info.faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

// Enters one scalable face; a second face under the same family and style
// wins only when its style name is the canonical one.
void AddOSFontFace(const EngineString& path, int faceIndex, const FaceInfo& info)
{
    if ((info.faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
        return;
    const FontFaceKey key = {info.familyName, StyleBitsOf(info.styleFlags)};
    OSFontFile file = {path, faceIndex};
    // The insert leaves an existing entry alone, so among faces that are not canonically named the
    // first one found stays. That makes the order of FindOSFontFiles matter.
    std::pair<OSFontMap::iterator, bool> inserted = s_OSFontMap->insert(OSFontMap::value_type(key, file));
    if (inserted.second)
        return;
    OSFontFile& present = inserted.first->second;
    const bool differs = present.path != file.path || present.faceIndex != file.faceIndex;
    // The alternate names count as canonical too: for style 0 both "Regular" and "Book" may
    // replace an entry, while "ExtraLight", which has the same style bits, may not. Between two
    // canonical faces the later one wins.
    const bool canonical = info.styleName == kCanonicalStyleNames[key.style & 3] ||
                           info.styleName == kAlternateStyleNames[key.style & 3];
    if (differs && canonical)
        present = file;
}

// The file name without folder and extension: the system font table's key.
EngineString FontFileBaseName(const EngineString& path)
{
    const size_t slash = path.rfind('/');
    EngineString name = slash == EngineString::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == EngineString::npos ? name : name.substr(0, dot);
}

// Fills the map from every OS font file. Files whose base name is in the system font table take
// their face data from its rows, keyed by face index; the others are opened with FreeType, which
// needs the library to exist.
void BuildOSFontMap()
{
    s_OSFontMap = new OSFontMap();
    SystemFontTable& table = GetSystemFontTable();
    GetPlatformShellServices().FillSystemFontTable(table);
    for (const EngineString& path : FindOSFontFiles())
    {
        SystemFontTable::const_iterator known = table.find(FontFileBaseName(path));
        if (known != table.end())
        {
            for (const auto& row : known->second)
            {
                FaceInfo info;
                info.familyName = row.second.familyName;
                info.styleName = row.second.styleName;
                info.styleFlags = row.second.styleFlags;
                info.faceFlags = row.second.fontFlags;
                AddOSFontFace(path, row.first, info);
            }
            continue;
        }
        // The real count is known after the first read. For a collection of three faces, i = 0
        // raises faceCount from 1 to 3 and the loop goes on to 1 and 2.
        long faceCount = 1;
        for (long i = 0; i < faceCount; ++i)
        {
            FaceInfo info;
            const bool read = ReadFontFileFaceInfo(path, static_cast<int>(i), info);
            faceCount = info.faceCount;
            if (read)
                AddOSFontFace(path, static_cast<int>(i), info);
        }
    }
}

// Builds the map on first use and keeps it until CleanupFontEngine, so font files added to the
// folders meanwhile are not noticed.
OSFontMap& GetOSFontMap()
{
    if (s_OSFontMap == nullptr)
        BuildOSFontMap();
    return *s_OSFontMap;
}

// The face under the key: the font's own, a fallback font's open one, else
// an OS font file opened into the font's own cache.
FT_Face FindFace(Font& font, const FontFaceKey& key)
{
    if (FT_Face face = font.GetFaceCache().Find(key))
        return face;
    // Fallback fonts are asked just for faces they already have open. Such a face still belongs to
    // the fallback's cache and is not inserted into this font's.
    for (const PPtr<Font>& fallback : font.m_FallbackFonts)
    {
        Font* other = fallback;
        if (other == nullptr)
            continue;
        if (FT_Face face = other->GetFaceCache().Find(key))
            return face;
    }
    // This test also has to come before GetOSFontMap: a map built without a library would lack
    // every file that must be opened to be read, and would not be built again until cleanup.
    if (s_Library == nullptr)
        return nullptr;
    OSFontMap& osFonts = GetOSFontMap();
    OSFontMap::const_iterator it = osFonts.find(key);
    if (it == osFonts.end() || it->second.path.empty())
        return nullptr;
    FT_Face face = nullptr;
    // A failure is not remembered, so the next request for this key tries the file again.
    if (FT_New_Face(s_Library, it->second.path.c_str(), it->second.faceIndex, &face) != 0)
        return nullptr;
    font.GetFaceCache().Insert(key, face);
    return face;
}

// Returns a face only when it has a glyph for the code; index 0 is FreeType's missing glyph. If
// the styled face lacks it, the family's plain face is tried, and RenderGlyph then imitates the
// bold or italic that face does not have.
FT_Face FindFaceWithCharacter(Font& font, const FontFaceKey& key, unsigned int code)
{
    FT_Face face = FindFace(font, key);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style == 0)
        return nullptr;
    face = FindFace(font, FontFaceKey{key.name, 0});
    return face != nullptr && FT_Get_Char_Index(face, code) != 0 ? face : nullptr;
}

// Removes the first occurrence of `word`; true when there was one.
bool RemoveWord(EngineString& name, const char* word)
{
    const size_t at = name.find(word);
    if (at == EngineString::npos)
        return false;
    name.erase(at, strlen(word));
    return true;
}
}

// The cache owns its faces, and closing them needs a live library, so this must run before
// FT_Done_Library.
FontFaceCache::~FontFaceCache()
{
    for (std::map<FontFaceKey, FT_FaceRec_*>::value_type& entry : m_Faces)
        FT_Done_Face(entry.second);
}

FT_FaceRec_* FontFaceCache::Find(const FontFaceKey& key) const
{
    std::map<FontFaceKey, FT_FaceRec_*>::const_iterator it = m_Faces.find(key);
    return it != m_Faces.end() ? it->second : nullptr;
}

void FontFaceCache::Insert(const FontFaceKey& key, FT_FaceRec_* face)
{
    FT_FaceRec_*& slot = m_Faces[key];
    // Replacing an entry closes the old face, so pointers to it go stale. Inserting the same face
    // again must not close it, hence the second test.
    if (slot != nullptr && slot != face)
        FT_Done_Face(slot);
    slot = face;
}

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return s_Library;
}

namespace
{
// Every live font, in instance ID order.
dynamic_array<Object*> LiveFonts()
{
    dynamic_array<Object*> fonts;
    Object::FindAllDerivedObjectPointers(ClassID_Font, &fonts, true);
    return fonts;
}
}

// Does nothing when the library already exists. Fonts that were loaded earlier could not open
// their data without a library, so they are loaded again here.
void InitializeFontEngine()
{
    if (s_Library != nullptr)
        return;
    if (CreateFreeTypeLibrary(s_Library, s_LibraryMemory) != 0)
    {
        ErrorString("Could not initialize FreeType");
        return;
    }
    for (Object* font : LiveFonts())
        static_cast<Font*>(font)->LoadFontData();
}

void CleanupFontEngine()
{
    // The library frees every face it made; a font's cache must not keep them.
    for (Object* font : LiveFonts())
        static_cast<Font*>(font)->ResetFaceCache();
    delete s_OSFontMap;
    s_OSFontMap = nullptr;
    delete s_SystemFontTable;
    s_SystemFontTable = nullptr;
    // Has to come before the library is destroyed, since it frees the bitmap through that library.
    ReleaseGlyphConversionBitmap();
    if (s_Library != nullptr)
    {
        FT_Done_Library(s_Library);
        // FT_Done_Library does not free the memory record it was given, and it still uses the
        // record while closing, so the record goes last.
        ORVIX_FREE(kMemFont, s_LibraryMemory);
    }
    s_Library = nullptr;
    s_LibraryMemory = nullptr;
}

const std::vector<EngineString>& GetOSFallbackFontNames()
{
    static const std::vector<EngineString> kNames = {
        "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
        "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"};
    return kNames;
}

SystemFontTable& GetSystemFontTable()
{
    if (s_SystemFontTable == nullptr)
        s_SystemFontTable = new SystemFontTable();
    return *s_SystemFontTable;
}

// Empty entries are skipped: "/a::/b" gives "/a" and "/b". A variable that is set but empty gives
// no folders at all, not the default one.
std::vector<EngineString> GetOSFontFolders()
{
    std::vector<EngineString> folders;
    const char* listed = getenv("ORVIX_SYSTEM_FONT_FOLDERS");
    if (listed == nullptr)
    {
        folders.push_back(kDefaultOSFontFolder);
        return folders;
    }
    EngineString all(listed);
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find(':', start);
        if (end == EngineString::npos)
            end = all.size();
        if (end > start)
            folders.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::vector<EngineString> FindOSFontFiles()
{
    std::vector<EngineString> files;
    for (const EngineString& folder : GetOSFontFolders())
    {
        // The set sorts and removes duplicates within one folder; the same file name in two
        // folders is still listed twice.
        std::set<EngineString> paths; // the listing gives whole paths
        ListFolderNames(folder.c_str(), paths);
        for (const EngineString& path : paths)
        {
            if (IsFontFileName(path))
                files.push_back(path);
        }
    }
    return files;
}

// FindFaceForCharacter can take these names back, since it strips the same suffixes into style
// bits. The list is empty until the engine has started.
std::vector<EngineString> ListOSFontNames()
{
    static const char* const kSuffixes[] = {"", " Bold", " Italic", " Bold Italic"};
    std::vector<EngineString> names;
    if (s_Library == nullptr)
        return names;
    for (const OSFontMap::value_type& entry : GetOSFontMap())
        names.push_back(entry.first.name + kSuffixes[entry.first.style & 3]);
    return names;
}

FontFaceCache& Font::GetFaceCache()
{
    return *m_FaceCache;
}

// Leaves an empty cache, never a null one, because other methods use m_FaceCache unchecked. Being
// empty is also what lets LoadFontData open the font's data again.
void Font::ResetFaceCache()
{
    delete m_FaceCache;
    m_FaceCache = new FontFaceCache();
}

FT_FaceRec_* Font::FindFaceForCharacter(const std::vector<EngineString>& names, int style, unsigned int code)
{
    for (const EngineString& name : names)
    {
        // The full name goes first because a family's real name may contain " Bold" or " Italic".
        if (FT_Face face = FindFaceWithCharacter(*this, FontFaceKey{name, style}, code))
            return face;
        EngineString shortened = name;
        int shortenedStyle = style;
        // Each suffix adds to the requested style: "Foo Bold Italic" with style 0 loses " Bold",
        // then " Italic", and is looked up as "Foo" with style 3.
        if (RemoveWord(shortened, " Bold"))
            shortenedStyle |= kFontStyleBold;
        if (RemoveWord(shortened, " Italic"))
            shortenedStyle |= kFontStyleItalic;
        if (FT_Face face = FindFaceWithCharacter(*this, FontFaceKey{shortened, shortenedStyle}, code))
            return face;
    }
    for (const EngineString& name : GetOSFallbackFontNames())
    {
        if (FT_Face face = FindFaceWithCharacter(*this, FontFaceKey{name, style}, code))
            return face;
    }
    return nullptr;
}

// Measures the first name that has a plain face, scaling design units to pixels: with 2048 units
// per em, an ascender of 1536 at 16 pixels gives an ascent of 12. The outputs are written only on
// success. As a side effect, the shared face is left at this size.
bool Font::ComputeMetricsFromFaces(const std::vector<EngineString>& names, int size, float& ascent, float& lineHeight)
{
    for (const EngineString& name : names)
    {
        FT_Face face = FindFace(*this, FontFaceKey{name, 0});
        if (face == nullptr)
            continue;
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(size), 0) != 0 || face->units_per_EM == 0)
            return false; // no size of this face to measure
        const float ppem = static_cast<float>(face->size->metrics.y_ppem);
        const float unitsPerEM = static_cast<float>(face->units_per_EM);
        ascent = static_cast<float>(face->ascender) * ppem / unitsPerEM;
        lineHeight = static_cast<float>(face->height) * ppem / unitsPerEM;
        return true;
    }
    return false;
}

// Opens the font's embedded data, if any, and works out its metrics. Calling it again is harmless:
// a filled cache skips the opening, and a nonzero m_Ascent skips the measuring.
void Font::LoadFontData()
{
    if (!m_FontData.empty() && m_FaceCache->IsEmpty() && s_Library != nullptr)
    {
        FT_Face face = nullptr;
        const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
        const FT_Long size = static_cast<FT_Long>(m_FontData.size());
        if (FT_New_Memory_Face(s_Library, bytes, size, 0, &face) != 0)
            ErrorStringWithContext("Failed to load font from memory", GetInstanceID());
        else
        {
            const EngineString family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // The family goes to the front so that lookups by m_FontNames try the embedded face
            // first. The test keeps a reload after an engine restart from adding it twice.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int style = StyleBitsOf(face->style_flags);
            m_FaceCache->Insert(FontFaceKey{family, style}, face);
            // A bold or italic file also answers plain requests.
            FT_Face plain = nullptr;
            // A second face is opened over the same bytes because the cache closes each entry; one
            // face under two keys would be closed twice.
            if (style != 0 && FT_New_Memory_Face(s_Library, bytes, size, 0, &plain) == 0)
                m_FaceCache->Insert(FontFaceKey{family, 0}, plain);
        }
    }
    // An ascent of zero means not measured yet. When the font's own names give no metrics, the OS
    // fallback names are measured instead.
    if (m_Ascent == 0.0f && !ComputeMetricsFromFaces(m_FontNames, m_FontSize, m_Ascent, m_LineSpacing))
        ComputeMetricsFromFaces(GetOSFallbackFontNames(), m_FontSize, m_Ascent, m_LineSpacing);
}
}
