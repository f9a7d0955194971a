/*
 * Stores shader property values by interned name and answers lookups for draws. Setters write into
 * per-type maps. A texture property also keeps a binding and three companion vectors, which live
 * either in the sheet's own vector map or in the device's built-in block. Setters for textures
 * first get the entry, which renews companions after a device change, then change the binding and
 * rewrite the companions from it. The static resolvers read a material sheet first and the shared
 * global sheet second, report where the value came from, and fall back to constants so that
 * callers need no null check.
 */
#include "Runtime/Shaders/Glintor/PropertySheet.h"

#include <cmath>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

namespace Glintor
{
namespace
{
// The resolvers return pointers, so their fallback values need storage that outlives the call.
// Callers share these objects and must only read them.
const float kZeroFloat = 0.0f;
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentityMatrix;
const int kNoBuffer = 0;

// Built-in names read the device's block; without a device (or with an
// index outside the block) the default stands in.
const Vector4f* BuiltinVector(int name)
{
    // The index is used only after the kind, device and range tests below have passed. The device
    // test has to come before GetGfxDevice is called.
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (FastPropertyName::GetBuiltinKind(name) != FastPropertyName::kBuiltinKindVector || !IsGfxDevicePresent() ||
        index >= kBuiltinVectorCount)
        return nullptr;
    // This points into the device's live block, not at a copy, so later writes to the block show
    // through it, and it must not be kept across a device change.
    return &GetGfxDevice().GetBuiltinParamValues().vectors[index];
}

const Matrix4x4f* BuiltinMatrix(int name)
{
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (FastPropertyName::GetBuiltinKind(name) != FastPropertyName::kBuiltinKindMatrix || !IsGfxDevicePresent() ||
        index >= kBuiltinMatrixCount)
        return nullptr;
    return &GetGfxDevice().GetBuiltinParamValues().matrices[index];
}

// The sheet, then the global sheet; source 4 and null when neither has it.
template<class Map>
const typename Map::mapped_type* FindInSheets(const PropertySheet* sheet, const Map PropertySheet::*member,
                                              const GlobalShaderState& globals, int name, int& source)
{
    // Presence alone decides, not the value: a sheet entry of 0 hides a global entry of 5 under
    // the same name. The member pointer picks the map, so one body serves floats, vectors and
    // matrices.
    if (sheet != nullptr)
    {
        typename Map::const_iterator it = (sheet->*member).find(name);
        if (it != (sheet->*member).end())
        {
            source = kParamFromSheet;
            return &it->second;
        }
    }
    typename Map::const_iterator it = (globals.m_Sheet.*member).find(name);
    if (it != (globals.m_Sheet.*member).end())
    {
        source = kParamFromGlobal;
        return &it->second;
    }
    source = kParamNotFound;
    return nullptr;
}
}

const float* PropertySheet::ResolveFloatParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                              int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kZeroFloat;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        // The source says built-in even when the device has no such value and the default is
        // returned, so it tells which route was taken, not that a value was found.
        source = kParamFromBuiltin;
        const Vector4f* v = BuiltinVector(name);
        // A float has no built-in storage of its own here; it reads the x component of the
        // built-in vector with that name.
        return v != nullptr ? &v->x : &kZeroFloat;
    }
    // FindInSheets has already set the source to kParamNotFound when it returns null, so only the
    // pointer needs replacing.
    const float* found = FindInSheets(sheet, &PropertySheet::m_Floats, globals, name, source);
    return found != nullptr ? found : &kZeroFloat;
}

const Vector4f* PropertySheet::ResolveVectorParam(const PropertySheet* sheet, const GlobalShaderState& globals,
                                                  int name, int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kZeroVector;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        const Vector4f* v = BuiltinVector(name);
        return v != nullptr ? v : &kZeroVector;
    }
    const Vector4f* found = FindInSheets(sheet, &PropertySheet::m_Vectors, globals, name, source);
    return found != nullptr ? found : &kZeroVector;
}

const Matrix4x4f* PropertySheet::ResolveMatrixParam(const PropertySheet* sheet, const GlobalShaderState& globals,
                                                    int name, int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kIdentityMatrix;
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        const Matrix4x4f* m = BuiltinMatrix(name);
        return m != nullptr ? m : &kIdentityMatrix;
    }
    const Matrix4x4f* found = FindInSheets(sheet, &PropertySheet::m_Matrices, globals, name, source);
    return found != nullptr ? found : &kIdentityMatrix;
}

// Unlike the other resolvers, this one has no branch for built-in names; each name other than -1
// goes straight to the maps.
const int* PropertySheet::ResolveBufferParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                             int& source)
{
    if (name == -1)
    {
        source = kParamNoName;
        return &kNoBuffer;
    }
    // An entry without a buffer does not hide the global one.
    if (sheet != nullptr)
    {
        std::map<int, int>::const_iterator it = sheet->m_Buffers.find(name);
        // Handle 0 counts as absent. With 0 in the sheet and 12 in the global sheet, the result is
        // 12 with source kParamFromGlobal.
        if (it != sheet->m_Buffers.end() && it->second != 0)
        {
            source = kParamFromSheet;
            return &it->second;
        }
    }
    std::map<int, int>::const_iterator it = globals.m_Sheet.m_Buffers.find(name);
    // The same rule holds for the global sheet, so an entry of 0 there is reported as
    // kParamNotFound rather than as a global value.
    if (it != globals.m_Sheet.m_Buffers.end() && it->second != 0)
    {
        source = kParamFromGlobal;
        return &it->second;
    }
    source = kParamNotFound;
    return &kNoBuffer;
}

namespace
{
// The neutral tiling and offset: x and y hold the tiling, z and w the offset, in the order
// TilingAndOffset writes them.
const Vector4f kDefaultST(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
const Vector4f kDefaultHDR(1.0f, 0.01f, 0.0f, 0.0f);
const float kSnapEpsilon = 1e-6f;

// Tiling and offset close to their neutral values are stored exactly, so
// material files and batching keys do not carry float noise.
Vector2f SnapTiling(const Vector2f& scale)
{
    // Both components must be near 1 for either to be snapped: (1.0000005, 1) becomes (1, 1),
    // while (1.0000005, 2) is stored unchanged.
    if (std::fabs(scale.x - 1.0f) <= kSnapEpsilon && std::fabs(scale.y - 1.0f) <= kSnapEpsilon)
        return Vector2f(1.0f, 1.0f);
    return scale;
}

Vector2f SnapOffset(const Vector2f& offset)
{
    if (std::fabs(offset.x) <= kSnapEpsilon && std::fabs(offset.y) <= kSnapEpsilon)
        return Vector2f(0.0f, 0.0f);
    return offset;
}

// SheetTextureBinding has no default member values, so a new entry holds indeterminate numbers
// until this runs. The declared dimension starts as kSheetTexDimAny, which lets a texture of any
// dimension bind without a message.
void ResetBinding(SheetTextureBinding& binding)
{
    binding.m_TextureID = TextureID();
    binding.m_TextureInstanceID = 0;
    binding.m_BoundDimension = kSheetTexDimNone;
    binding.m_DeclaredDimension = kSheetTexDimAny;
    binding.m_UVScale = Vector2f(1.0f, 1.0f);
    binding.m_MipBias = 0.0f;
    binding.m_Scale = Vector2f(1.0f, 1.0f);
    binding.m_Offset = Vector2f(0.0f, 0.0f);
    binding.m_DefaultTexture = -1;
}

void UpdateST(SheetTexEnv& env)
{
    *env.st = TilingAndOffset(env.binding);
}

// Binds the texture (or nothing) and sets _TexelSize and _HDR from it.
void BindTexture(int name, SheetTexEnv& env, const SheetTexture* texture)
{
    // Tiling, offset, declared dimension and default texture are left as they are, so they survive
    // rebinding and unbinding. The _ST companion is not written here although the UV scale
    // changes, so callers must run UpdateST afterwards.
    SheetTextureBinding& b = env.binding;
    // A null pointer and a texture with id 0 both mean unbind.
    if (texture == nullptr || texture->id.m_ID == 0)
    {
        b.m_TextureID = TextureID();
        b.m_TextureInstanceID = 0;
        b.m_BoundDimension = kSheetTexDimNone;
        b.m_UVScale = Vector2f(1.0f, 1.0f);
        b.m_MipBias = 0.0f;
        *env.texelSize = kDefaultTexelSize;
        *env.hdr = kDefaultHDR;
        env.LeaveTexture();
        return;
    }
    b.m_TextureID = texture->id;
    b.m_TextureInstanceID = texture->instanceID;
    b.m_BoundDimension = texture->dimension;
    b.m_UVScale = texture->uvScale;
    b.m_MipBias = texture->mipBias;
    // This has to follow the assignment of m_TextureInstanceID, because the texture object to
    // register with is looked up from that field. For a raw texture the id is 0 and the call ends
    // any earlier registration instead.
    env.FollowBoundTexture();
    *env.texelSize = Vector4f(texture->texelSize.x, texture->texelSize.y, float(texture->width), float(texture->height));
    *env.hdr = texture->hdrDecode;
    // The test comes after the binding is complete, so a mismatch is reported but not undone.
    // Lookups still compare dimensions: with a cubemap bound to a 2D property, ResolveTextureParam
    // asked for 2D skips it and goes on to the default texture.
    if (b.m_DeclaredDimension == kSheetTexDimAny || b.m_DeclaredDimension == texture->dimension)
        return;
    const std::string bindingMessage = std::string("Error assigning ") + SheetTextureDimensionName(texture->dimension) +
                                       " texture to " + SheetTextureDimensionName(b.m_DeclaredDimension) +
                                       " texture property: Dimensions must match";
    ReportMessageAtLine(bindingMessage.c_str(), kLogModeError, __LINE__);
    // A mismatch gives two messages, the first without the property name and the second with it,
    // as in "Error assigning cubemap texture to 2D texture property '...': Dimensions must match".
    const std::string propertyMessage = std::string("Error assigning ") +
                                        SheetTextureDimensionName(texture->dimension) + " texture to " +
                                        SheetTextureDimensionName(b.m_DeclaredDimension) + " texture property '" +
                                        FastPropertyName::NameOf(name) + "': Dimensions must match";
    ReportMessageAtLine(propertyMessage.c_str(), kLogModeError, __LINE__);
}
}

const char* SheetTextureDimensionName(int dimension)
{
    // The order must match the values of SheetTextureDimension, and the range check treats
    // kSheetTexDimAny as the last index. A new dimension needs a change in both places.
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= kSheetTexDimAny ? kNames[dimension] : "";
}

// The companion pointers are copied as they stand, so the copy writes to the same vectors as the
// original. A copy meant for another sheet needs its own companions, which is why PropertySheet's
// assignment copies only the binding.
SheetTexEnv::SheetTexEnv(const SheetTexEnv& other)
    : TextureUser(other), binding(other.binding), st(other.st), texelSize(other.texelSize), hdr(other.hdr)
{
    // The copy registers itself only when the original is following a texture. The binding is
    // already copied at this point, and FollowBoundTexture reads it.
    if (other.GetUserTexture() != nullptr)
        FollowBoundTexture();
}

SheetTexEnv& SheetTexEnv::operator=(const SheetTexEnv& other)
{
    if (this == &other)
        return *this;
    binding = other.binding;
    st = other.st;
    texelSize = other.texelSize;
    hdr = other.hdr;
    // The registration follows the source's state in both directions: an entry that showed a
    // texture before must leave it when the source follows none.
    if (other.GetUserTexture() != nullptr)
        FollowBoundTexture();
    else
        LeaveTexture();
    return *this;
}

SheetTexEnv::~SheetTexEnv()
{
    // Ends the registration so that later changes to the texture are not sent to a destroyed
    // entry.
    LeaveTexture();
}

void SheetTexEnv::FollowBoundTexture()
{
    // The object is looked up by id on each call rather than kept as a pointer. When the id is 0
    // or no object is found for it, the entry ends up following nothing, though the binding keeps
    // its texture id.
    Object* texture =
        binding.m_TextureInstanceID != 0 ? Object::IDToPointer(binding.m_TextureInstanceID) : nullptr;
    if (texture == nullptr)
    {
        LeaveTexture();
        return;
    }
    GetTextureServices().AddTextureUser(*texture, *this);
}

void SheetTexEnv::OnTextureMipBiasChanged(float bias)
{
    // No companion vector carries the bias; it stays in the binding until ResolveTextureParam
    // hands it out through outMipBias.
    binding.m_MipBias = bias;
}

void SheetTexEnv::OnTextureUVScaleChanged(float x, float y)
{
    binding.m_UVScale = Vector2f(x, y);
    // The companion holds the product of tiling and UV scale, so it has to be recomputed: tiling 2
    // with a new UV scale of 0.5 gives 1. The pointer is null while an entry is still being built,
    // as in PropertySheet's assignment, where following comes before MakeCompanions.
    if (st != nullptr)
        *st = TilingAndOffset(binding);
}

PropertySheet::PropertySheet(const PropertySheet& source)
{
    *this = source;
}

PropertySheet& PropertySheet::operator=(const PropertySheet& source)
{
    if (this == &source)
        return *this;
    m_Floats = source.m_Floats;
    m_Vectors = source.m_Vectors;
    m_Matrices = source.m_Matrices;
    m_ColorMarks = source.m_ColorMarks;
    m_Buffers = source.m_Buffers;
    // The old entries point at companions in the vector map that was just replaced, so they are
    // dropped and built again below. Their destructors also end their texture registrations.
    m_Textures.clear();
    m_CompanionDevice = nullptr;
    for (std::map<int, SheetTexEnv>::const_iterator it = source.m_Textures.begin(); it != source.m_Textures.end(); ++it)
    {
        // The new entry starts with null companion pointers, which is what makes MakeCompanions
        // fill in all three.
        SheetTexEnv& env = m_Textures[it->first];
        // Only the binding is taken over. Copying the whole entry would leave its pointers aimed
        // at the source sheet's vectors.
        env.binding = it->second.binding;
        if (it->second.GetUserTexture() != nullptr)
            env.FollowBoundTexture();
        // The pointers must exist before the values are written through them. The values are
        // copied explicitly because a companion may live in a device slot, which copying m_Vectors
        // does not cover.
        MakeCompanions(it->first, env);
        *env.st = *it->second.st;
        *env.texelSize = *it->second.texelSize;
        *env.hdr = *it->second.hdr;
    }
    return *this;
}

Vector4f* PropertySheet::SetVector(int name, const Vector4f& value)
{
    Vector4f& stored = m_Vectors[name];
    stored = value;
    return &stored;
}

void PropertySheet::SetVectorComponent(int name, int component, float value)
{
    // An index out of range is dropped before the insert, so it does not create a vector either.
    if (component < 0 || component > 3)
        return;
    // Insert keeps a vector that is already there. Setting component 2 to 9 turns (1, 2, 3, 4)
    // into (1, 2, 9, 4), and an absent vector becomes (0, 0, 9, 0).
    std::map<int, Vector4f>::iterator it = m_Vectors.insert(std::make_pair(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f))).first;
    it->second.GetPtr()[component] = value;
}

Vector4f* PropertySheet::CompanionSlot(int textureName, const char* suffix, const Vector4f& defaultValue)
{
    const std::string text = std::string(FastPropertyName::NameOf(textureName)) + suffix;
    int builtinIndex = -1;
    if (IsGfxDevicePresent() && LookupBuiltinVector(text.c_str(), builtinIndex))
    {
        // Remembering the device lets RemakeCompanionsAfterDeviceChange tell when pointers into
        // its block are out of date. The default is not written to a built-in slot, which keeps
        // whatever value it has.
        m_CompanionDevice = &GetGfxDevice();
        return &GetGfxDevice().GetBuiltinParamValues().vectors[builtinIndex];
    }
    const int name = FastPropertyName::Intern(text.c_str());
    // A vector set under this name before the texture entry existed keeps its value; the default
    // is used only when the name is new.
    return &m_Vectors.insert(std::make_pair(name, defaultValue)).first->second;
}

void PropertySheet::RemakeCompanionsAfterDeviceChange()
{
    const void* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    // Companions held only in the sheet's own vectors do not depend on a device, so there is
    // nothing to do when no device was recorded.
    if (m_CompanionDevice == nullptr || m_CompanionDevice == device)
        return;
    // The values in the old device's slots are gone with it; binding and
    // UpdateST write them again.
    m_CompanionDevice = nullptr;
    for (std::map<int, SheetTexEnv>::iterator it = m_Textures.begin(); it != m_Textures.end(); ++it)
    {
        // MakeCompanions fills null pointers only, so all three are cleared first. A companion
        // kept in m_Vectors is found again with its value intact, and one in a built-in slot gets
        // the new device's address.
        it->second.st = it->second.texelSize = it->second.hdr = nullptr;
        MakeCompanions(it->first, it->second);
    }
}

void PropertySheet::MakeCompanions(int name, SheetTexEnv& env)
{
    if (env.st == nullptr)
        env.st = CompanionSlot(name, "_ST", kDefaultST);
    if (env.texelSize == nullptr)
        env.texelSize = CompanionSlot(name, "_TexelSize", kDefaultTexelSize);
    if (env.hdr == nullptr)
        env.hdr = CompanionSlot(name, "_HDR", kDefaultHDR);
}

SheetTexEnv& PropertySheet::GetOrCreateTexture(int name)
{
    // This runs before the lookup so that an existing entry is also returned with current
    // pointers. The texture setters all come through here, and they write through those pointers
    // without testing them.
    RemakeCompanionsAfterDeviceChange();
    std::map<int, SheetTexEnv>::iterator it = m_Textures.find(name);
    if (it != m_Textures.end())
        return it->second;
    SheetTexEnv& env = m_Textures[name];
    ResetBinding(env.binding);
    env.st = env.texelSize = env.hdr = nullptr;
    MakeCompanions(name, env);
    return env;
}

SheetTextureBinding& PropertySheet::SetTexture(int name, const SheetTexture* texture)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    BindTexture(name, env, texture);
    // The _ST value depends on the UV scale that BindTexture just took from the texture, so it is
    // written last. Tiling 2 on a texture with UV scale 0.5 stores 1.
    UpdateST(env);
    return env.binding;
}

void PropertySheet::SetTextureByID(int name, TextureID id, int width, int height, const Vector2f& texelSize,
                                   const Vector2f& uvScale)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    if (id.m_ID == 0)
        BindTexture(name, env, nullptr);
    else
    {
        // Instance id 0 means no texture object is followed, and the mip bias keeps its default of
        // 0. Passing the current HDR companion back in leaves it unchanged, since the caller
        // supplies no decode values.
        const SheetTexture raw = {id, 0, kSheetTexDim2D, width, height, texelSize, *env.hdr, uvScale};
        BindTexture(name, env, &raw);
    }
    UpdateST(env);
}

void PropertySheet::SetTextureWithScaleOffset(int name, const SheetTexture* texture, const Vector2f& scale,
                                              const Vector2f& offset)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    // Tiling and offset go into the binding first, and the single UpdateST at the end combines
    // them with the new texture's UV scale.
    env.binding.m_Offset = SnapOffset(offset);
    env.binding.m_Scale = SnapTiling(scale);
    BindTexture(name, env, texture);
    UpdateST(env);
}

void PropertySheet::SetTextureOffset(int name, const Vector2f& offset)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    env.binding.m_Offset = SnapOffset(offset);
    // Only z and w belong to the offset, so the tiling half of the companion is left alone.
    env.st->z = offset.x;
    env.st->w = offset.y;
}

void PropertySheet::SetTextureScale(int name, const Vector2f& scale)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    env.binding.m_Scale = SnapTiling(scale);
    // The binding keeps the plain tiling and the companion gets it times the UV scale: a tiling of
    // 3 with UV scale 0.5 stores 3 and 1.5. Keeping them apart lets a later UV scale change be
    // applied without losing the tiling.
    env.st->x = scale.x * env.binding.m_UVScale.x;
    env.st->y = scale.y * env.binding.m_UVScale.y;
}

void PropertySheet::SetTextureScaleOffsetComponent(int name, int component, float value)
{
    SheetTexEnv& env = GetOrCreateTexture(name);
    SheetTextureBinding& b = env.binding;
    switch (component)
    {
        case 0: b.m_Scale.x = value; env.st->x = value * b.m_UVScale.x; break;
        case 1: b.m_Scale.y = value; env.st->y = value * b.m_UVScale.y; break;
        case 2: b.m_Offset.x = value; env.st->z = value; break;
        case 3: b.m_Offset.y = value; env.st->w = value; break;
        // Any other component changes no value, but the texture entry has already been created by
        // then if it was absent.
        default: break;
    }
}

bool PropertySheet::HasProperty(int name) const
{
    // Presence is what counts, so a buffer entry of 0 or an unbound texture entry gives true.
    // Companions stored in m_Vectors are found under their own names too.
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_Matrices.count(name) != 0 ||
           m_Textures.count(name) != 0 || m_Buffers.count(name) != 0;
}

void PropertySheet::Lerp(const PropertySheet& start, const PropertySheet& end, float t)
{
    // Only names in the start sheet are visited, so one found only in the end sheet is not added
    // here. Matrices, textures, buffers and colour marks are not touched.
    for (std::map<int, float>::const_iterator it = start.m_Floats.begin(); it != start.m_Floats.end(); ++it)
    {
        std::map<int, float>::const_iterator other = end.m_Floats.find(it->first);
        const float to = other != end.m_Floats.end() ? other->second : 0.0f;
        // For 4 and 8 at t = 0.25 this gives 0.25 * 8 + 0.75 * 4 = 5; if the end sheet lacks the
        // name, it gives 3.
        m_Floats[it->first] = t * to + (1.0f - t) * it->second;
    }
    for (std::map<int, Vector4f>::const_iterator it = start.m_Vectors.begin(); it != start.m_Vectors.end(); ++it)
    {
        std::map<int, Vector4f>::const_iterator other = end.m_Vectors.find(it->first);
        const Vector4f to = other != end.m_Vectors.end() ? other->second : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector4f& from = it->second;
        // SetVector overwrites an existing map node in place, so texture entries whose companions
        // live in this map see the blended value through their pointers.
        SetVector(it->first, Vector4f(t * to.x + (1.0f - t) * from.x, t * to.y + (1.0f - t) * from.y,
                                      t * to.z + (1.0f - t) * from.z, t * to.w + (1.0f - t) * from.w));
    }
}

namespace
{
bool TextureMatches(TextureID id, int bound, int dimension)
{
    // An id of 0 does not match even when any dimension is accepted, so an unbound entry lets the
    // search go on.
    return id.m_ID != 0 && (dimension == kSheetTexDimAny || bound == dimension);
}

// The device's built-in texture, when it matches.
bool BuiltinTexture(int name, int dimension, TextureID& outID, int& outDimension)
{
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (FastPropertyName::GetBuiltinKind(name) != FastPropertyName::kBuiltinKindTexture || !IsGfxDevicePresent() ||
        index >= kBuiltinTextureCount)
        return false;
    const BuiltinTextureEntry& entry = GetGfxDevice().GetBuiltinParamValues().textures[index];
    if (!TextureMatches(entry.texture, entry.dimension, dimension))
        return false;
    outID = entry.texture;
    outDimension = entry.dimension;
    return true;
}

bool SheetTextureOf(const PropertySheet& sheet, int name, int dimension, TextureID& outID, int& outDimension,
                    float* outMipBias)
{
    // The outputs are written only on a match. ResolveTextureParam relies on this, since it sets
    // its defaults once and then tries several places in turn.
    std::map<int, SheetTexEnv>::const_iterator it = sheet.m_Textures.find(name);
    if (it == sheet.m_Textures.end() ||
        !TextureMatches(it->second.binding.m_TextureID, it->second.binding.m_BoundDimension, dimension))
        return false;
    outID = it->second.binding.m_TextureID;
    outDimension = it->second.binding.m_BoundDimension;
    if (outMipBias != nullptr)
        *outMipBias = it->second.binding.m_MipBias;
    return true;
}
}

TextureID PropertySheet::ResolveTextureParam(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                             int dimension, int& outDimension, int& source, float* outMipBias)
{
    TextureID id;
    // The bias is cleared up front because the built-in route does not write it.
    if (outMipBias != nullptr)
        *outMipBias = 0.0f;
    // A caller that accepts any dimension gets kSheetTexDimNone when nothing is found; otherwise
    // it gets back the dimension it asked for.
    outDimension = dimension == kSheetTexDimAny ? kSheetTexDimNone : dimension;
    if (name == -1)
    {
        source = kParamNoName;
        return TextureID();
    }
    if (FastPropertyName::IsBuiltin(name))
    {
        source = kParamFromBuiltin;
        // A built-in name the device cannot satisfy does not end the search here, unlike in the
        // float, vector and matrix resolvers; it goes on to the sheets.
        if (BuiltinTexture(name, dimension, id, outDimension))
            return id;
    }
    if (sheet != nullptr && sheet->m_Textures.count(name) != 0)
    {
        source = kParamFromSheet;
        if (SheetTextureOf(*sheet, name, dimension, id, outDimension, outMipBias))
            return id;
        // Reached when the sheet has the property but its texture is unbound or of another
        // dimension. If 2D is wanted, a cubemap is bound and the default names a built-in 2D
        // texture, that texture is returned with source kParamFromBuiltin.
        const int fallback = sheet->m_Textures.find(name)->second.binding.m_DefaultTexture;
        if (fallback != -1 && FastPropertyName::IsBuiltin(fallback))
        {
            source = kParamFromBuiltin;
            if (BuiltinTexture(fallback, dimension, id, outDimension))
                return id;
        }
        else
        {
            source = kParamFromGlobal;
            // A default that is not a built-in name is looked up as a texture property of the
            // global sheet. If this fails too, the search goes on with the original name, and the
            // source set above is overwritten.
            if (fallback != -1 && SheetTextureOf(globals.m_Sheet, fallback, dimension, id, outDimension, outMipBias))
                return id;
        }
    }
    if (SheetTextureOf(globals.m_Sheet, name, dimension, id, outDimension, outMipBias))
    {
        source = kParamFromGlobal;
        return id;
    }
    source = kParamNotFound;
    outDimension = dimension == kSheetTexDimAny ? kSheetTexDimNone : dimension;
    return TextureID();
}

void PropertySheet::ResolveTextureDimension(const PropertySheet* sheet, const GlobalShaderState& globals, int name,
                                            int& result)
{
    result = -1;
    if (name == -1)
        return;
    if (FastPropertyName::IsBuiltin(name))
    {
        const int index = FastPropertyName::GetBuiltinIndex(name);
        if (FastPropertyName::GetBuiltinKind(name) == FastPropertyName::kBuiltinKindTexture && IsGfxDevicePresent() &&
            index < kBuiltinTextureCount)
            result = GetGfxDevice().GetBuiltinParamValues().textures[index].dimension;
        // A built-in name ends here even without a result, so the sheets are not searched and -1
        // stands.
        return;
    }
    const PropertySheet* holders[2] = {sheet, &globals.m_Sheet};
    for (const PropertySheet* holder : holders)
    {
        if (holder == nullptr)
            continue;
        std::map<int, SheetTexEnv>::const_iterator it = holder->m_Textures.find(name);
        if (it != holder->m_Textures.end())
        {
            // The first sheet that has an entry decides, even when nothing is bound to it. That
            // gives 0 (kSheetTexDimNone), which differs from -1 for no entry at all, and it hides
            // a global texture of the same name.
            result = it->second.binding.m_BoundDimension;
            return;
        }
    }
}

GlobalShaderState& GetGlobalShaderState()
{
    // Created on the first call and shared by all callers, who get a reference they can modify.
    // The language makes the first construction safe across threads, but later access is not
    // locked here.
    static GlobalShaderState state;
    return state;
}
}
