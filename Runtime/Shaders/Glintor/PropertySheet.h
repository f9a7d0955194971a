#pragma once
#include <map>
#include <set>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The values draws read by property name: floats, vectors (colours too),
// matrices, compute buffers, and textures with their three companion
// vectors "<name>_ST", "<name>_TexelSize" and "<name>_HDR".
namespace Glintor
{
struct GlobalShaderState;

// Texture dimensions as sheets and their messages count them.
enum SheetTextureDimension
{
    kSheetTexDimNone = 0,
    kSheetTexDim1D = 1,
    kSheetTexDim2D = 2,
    kSheetTexDim3D = 3,
    kSheetTexDimCube = 4,
    kSheetTexDimAny = 5
};
// "NONE", "1D", "2D", "3D", "cubemap", "any"; "" out of range.
const char* SheetTextureDimensionName(int dimension);

// What a sheet takes from a texture it binds.
struct SheetTexture
{
    TextureID id;
    int instanceID;    // the texture object; 0 for a raw device texture
    int dimension;     // SheetTextureDimension
    int width;
    int height;
    Vector2f texelSize;
    Vector4f hdrDecode;
    Vector2f uvScale = Vector2f(1.0f, 1.0f);
    float mipBias = 0.0f;
};

// The texture a property is bound to, with its tiling and offset.
struct SheetTextureBinding
{
    TextureID m_TextureID;       // 0: nothing bound
    int m_TextureInstanceID;     // 0: no texture object
    int m_BoundDimension;        // kSheetTexDimNone while unbound
    int m_DeclaredDimension;     // kSheetTexDimAny accepts every texture
    Vector2f m_UVScale;
    float m_MipBias;             // the texture's, for the device record
    Vector2f m_Scale;            // tiling
    Vector2f m_Offset;
    int m_DefaultTexture;        // built-in texture name; -1 for none
};

// The "<name>_ST" value of a binding: tiling times the texture's UV scale, then the offset.
inline Vector4f TilingAndOffset(const SheetTextureBinding& b)
{
    return Vector4f(b.m_Scale.x * b.m_UVScale.x, b.m_Scale.y * b.m_UVScale.y, b.m_Offset.x, b.m_Offset.y);
}

// A texture property: its binding and where its companions live (an entry
// of the sheet's vectors, or the device's built-in slot of that name).
// Map nodes never move, so the pointers stay valid while the entry lives.
// The entry is a user of the texture object it shows, so the texture's later
// UV scale and mip bias reach it; a copy follows the same texture.
struct SheetTexEnv final : public TextureUser
{
    SheetTexEnv() {}
    SheetTexEnv(const SheetTexEnv& other);
    SheetTexEnv& operator=(const SheetTexEnv& other);
    ~SheetTexEnv();

    // Registers with the texture object the binding shows (LeaveTexture
    // undoes it); raw device textures and unbound entries are nobody's users.
    void FollowBoundTexture();
    void OnTextureMipBiasChanged(float bias) override;
    void OnTextureUVScaleChanged(float x, float y) override;

    SheetTextureBinding binding;
    Vector4f* st = nullptr;
    Vector4f* texelSize = nullptr;
    Vector4f* hdr = nullptr;
};

// Where a lookup found its value.
enum ParamSource
{
    kParamFromSheet = 0,
    kParamFromGlobal = 1,
    kParamFromBuiltin = 2,
    kParamNoName = 3,
    kParamNotFound = 4
};

class PropertySheet
{
public:
    PropertySheet() {}
    // A deep copy; the copy's texture entries point at its own companions.
    PropertySheet(const PropertySheet& source);
    PropertySheet& operator=(const PropertySheet& source);

    std::map<int, float> m_Floats;
    std::map<int, Vector4f> m_Vectors;
    std::map<int, Matrix4x4f> m_Matrices;
    std::map<int, SheetTexEnv> m_Textures;
    std::set<int> m_ColorMarks;
    std::map<int, int> m_Buffers; // 0: no buffer

    void SetFloat(int name, float value) { m_Floats[name] = value; }
    Vector4f* SetVector(int name, const Vector4f& value);
    // An absent vector starts as zeros.
    void SetVectorComponent(int name, int component, float value);
    void SetMatrix(int name, const Matrix4x4f& value) { m_Matrices[name] = value; }
    void SetBuffer(int name, int handle) { m_Buffers[name] = handle; }

    // The entry, made with a default binding and its companions when absent.
    SheetTexEnv& GetOrCreateTexture(int name);
    // Binds the texture (null unbinds) and refreshes the companions. A
    // texture of another dimension than the declared one is reported and
    // bound anyway.
    SheetTextureBinding& SetTexture(int name, const SheetTexture* texture);
    // A raw 2D device texture without a texture object; id 0 unbinds.
    void SetTextureByID(int name, TextureID id, int width, int height, const Vector2f& texelSize,
                        const Vector2f& uvScale);
    // As SetTexture, with tiling and offset set first (each snapped to its
    // neutral value when within 1e-6 of it).
    void SetTextureWithScaleOffset(int name, const SheetTexture* texture, const Vector2f& scale,
                                   const Vector2f& offset);
    void SetTextureOffset(int name, const Vector2f& offset);
    void SetTextureScale(int name, const Vector2f& scale);
    // 0, 1: tiling x, y; 2, 3: offset x, y (not snapped).
    void SetTextureScaleOffsetComponent(int name, int component, float value);

    void MarkColor(int name) { m_ColorMarks.insert(name); }
    bool IsColor(int name) const { return m_ColorMarks.count(name) != 0; }
    // Colour marks alone do not count.
    bool HasProperty(int name) const;
    // Floats and vectors of the start sheet, t of the way to the end sheet's
    // (0 where the end sheet lacks one); the caller clamps t.
    void Lerp(const PropertySheet& start, const PropertySheet& end, float t);

    // The material's sheet (may be null), then the global sheet, with
    // built-in names read from the current device. Never null.
    static const float* ResolveFloatParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                          int& source);
    static const Vector4f* ResolveVectorParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                              int& source);
    static const Matrix4x4f* ResolveMatrixParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                                int& source);
    // A texture parameter expecting `dimension` (0-4; 5 accepts any): the
    // sheet's binding, its declared default texture, the global sheet's,
    // else an empty binding of that dimension. The source as above.
    // outMipBias, when given, gets the mip bias of the texture found (0 for
    // built-in and missing ones).
    static TextureID ResolveTextureParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                         int dimension, int& outDimension, int& source, float* outMipBias = nullptr);
    static const int* ResolveBufferParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                         int& source);
    // The bound dimension of the texture under the name: the sheet's entry,
    // else the global sheet's (the device's built-in texture for a built-in
    // name); -1 when none holds it.
    static void ResolveTextureDimension(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                        int& result);

private:
    // The companion's storage: the device's built-in slot of that name, or
    // an entry of the vectors (made with the default when absent).
    Vector4f* CompanionSlot(int textureName, const char* suffix, const Vector4f& defaultValue);
    void MakeCompanions(int name, SheetTexEnv& env);
    // A sheet that outlives the device its companions were made on (the
    // global one, across a device restart) makes them anew on the current one.
    void RemakeCompanionsAfterDeviceChange();

    // The device whose built-in slots companions point at; null for none.
    const void* m_CompanionDevice = nullptr;
};

// Keywords and property values set for every draw.
struct GlobalShaderState
{
    KeywordMask m_Keywords;
    PropertySheet m_Sheet;
    // The scene's fog mode (0 off), which passes without a fog mode of their own follow.
    int m_FogMode = 0;
};

GlobalShaderState& GetGlobalShaderState();
}
