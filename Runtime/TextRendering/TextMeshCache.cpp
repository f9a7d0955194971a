// Generated text meshes, kept while they are requested: identical requests
// reuse the entry; entries unused for more than five frames are dropped.
#include "Runtime/TextRendering/TextMeshCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
// An entry last used on frame 10 survives a collection on frame 15 and goes on frame 16.
const int kCollectAfterFrames = 5;
// One past the real anchors 0..8: a request with it accepts an entry of any anchor and alignment.
const int kAnyAnchor = 9;
// One past the real alignments 0..2: the alignment is then taken from the anchor's column.
const int kAnchorColumnAlignment = 3;

// Never destroyed: the engine's cleanup flushes it, and a process that ends
// without one keeps its entries reachable to the end instead of dropping the
// list at exit.
std::vector<CachedTextMesh*>& GetCache()
{
    static std::vector<CachedTextMesh*>* cache = new std::vector<CachedTextMesh*>();
    return *cache;
}

int GetCurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the frame is 0, so entries stamped and checked in that state do not
    // age.
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool SameText(const CachedTextMesh& entry, const uint16_t* text, int length)
{
    // The lengths are compared first, so the caller's text is never read past its end.
    return entry.text.size() == static_cast<size_t>(length) &&
           (length == 0 || std::equal(entry.text.begin(), entry.text.end(), text));
}

bool Matches(const CachedTextMesh& entry, const uint16_t* text, int length, int font, const TextMeshRequest& r)
{
    // Every setting that shapes the layout has to agree, floats exactly. A new layout setting
    // needs a comparison here, or requests that differ only in it would share one mesh. The text
    // comes last, as the longest comparison.
    return entry.font == font && (r.anchor == kAnyAnchor || (entry.anchor == r.anchor && entry.alignment == r.alignment)) &&
           entry.wrapWidth == r.wrapWidth && entry.tabSize == r.tabSize && entry.lineSpacing == r.lineSpacing &&
           entry.fontSize == r.fontSize && entry.style == r.style && entry.richText == r.richText &&
           entry.pixelCorrect == r.pixelCorrect && entry.color.GetUInt32() == r.color.GetUInt32() &&
           SameText(entry, text, length);
}

// Copies the generated layout into the entry's mesh. It reads entry.textRect for the bounds, so
// the caller has to store that first. If the mesh cannot be created or sized, it returns before
// the cursor positions are stored, a case GetCursorPosition handles.
void FillTextMesh(const TextMeshGenerator& generator, const dynamic_array<UIVertex>& vertices, CachedTextMesh& entry)
{
    Mesh* mesh = entry.mesh;
    if (mesh != nullptr)
        mesh->Clear(false);
    else
    {
        mesh = Mesh::Create();
        if (mesh == nullptr)
            return;
        mesh->SetHideFlags(kTextMeshHideFlags);
        mesh->MarkDynamic();
        entry.mesh = mesh;
    }

    const uint32_t count = static_cast<uint32_t>(vertices.size());
    // Only position, colour and the first texture coordinates are kept; the other vertex fields
    // are dropped. The channels must be declared before the arrays below are written.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if (!mesh->SetVertexCountAndChannels(count, channels))
        return;
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    // The generator's vertices are interleaved, while the mesh takes one array per channel.
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUV(0, uvs.data(), count);

    const int materials = generator.GetMaterialCount();
    // One submesh per material, including those without indices, so that submesh numbers and
    // material numbers stay the same.
    mesh->SetSubMeshCount(static_cast<size_t>(materials), false);
    for (int m = 0; m < materials; ++m)
    {
        const std::vector<uint16_t>& indices = generator.GetIndices(m);
        if (!indices.empty())
            mesh->SetIndicesFromShorts(static_cast<size_t>(m), indices.data(), static_cast<uint32_t>(indices.size()),
                                       kMeshTopologyTriangles);
    }

    const Rectf& r = entry.textRect;
    // The box starts as the point at the origin, so the origin is always inside. A text rectangle
    // at (10, 0) of size 50 by 20 gives a box from (0, 0) to (60, 20), flat in z.
    MinMaxAABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    box.Encapsulate(Vector3f(r.x, r.y, 0.0f));
    box.Encapsulate(Vector3f(r.x + r.width, r.y + r.height, 0.0f));
    mesh->SetBounds(AABB(box));
    entry.cursorPositions = generator.GetCursorPositions();
}

void GenerateCachedTextMesh(Font& font, CachedTextMesh& entry)
{
    TextMeshGenerator::Settings settings;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    // Lines wrap at the requested width, but the height has no practical limit.
    settings.extents = Vector2f(entry.wrapWidth, FLT_MAX);
    settings.richText = entry.richText;
    settings.style = entry.style;
    settings.lineSpacing = entry.lineSpacing;
    settings.alignment = entry.alignment;
    // A fractional tab size is cut to whole units for the layout: 4.9 becomes 4. The entry keeps
    // the fraction, so 4 and 4.9 are still separate entries.
    settings.tabSize = static_cast<int>(entry.tabSize);
    settings.pixelCorrect = entry.pixelCorrect;
    settings.keepGoing = false;

    dynamic_array<UIVertex> vertices;
    TextMeshGenerator generator(entry.text.data(), static_cast<int>(entry.text.size()), font, settings, vertices);
    generator.BeginLayout();
    // A layout cut short keeps what was laid out so far, as it is drawn.
    (void)generator.Generate();
    // Stored before the mesh is filled, because the mesh bounds are computed from it.
    entry.textRect = generator.GetTextRect();
    FillTextMesh(generator, vertices, entry);
}

void DestroyEntry(CachedTextMesh* entry)
{
    // Through the instance ID: the world's teardown may have taken the mesh already.
    if (Mesh* mesh = entry->mesh)
        DestroySingleObject(mesh);
    // The list still holds the pointer afterwards; the caller has to remove it.
    delete entry;
}
}

// UTF-8 to UTF-16 units; a malformed sequence gives what its bytes encode
// so far, never a failure.
std::vector<uint16_t> TextToUtf16(const EngineString& text)
{
    std::vector<uint16_t> units;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.c_str());
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        uint32_t c = s[i];
        // The lead byte tells how many continuation bytes follow, and the mask below strips its
        // length bits. The bytes E2 82 AC start with 2 and two to follow, then give 0x82 and
        // finally 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0)
            extra = 0; // a stray continuation byte stands for itself
        c = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        size_t j = i + 1;
        // Stops at the end of the text or at the first byte that is not a continuation. That byte
        // is not consumed and starts the next character.
        for (int k = 0; k < extra && j < n && (s[j] & 0xC0) == 0x80; ++k, ++j)
            c = (c << 6) | (s[j] & 0x3F);
        i = j;
        if (c >= 0x10000)
        {
            // Beyond 16 bits a character becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which splits into 0xD83D and 0xDE00.
            c -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        }
        else
            units.push_back(static_cast<uint16_t>(c));
    }
    return units;
}

Font* GetDefaultFont()
{
    // Kept by instance ID, so a font destroyed since is noticed.
    static int s_DefaultFont = 0;
    Font* font = s_DefaultFont != 0 ? ObjectCast<Font>(Object::IDToPointer(s_DefaultFont)) : nullptr;
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>(ClassID_Font, "Arial.ttf");
        // A failed lookup leaves the ID at 0, so the next call asks for the resource again.
        s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
    }
    return font;
}

// Finds an entry for the request or generates one; the result is never null. The request is first
// brought to one form, so that different spellings of the same layout share an entry. The cache
// owns the entry, which lives until a collection or a flush deletes it.
CachedTextMesh* GetCachedTextMesh(const uint16_t* text, int length, const TextMeshRequest& request)
{
    TextMeshRequest r = request;
    length = std::max(length, 0);
    Font* font = r.font != nullptr ? r.font : GetDefaultFont();

    bool overridden = false;
    // A font that is not dynamic ignores size and style, so both are zeroed before the search:
    // requests for size 20 and size 0 then find the same entry.
    if (font != nullptr && !font->IsDynamic() && (r.fontSize != 0 || r.style != 0))
    {
        r.fontSize = 0;
        r.style = 0;
        overridden = true;
    }
    // Resolved before matching, so anchor 5 with this alignment equals an explicit alignment of 5
    // % 3 = 2.
    if (r.alignment == kAnchorColumnAlignment && r.anchor >= 0 && r.anchor <= 8)
        r.alignment = r.anchor % 3;

    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    const int frame = GetCurrentFrame();
    std::vector<CachedTextMesh*>& cache = GetCache();
    for (CachedTextMesh* entry : cache)
    {
        if (Matches(*entry, text, length, fontID, r))
        {
            // Renewing the frame on each hit is what keeps an entry in use from being collected.
            entry->lastUsedFrame = frame;
            return entry;
        }
    }

    // Reached only on a miss, so text requested every frame warns when its entry is made and not
    // on each request.
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    CachedTextMesh* entry = new CachedTextMesh();
    entry->font = fontID;
    // An entry needs a real anchor for GetTextOffset, so a request for any anchor is stored as
    // upper left.
    entry->anchor = r.anchor == kAnyAnchor ? 0 : r.anchor;
    entry->pixelCorrect = r.pixelCorrect;
    entry->wrapWidth = r.wrapWidth;
    entry->alignment = r.alignment;
    entry->lineSpacing = r.lineSpacing;
    entry->tabSize = r.tabSize;
    entry->richText = r.richText;
    entry->fontSize = r.fontSize;
    entry->style = r.style;
    entry->color = r.color;
    // The entry keeps its own copy of the text, for later matching and cursor queries.
    entry->text.assign(text, text + length);
    // Without any font there is nothing to lay out: the entry stays empty,
    // with one cursor position per text index at the origin.
    if (font != nullptr)
        GenerateCachedTextMesh(*font, *entry);
    else
    {
        ErrorString("No font to generate text with: the default font \"Arial.ttf\" is missing.");
        // The extra position is the cursor after the last character.
        entry->cursorPositions.assign(static_cast<size_t>(length) + 1, Vector2f());
    }
    entry->lastUsedFrame = frame;
    // The list holds pointers, so its growth does not move entries already handed out.
    cache.push_back(entry);
    return entry;
}

// Gives the shift from layout space into the rectangle, with y growing downward. In a rectangle at
// the origin of 200 by 100, text 30 high with anchor 4 gets x 100 and y (0 + 100 - 30) / 2 = 35.
// The text's width plays no part in x.
Vector2f GetTextOffset(const CachedTextMesh& entry, const Rectf& rect)
{
    if (entry.anchor < 0 || entry.anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int column = entry.anchor % 3;
    const int row = entry.anchor / 3;
    const float height = entry.textRect.height;
    float x = column == 0 ? rect.x : column == 1 ? rect.x + rect.width * 0.5f : rect.x + rect.width;
    float y = row == 0 ? rect.y : row == 1 ? (rect.y + (rect.y + rect.height) - height) * 0.5f : rect.y + rect.height - height;
    if (entry.pixelCorrect)
    {
        // Rounds to whole pixels with halves going up, so 35.5 becomes 36 and -2.5 becomes -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f GetCursorPosition(const CachedTextMesh& entry, const Rectf& rect, int index)
{
    const int length = static_cast<int>(entry.text.size());
    index = std::max(0, std::min(index, length));
    // At four vertices per index plus four, index 16383 is the first to reach 65536, beyond what
    // 16-bit indices can address. The product is taken in 64 bits so that it cannot overflow.
    if (4 * static_cast<int64_t>(index) + 4 >= 65536)
        index = TextMeshGenerator::kMaxTextLength;
    if (entry.cursorPositions.empty())
        return GetTextOffset(entry, rect);
    // A layout cut short can have fewer positions than the text has units; later indices then
    // share the last one.
    index = std::min(index, static_cast<int>(entry.cursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(entry, rect);
    return Vector2f(entry.cursorPositions[index].x + offset.x, entry.cursorPositions[index].y + offset.y);
}

// Binary search for the cursor nearest to a point. It relies on the positions being in reading
// order, with y growing from line to line and x growing along a line.
int GetCursorIndex(const CachedTextMesh& entry, const Rectf& rect, const Vector2f& point)
{
    const Vector2f offset = GetTextOffset(entry, rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);

    float h = 0.0f;
    if (Font* font = ObjectCast<Font>(Object::IDToPointer(entry.font)))
    {
        h = font->GetLineSpacing();
        if (entry.fontSize != 0 && font->GetFontSize() != 0)
            h = h * static_cast<float>(entry.fontSize) / static_cast<float>(font->GetFontSize());
        if (entry.pixelCorrect)
            h = std::floor(h + 0.5f);
    }

    const std::vector<Vector2f>& cursors = entry.cursorPositions;
    const int count = static_cast<int>(cursors.size());
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        const int mid = (low + high) / 2;
        const Vector2f c = cursors[mid];
        // A line owns the heights from its cursor y up to, but not including, y + h: with y 40 and
        // h 20, a point at 60 belongs to the next line.
        if (c.y <= p.y - h)
        {
            low = mid + 1;
            continue;
        }
        if (c.y > p.y)
        {
            high = mid - 1;
            continue;
        }
        // A cursor owns the span between the midpoints to its neighbours on the same line. With x
        // at 0, 10 and 24, the middle one is chosen from 5 to 17. At the ends of a line, the large
        // constants stand in for the missing neighbour.
        const float right = mid + 1 < count && cursors[mid + 1].y == c.y ? (c.x + cursors[mid + 1].x) * 0.5f : 10000.0f;
        if (right < p.x)
        {
            low = mid + 1;
            continue;
        }
        const float left = mid > 0 && cursors[mid - 1].y == c.y ? (c.x + cursors[mid - 1].x) * 0.5f : -10000.0f;
        if (left > p.x)
        {
            high = mid - 1;
            continue;
        }
        return mid;
    }
    // No cursor matched: a point above the first line leaves high at -1 and gives 0, and one below
    // the last line gives the last cursor. An empty list gives 0 too.
    return std::max(high, 0);
}

void CollectUnusedTextMeshes()
{
    const int frame = GetCurrentFrame();
    std::vector<CachedTextMesh*>& cache = GetCache();
    // Walking backward means an erase shifts only entries that have already been checked.
    for (size_t i = cache.size(); i-- > 0;)
    {
        if (frame - cache[i]->lastUsedFrame > kCollectAfterFrames)
        {
            DestroyEntry(cache[i]);
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void FlushTextMeshCache()
{
    // Every pointer returned by GetCachedTextMesh is invalid after this.
    std::vector<CachedTextMesh*>& cache = GetCache();
    for (size_t i = cache.size(); i-- > 0;)
        DestroyEntry(cache[i]);
    cache.clear();
}

size_t GetTextMeshCacheSize()
{
    return GetCache().size();
}
}
