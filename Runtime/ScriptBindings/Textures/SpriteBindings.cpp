// Internal calls of OrvixEngine.Sprite and OrvixEngine.Sprites.DataUtility:
// creation from a texture, the mesh and its geometry override, the packing
// queries and the numbers UI drawing takes from a sprite.

#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// The texture rectangle and its offset make sense for a sprite that is unpacked or packed as a
// rectangle; both getters use this test to refuse the remaining case.
bool IsPackedTightly(const Sprite& sprite)
{
    // Masks two flags and compares with one: true needs the packed bit set and the rectangle bit
    // clear. An unpacked sprite gives false whatever its rectangle bit says.
    return (sprite.GetSettingsRaw() & (kSpritePacked | kSpritePackingModeRectangle)) == kSpritePacked;
}

// Raised after the value was read: the caller sees the exception, not the value.
Rectf SpriteTextureRect(const Sprite& sprite)
{
    // An unpacked sprite passes, so its textureRect can be read without asking for packed first.
    if (IsPackedTightly(sprite))
        RaiseOrvixException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return sprite.GetRenderData().textureRect;
}

// Serves packingMode and packingRotation, which share one settings word. Both are meaningless for
// an unpacked sprite, so a script should read packed first; that property does not raise for one.
int SpritePackingField(const Sprite& sprite, uint32_t mask, int shift)
{
    if ((sprite.GetSettingsRaw() & kSpritePacked) == 0)
        RaiseOrvixException("Sprite is not packed.");
    // The mask picks the field and the shift moves it down to bit 0, so the two arguments must
    // describe the same bits. With a mask of binary 10 and a shift of 1, settings of binary 11
    // give 1.
    return static_cast<int>((sprite.GetSettingsRaw() & mask) >> shift);
}

// A new Vector2 array of the mesh's positions (or uv).
ScriptingArrayPtr SpriteVectorArray(const Sprite& sprite, bool uv)
{
    const std::vector<SpriteVertex>& vertices = sprite.GetRenderData().vertices;
    // The element class and the element size describe the same type and must stay in step. A
    // sprite without vertices gives an array of length 0, not null.
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().vector2, sizeof(Vector2f), vertices.size());
    // Allocation failed: null goes back to the script and no element is touched.
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // Positions are stored with three components; z is dropped, as the script sees a sprite's
        // mesh in 2D.
        const Vector2f value = uv ? vertices[i].uv : Vector2f(vertices[i].pos.x, vertices[i].pos.y);
        // Copied one by one because position and uv sit side by side in each vertex, so neither
        // forms a contiguous block of Vector2f.
        std::memcpy(GetScriptingArrayElementPtr(array, i, sizeof(Vector2f)), &value, sizeof(value));
    }
    return array;
}
}

// The rectangle, pivot and border come as pointers to the script's structs and are passed on by
// value or reference without checks of their own.
ScriptingRef<Sprite> Sprite_CUSTOM_INTERNAL_CALL_Create(ScriptingRef<Texture2D> texture, const Rectf* rect, const Vector2f* pivot,
                                                      float pixelsPerUnit, unsigned int extrude, ScriptingEnum<ManagedEnum::SpriteMeshType> meshType,
                                                      const Vector4f* border)
{
    Texture2D* native = ObjectCast<Texture2D>(ScriptingObjectToObject(texture));
    // A null, destroyed or wrongly typed texture makes the script receive null in place of a
    // sprite, with no exception from here.
    if (native == nullptr)
        return nullptr;
    return ObjectToScriptingObject(Sprite::Create(native, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border));
}

// In these expressions native is the resolved sprite, dereferenced for the helpers above. Three of
// the properties can raise for a valid sprite: textureRect when it is tightly packed, packingMode
// and packingRotation when it is not packed. The false given for vertices selects positions over
// uv.
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropBounds, AABB, CalculateSpriteBounds(*native))
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropRect, Rectf, native->GetRect())
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropPixelsPerUnit, float, native->GetPixelsToUnits())
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropTexture, ScriptingRef<Texture2D>, ObjectToScriptingObject(native->GetTexture()))
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropTextureRect, Rectf, SpriteTextureRect(*native))
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropPacked, bool, (native->GetSettingsRaw() & kSpritePacked) != 0)
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropPackingMode, ScriptingEnum<ManagedEnum::SpritePackingMode>,
                  SpritePackingField(*native, kSpritePackingModeRectangle, 1))
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropPackingRotation, ScriptingEnum<ManagedEnum::SpritePackingRotation>,
                  SpritePackingField(*native, kSpritePackingRotationMask, kSpritePackingRotationShift))
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropBorder, Vector4f, native->GetBorder())
ORVIX_BINDING_GET(Sprite, Sprite_Get_Custom_PropVertices, ScriptingArrayOf<Vector2f>, SpriteVectorArray(*native, false))

ScriptingArrayOf<uint16_t> Sprite_Get_Custom_PropTriangles(ScriptingRef<Sprite> self)
{
    Sprite* sprite = self.NativeOrRaise();
    if (sprite == nullptr)
        return nullptr;
    // Three indices make a triangle, so a quad of two triangles gives an array of 6.
    const std::vector<uint16_t>& indices = sprite->GetRenderData().indices;
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().systemUInt16, sizeof(uint16_t),
                                                indices.size());
    // The indices already lie in memory as the script array wants them, so one block copy does,
    // unlike the interleaved vertices. An empty list is skipped because there would be no element
    // 0 to address.
    if (array != nullptr && !indices.empty())
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(uint16_t)), indices.data(),
                    indices.size() * sizeof(uint16_t));
    return array;
}

// Written out and not made with the getter macro, because the coordinates have to be brought up to
// date before they are read.
ScriptingArrayOf<Vector2f> Sprite_Get_Custom_PropUv(ScriptingRef<Sprite> self)
{
    Sprite* sprite = self.NativeOrRaise();
    if (sprite == nullptr)
        return nullptr;
    // Changes the sprite's own vertices, which SpriteVectorArray then copies; in the opposite
    // order the script would receive the previous coordinates.
    sprite->RecomputeVertexUVs(false);
    return SpriteVectorArray(*sprite, true);
}

// The offset is written before the packing test, so the output is filled even when the exception
// is raised. For a missing sprite it is left untouched.
void Sprite_CUSTOM_Internal_GetTextureRectOffset(ScriptingRef<Sprite> sprite, Vector2f* output)
{
    if (Sprite* native = NativeOrRaise<Sprite>(sprite))
    {
        *output = native->GetRenderData().textureRectOffset;
        if (IsPackedTightly(*native))
            RaiseOrvixException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    }
}

// The result goes through a pointer, so when the sprite cannot be resolved the caller's value
// stays as it was.
void Sprite_CUSTOM_Internal_GetPivot(ScriptingRef<Sprite> sprite, Vector2f* output)
{
    if (Sprite* native = NativeOrRaise<Sprite>(sprite))
        *output = native->GetPivot();
}

// Replaces the mesh with one from the script. The checks run in a fixed order: the sprite, then
// its mesh type, then the arrays, so a sprite of the wrong kind is reported even if the arrays are
// null too.
void Sprite_CUSTOM_OverrideGeometry(ScriptingRef<Sprite> self, ScriptingArrayOf<Vector2f> vertices, ScriptingArrayOf<uint16_t> triangles)
{
    Sprite* sprite = self.NativeOrRaise();
    if (sprite == nullptr)
        return;
    // Only sprites with the tight mesh flag accept new geometry; for others the call logs an error
    // and returns, with no exception.
    if ((sprite->GetSettingsRaw() & kSpriteMeshTight) == 0)
    {
        const EngineString message = Format("Not allowed to override geometry on sprite '%s'", sprite->GetName());
        // The instance ID goes with the message so the log entry can be traced to the sprite.
        ReportMessageAtFileLine(message.c_str(), kLogModeError, __FILE__, __LINE__, sprite->GetInstanceID());
        return;
    }
    if (vertices == nullptr || triangles == nullptr)
    {
        // One exception for one argument: with both arrays null, vertices is the one named.
        RaiseNullException(vertices == nullptr ? "vertices" : "triangles");
        return;
    }
    // Both lengths count elements: a quad has 4 vertices and 6 indices, not 2 triangles.
    const size_t vertexCount = GetScriptingArrayLength(vertices);
    const size_t indexCount = GetScriptingArrayLength(triangles);
    // Points straight into the script array, with null standing for an empty one. Whether the
    // indices fit the vertex count is not checked here, and the result of OverrideGeometry is
    // dropped, so the script gets no answer from this call.
    const Vector2f* vertexData =
        vertexCount != 0 ? static_cast<const Vector2f*>(GetScriptingArrayElementPtr(vertices, 0, sizeof(Vector2f))) : nullptr;
    const uint16_t* indexData =
        indexCount != 0 ? static_cast<const uint16_t*>(GetScriptingArrayElementPtr(triangles, 0, sizeof(uint16_t))) : nullptr;
    (void)sprite->OverrideGeometry(vertexData, vertexCount, indexData, indexCount);
}

// The DataUtility calls take the sprite as an argument.
ORVIX_BINDING_GET(Sprite, DataUtility_CUSTOM_GetInnerUV, Vector4f, native->GetInnerUV())
ORVIX_BINDING_GET(Sprite, DataUtility_CUSTOM_GetOuterUV, Vector4f, native->GetOuterUV())
ORVIX_BINDING_GET(Sprite, DataUtility_CUSTOM_GetPadding, Vector4f, native->GetPadding())

void DataUtility_CUSTOM_Internal_GetMinSize(ScriptingRef<Sprite> sprite, Vector2f* output)
{
    // Written through a pointer like the pivot; a missing sprite leaves the output unchanged.
    if (Sprite* native = sprite.NativeOrRaise())
        *output = native->GetMinSize();
}

// One table serves two managed classes, Sprite and Sprites.DataUtility. The full class name in
// each string decides where a function lands, not its C++ prefix.
void RegisterInternalCalls_OrvixEngineSprite()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Sprite::INTERNAL_CALL_Create", &Sprite_CUSTOM_INTERNAL_CALL_Create),
        BindInternalCall("OrvixEngine.Sprite::get_bounds", &Sprite_Get_Custom_PropBounds),
        BindInternalCall("OrvixEngine.Sprite::get_rect", &Sprite_Get_Custom_PropRect),
        BindInternalCall("OrvixEngine.Sprite::get_pixelsPerUnit", &Sprite_Get_Custom_PropPixelsPerUnit),
        BindInternalCall("OrvixEngine.Sprite::get_texture", &Sprite_Get_Custom_PropTexture),
        BindInternalCall("OrvixEngine.Sprite::get_textureRect", &Sprite_Get_Custom_PropTextureRect),
        BindInternalCall("OrvixEngine.Sprite::get_packed", &Sprite_Get_Custom_PropPacked),
        BindInternalCall("OrvixEngine.Sprite::get_packingMode", &Sprite_Get_Custom_PropPackingMode),
        BindInternalCall("OrvixEngine.Sprite::get_packingRotation", &Sprite_Get_Custom_PropPackingRotation),
        BindInternalCall("OrvixEngine.Sprite::Internal_GetTextureRectOffset", &Sprite_CUSTOM_Internal_GetTextureRectOffset),
        BindInternalCall("OrvixEngine.Sprite::Internal_GetPivot", &Sprite_CUSTOM_Internal_GetPivot),
        BindInternalCall("OrvixEngine.Sprite::get_border", &Sprite_Get_Custom_PropBorder),
        BindInternalCall("OrvixEngine.Sprite::get_vertices", &Sprite_Get_Custom_PropVertices),
        BindInternalCall("OrvixEngine.Sprite::get_triangles", &Sprite_Get_Custom_PropTriangles),
        BindInternalCall("OrvixEngine.Sprite::get_uv", &Sprite_Get_Custom_PropUv),
        BindInternalCall("OrvixEngine.Sprite::OverrideGeometry", &Sprite_CUSTOM_OverrideGeometry),
        BindInternalCall("OrvixEngine.Sprites.DataUtility::GetInnerUV", &DataUtility_CUSTOM_GetInnerUV),
        BindInternalCall("OrvixEngine.Sprites.DataUtility::GetOuterUV", &DataUtility_CUSTOM_GetOuterUV),
        BindInternalCall("OrvixEngine.Sprites.DataUtility::GetPadding", &DataUtility_CUSTOM_GetPadding),
        BindInternalCall("OrvixEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_CUSTOM_Internal_GetMinSize),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
