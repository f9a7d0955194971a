/*
 * Makes a fixed set of small textures in code (flat colours, ramps, lookup curves, dither
 * patterns) and offers them to C++ callers and, as default shader properties, to the graphics
 * device. A table describes each kind, a generator writes its pixels, and one process-wide record
 * keeps the instance IDs and the default texture of each dimension. Access goes through
 * Initialize: the first call makes the set, and a later one uploads and binds it again when the
 * current device lacks the defaults. The last two functions work out the texel-size and HDR decode
 * vectors that accompany a bound texture.
 */
#include "Runtime/Textures/Texture/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Textures/Texture/Texture3D.h"

namespace
{
const int kBuiltinHideFlags = 61;

// Which built-in a record entry is; the table below names and fills them.
enum BuiltinKind
{
    // The values index both kDescriptions and the instance IDs in the record, so their order must
    // match the rows of that table.
    kNormalMap,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kGrayscaleRamp,
    kHalo,
    kAttenuation,
    kBlackCube,
    kDefault2D,
    kDefault3D,
    kDefaultCube,
    kDitherMask2D,
    kDitherMask3D,
    kNHxRoughness,
    kBuiltinKindCount
};

// Object references are kept as instance IDs and resolved on every access.
struct BuiltinRecord
{
    bool initialized = false;
    // Set while a new device is being served, so that the Initialize calls made by BindDefault
    // return instead of starting another pass.
    bool rebinding = false;
    // 0 marks a built-in that could not be made.
    int instanceIDs[kBuiltinKindCount] = {};
    // xorshift-128 state of the random rotations, never reset.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    // Indexed by texture dimension and filled by RecordDimensionDefaults.
    TextureID defaults[6];
};

BuiltinRecord& Record()
{
    // Built on first use, so code running during static initialisation can already reach it.
    static BuiltinRecord record;
    return record;
}

// Rounds to the nearest byte, 0.5 giving 128. There is no clamp, so callers must pass 0 to 1.
uint8_t UnitToByte(float value)
{
    return uint8_t(int(value * 255.0f + 0.5f));
}

// A signed value in -1..1 as a byte.
uint8_t SignedToByte(float value)
{
    // Maps -1 to 0, 0 to 128 and 1 to 255; the clamps catch a sine or cosine that rounds slightly
    // past the range.
    float v = value * 0.5f + 0.5f;
    v = v < 0.0f ? 0.0f : v;
    return v > 1.0f ? 255 : uint8_t(int(v * 255.0f + 0.5f));
}

// One xorshift step: the four words move down by one and the new value becomes w. The seeds are
// constants, so each run of the program produces the same sequence.
uint32_t NextRandom()
{
    BuiltinRecord& r = Record();
    uint32_t t = r.x ^ (r.x << 11);
    t ^= t >> 8;
    const uint32_t next = t ^ r.w ^ (r.w >> 19);
    r.x = r.y;
    r.y = r.z;
    r.z = r.w;
    r.w = next;
    return next;
}

float AttenuationAt(int x, int width)
{
    // The curve is 1 / (25t + 1), faded linearly to zero between t = 0.64 and t = 1 so that it has
    // no step at the end. At t = 0.8 the curve gives 0.0476 and the fade 0.556, together about
    // 0.026.
    const float t = float(x) / float(width);
    const float a = 1.0f / (25.0f * t + 1.0f);
    if (t < 0.64000005f)
        return a;
    if (t > 1.0f)
        return 0.0f;
    return a * ((t - 0.64000005f) / -0.35999995f + 1.0f);
}

float NHxRoughnessAt(int x, int y, int width, int height)
{
    // Dividing by height - 0.5 keeps r below 1 in the last row: 63 / 63.5 is about 0.992 for 64
    // rows.
    const float r = float(y) / (float(height) - 0.5f);
    const float nh = float(x) / float(width - 1);
    // Keeps s between 0.03 and 0.998, so the logarithm below is finite and never zero, and the
    // division by it is sound.
    const float s = (1.0f - r) * 0.968f + 0.03f;
    const float n = 10.0f / std::log2(s);
    // A normalised power lobe: the row sets the exponent n * n / 4 and the column the base. The
    // sign of n does not matter because it is squared. The smoothest rows exceed 1 even after the
    // final division, hence the clamp.
    float value = ((n * n / 4.0f + 2.0f) / 6.2831855f) * std::pow(std::pow(nh, 0.25f), n * n / 4.0f) / 445.72195f;
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Encodes the linear value with the sRGB curve, which spends more of the stored steps on dark
    // values; 0.5 becomes about 0.735. After the clamp the last branch only sees exactly 1 and
    // leaves it at 1.
    if (value > 0.0f)
    {
        if (value <= 0.0031308f)
            value *= 12.92f;
        else if (value < 1.0f)
            value = 1.055f * std::pow(value, 0.41666f) - 0.055f;
        else
            value = std::pow(value, 0.45454547f);
    }
    // Darkens the last column in the first rows, where the lobe is narrowest. With 64 rows this
    // touches rows 0 to 3, scaled by 0, 0.31, 0.63 and 0.94.
    if (r <= 0.05f && x >= width - 1)
        value *= r / 0.05f;
    return value;
}

// Byte j of the 256-byte dither table: 16 patterns of 4x4.
uint8_t DitherByte(int index)
{
    // The values 0 to 7 occur once each and 9 fills the other eight cells. Pattern p below 8
    // lights p cells, since 9 is never below p. From 8 on the test turns round and lights p + 1
    // cells: nine for pattern 8, all sixteen for pattern 15.
    static const int kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const int pattern = index / 16;
    const int j = index % 16;
    if (pattern < 8)
        return kThresholds[j] < pattern ? 255 : 0;
    return kThresholds[j] >= 15 - pattern ? 255 : 0;
}

// Writes one pixel of a built-in.
void Generate(BuiltinKind kind, uint8_t* pixel, int format, int x, int y, int width, int height)
{
    // The number of bytes written depends on the kind, not on the format: flat colours, the ramp
    // and the rotations write four, so their table rows must use a four-byte format.
    switch (kind)
    {
        case kNormalMap: pixel[0] = 127; pixel[1] = 127; pixel[2] = 255; pixel[3] = 127; break;
        case kWhite: memset(pixel, 255, 4); break;
        case kBlack: memset(pixel, 0, 4); break;
        case kRed: pixel[0] = 255; pixel[1] = pixel[2] = pixel[3] = 0; break;
        case kGrey: memset(pixel, 127, 4); break;
        case kDefault2D:
        case kDefault3D:
        case kDefaultCube: memset(pixel, 128, 4); break;
        case kBlackCube: memset(pixel, 0, 4); break;
        // Relies on the ramp being 256 wide: column x is grey level x, and a wider one would wrap
        // round in memset.
        case kGrayscaleRamp: memset(pixel, x, 4); break;
        case kRandomRotation:
        {
            // The low 23 bits times 2^-23 give a fraction from 0 up to but not including 1, which
            // is then scaled to a full turn.
            const float angle = float(NextRandom() & 0x7FFFFF) * 1.1920930e-07f * 6.2831855f;
            const float c = std::cos(angle), s = std::sin(angle);
            // The four channels are the rows of a 2 x 2 rotation matrix; angle 0 is stored as 255,
            // 128, 128, 255.
            pixel[0] = SignedToByte(c);
            pixel[1] = SignedToByte(-s);
            pixel[2] = SignedToByte(s);
            pixel[3] = SignedToByte(c);
            break;
        }
        case kHalo:
        {
            // Brightness is 1 minus the squared distance from the centre, so no square root is
            // needed. In the 64 x 64 image, x = 32, y = 32 gives 255, x = 48 on the same row 191,
            // and x = 0 gives 0.
            const int halfWidth = width / 2, halfHeight = height / 2;
            const float dx = float(x - halfWidth) / float(halfWidth);
            const float dy = float(y - halfHeight) / float(halfHeight);
            const float d = dx * dx + dy * dy;
            pixel[0] = d > 1.0f ? 0 : UnitToByte(1.0f - d);
            break;
        }
        case kAttenuation:
        case kNHxRoughness:
        {
            const float value = kind == kAttenuation ? AttenuationAt(x, width) : NHxRoughnessAt(x, y, width, height);
            if (format == Orvix::kTexFormatLuminanceAlpha16)
            {
                // One 16-bit value fills both bytes of the pixel. It is copied with memcpy because
                // a byte pointer promises no alignment.
                const uint16_t wide = uint16_t(int(value * 65535.0f + 0.5f));
                memcpy(pixel, &wide, sizeof(wide));
            }
            else
                pixel[0] = UnitToByte(value);
            break;
        }
        // A volume's rows run through its slices, so slice z is pattern z.
        case kDitherMask2D:
        // Both masks are 4 wide, so 4 rows make one pattern. Voxel x = 1, y = 2 of slice 3 arrives
        // as row 14, index 57: pattern 3, cell 9.
        case kDitherMask3D: pixel[0] = DitherByte(y * width + x); break;
        default: break;
    }
}

struct BuiltinDescription
{
    const char* name;
    int width, height;
    int format; // -1: LuminanceAlpha16 where the device takes it, else Alpha8
    int colorSpace;
    bool mipMaps;
    bool clamp;
    int depth = 0; // volumes only
};

// One row per BuiltinKind, in the order of the enum. Rows that leave out the last value have depth
// 0, which IsVolume reads as "not a volume".
const BuiltinDescription kDescriptions[kBuiltinKindCount] = {
    {"OrvixNormalMap", 4, 4, Orvix::kTexFormatRGBA32, 0, false, false},
    {"OrvixWhite", 4, 4, Orvix::kTexFormatRGBA32, 1, false, false},
    {"OrvixBlack", 4, 4, Orvix::kTexFormatRGBA32, 1, false, false},
    {"OrvixRandomRotation", 16, 16, Orvix::kTexFormatRGBA32, 0, false, false},
    {"OrvixRed", 4, 4, Orvix::kTexFormatRGBA32, 1, true, false},
    {"OrvixGrey", 4, 4, Orvix::kTexFormatRGBA32, 1, false, false},
    {"OrvixGrayscaleRamp", 256, 2, Orvix::kTexFormatRGBA32, 0, false, true},
    {"OrvixHalo", 64, 64, Orvix::kTexFormatAlpha8, 0, false, true},
    {"OrvixAttenuation", 1024, 1, -1, 0, false, true},
    {"OrvixBlackCube", 1, 1, Orvix::kTexFormatRGBA32, 1, false, true},
    {"OrvixDefault2D", 16, 16, Orvix::kTexFormatRGBA32, 1, false, false},
    {"OrvixDefault3D", 1, 1, Orvix::kTexFormatRGBA32, 1, false, false, 1},
    {"OrvixDefaultCube", 1, 1, Orvix::kTexFormatRGBA32, 1, false, true},
    {"OrvixDitherMask2D", 4, 64, Orvix::kTexFormatAlpha8, 0, false, false},
    {"OrvixDitherMask3D", 4, 4, Orvix::kTexFormatAlpha8, 0, false, false, 16},
    {"OrvixNHxRoughness", 256, 64, -1, 0, false, true},
};

bool IsVolume(BuiltinKind kind)
{
    return kDescriptions[kind].depth > 0;
}

// A cube map or volume made from code: reset, then the after-create hook.
template<class T>
T* CreateFromCode()
{
    T* texture = NewObjectWithLabel<T>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return nullptr;
    texture->Reset();
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    return texture;
}

Texture2D* CreateCubemap(int size, int format)
{
    Cubemap* cube = CreateFromCode<Cubemap>();
    if (cube != nullptr && !cube->InitTexture(size, size, format, 0, 6, 0))
    {
        // The object already has an instance ID, so it is destroyed properly and not just dropped.
        DestroyObjectWithChecks(cube);
        return nullptr;
    }
    return cube;
}

// Fills an image of the built-in's width by `rows` rows in row order.
void FillImage(BuiltinKind kind, uint8_t* pixels, int format, int rows)
{
    const BuiltinDescription& d = kDescriptions[kind];
    // Rows are packed without padding, and `rows` is passed on as the height, which for a volume
    // means height times depth.
    const int bytesPerPixel = Orvix::BytesPerPixelOfFormat(format);
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < d.width; ++x)
            Generate(kind, pixels + (size_t(y) * d.width + x) * bytesPerPixel, format, x, y, d.width, rows);
    }
}

void NameAndSettings(BuiltinKind kind, Texture& texture)
{
    const BuiltinDescription& d = kDescriptions[kind];
    texture.SetHideFlags(kBuiltinHideFlags);
    texture.SetStoredColorSpace(d.colorSpace);
    texture.SetName(d.name);
    if (d.clamp)
        texture.GetSettingsForWriting().m_WrapMode = 1;
    if (kind == kDitherMask2D || kind == kDitherMask3D)
    {
        texture.GetSettingsForWriting().m_FilterMode = 0;
        texture.GetSettingsForWriting().m_Aniso = 0;
    }
}

// Volumes exist only where the device has 3-D textures; voxels are filled
// slice after slice, row after row.
Texture* CreateVolume(BuiltinKind kind)
{
    const BuiltinDescription& d = kDescriptions[kind];
    // The caller records ID 0 for the null result, and Initialize tries again when another device
    // turns up.
    if (!GetGraphicsCaps().has3DTexture)
        return nullptr;
    Texture3D* volume = CreateFromCode<Texture3D>();
    if (volume == nullptr)
        return nullptr;
    if (!volume->InitTexture3D(d.width, d.height, d.depth, d.format, false))
    {
        DestroyObjectWithChecks(volume);
        return nullptr;
    }
    NameAndSettings(kind, *volume);
    FillImage(kind, volume->GetWritableData(), d.format, d.height * d.depth);
    volume->ApplyTexture3D(false);
    return volume;
}

Texture* CreateBuiltin(BuiltinKind kind)
{
    if (IsVolume(kind))
        return CreateVolume(kind);
    const BuiltinDescription& d = kDescriptions[kind];
    int format = d.format;
    // Decided when the texture is made; a later device is given the same texture in the same
    // format.
    if (format == -1)
        format = GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatLuminanceAlpha16]
                     ? int(Orvix::kTexFormatLuminanceAlpha16) : int(Orvix::kTexFormatAlpha8);
    // The table has no column for cube maps, so a new cube kind must also be named here. Its faces
    // take their size from the width alone.
    const bool cube = kind == kBlackCube || kind == kDefaultCube;
    Texture2D* texture = cube ? CreateCubemap(d.width, format) : Texture2D::Create(d.width, d.height, format, d.mipMaps, d.colorSpace == 0);
    if (texture == nullptr)
        return nullptr;
    NameAndSettings(kind, *texture);
    Orvix::SharedTextureData* data = texture->MakeDataUnique();
    // A cube map has several images, each imageSize bytes after the one before, and each is filled
    // with the same pattern.
    for (int image = 0; image < texture->GetImageCount(); ++image)
        FillImage(kind, data->GetWritableData() + size_t(data->GetImageSize()) * image, format, d.height);
    // FillImage writes the top level only. A mipmapped built-in therefore needs the update that
    // also handles the smaller levels.
    if (d.mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    texture->ApplySettings();
    return texture;
}

// The built-in as made, without making anything. A volume counts only
// while the device has 3-D textures.
Texture* Made(BuiltinKind kind)
{
    // Does not call Initialize, because RecordDimensionDefaults uses this from within it.
    Texture* texture = ObjectCast<Texture>(Object::IDToPointer(Record().instanceIDs[kind]));
    return texture != nullptr && (!IsVolume(kind) || GetGraphicsCaps().has3DTexture) ? texture : nullptr;
}

Texture* ResolveAny(BuiltinKind kind)
{
    // Graphics start-up makes them; a device made after that event gets
    // them on first use.
    BuiltinTextures::Initialize();
    return Made(kind);
}

Texture2D* Resolve(BuiltinKind kind)
{
    // A volume fails this cast and gives null, while a cube map passes because Cubemap is a kind
    // of Texture2D.
    return ObjectCast<Texture2D>(ResolveAny(kind));
}

// The device's default of one built-in texture property, with its texel
// size and decode companions.
void BindDefault(const char* property, BuiltinKind kind, const char* texelSizeName, const char* hdrName)
{
    int index = -1;
    Texture* texture = ResolveAny(kind);
    // Leaves the device's entry as it was when the built-in is absent or the property name is
    // unknown.
    if (texture == nullptr || !LookupBuiltinTexture(property, index))
        return;
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    BuiltinTextureEntry& entry = builtins.textures[index];
    entry.texture = texture->GetTextureID();
    entry.dimension = texture->GetDimension();
    GetTextureCompanionValues(*texture, entry.texelSize, entry.hdrDecode);
    int vector = -1;
    if (LookupBuiltinVector(texelSizeName, vector))
        builtins.SetVector(vector, entry.texelSize);
    if (LookupBuiltinVector(hdrName, vector))
        builtins.SetVector(vector, entry.hdrDecode);
}

// Whether the current device has the white default bound.
bool DefaultsBound()
{
    // White stands for the whole set. An unknown property counts as bound, since otherwise each
    // access would upload everything again. A device must be present, which Initialize checks
    // first.
    int index = -1;
    return !LookupBuiltinTexture("white", index) || GetGfxDevice().GetBuiltinParamValues().textures[index].texture.m_ID != 0;
}

void BindDefaults()
{
    struct Default
    {
        const char* property;
        BuiltinKind kind;
        const char* texelSize;
        const char* hdr;
    };
    // Several properties share one texture, such as both spellings of grey. The two rows with the
    // same directionality companions both use kBlack, so the second write repeats the same values.
    static const Default kDefaults[] = {
        {"white", kWhite, "white_TexelSize", "white_HDR"},
        {"black", kBlack, "black_TexelSize", "black_HDR"},
        {"red", kRed, "red_TexelSize", "red_HDR"},
        {"gray", kGrey, "gray_TexelSize", "gray_HDR"},
        {"grey", kGrey, "grey_TexelSize", "grey_HDR"},
        {"grayscaleRamp", kGrayscaleRamp, "grayscaleRamp_TexelSize", "grayscaleRamp_HDR"},
        {"greyscaleRamp", kGrayscaleRamp, "greyscaleRamp_TexelSize", "greyscaleRamp_HDR"},
        {"bump", kNormalMap, "bump_TexelSize", "bump_HDR"},
        {"blackCube", kBlackCube, "blackCube_TexelSize", "blackCube_HDR"},
        {"lightmap", kBlack, "lightmap_TexelSize", "lightmap_HDR"},
        {"orvix_Lightmap", kBlack, "orvix_Lightmap_TexelSize", "orvix_Lightmap_HDR"},
        {"orvix_LightmapInd", kBlack, "orvix_LightmapInd_TexelSize", "orvix_LightmapInd_HDR"},
        {"orvix_DynamicLightmap", kBlack, "orvix_DynamicLightmap_TexelSize", "orvix_DynamicLightmap_HDR"},
        {"orvix_DynamicDirectionality", kBlack, "orvix_DynamicLightmapDirectionality_TexelSize",
         "orvix_DynamicLightmapDirectionality_HDR"},
        {"orvix_DynamicNormal", kBlack, "orvix_DynamicLightmapDirectionality_TexelSize",
         "orvix_DynamicLightmapDirectionality_HDR"},
        {"_DitherMaskLOD", kDitherMask3D, "_DitherMaskLOD_TexelSize", "_DitherMaskLOD_HDR"},
        {"_DitherMaskLOD2D", kDitherMask2D, "_DitherMaskLOD2D_TexelSize", "_DitherMaskLOD2D_HDR"},
        {"orvix_RandomRotation16", kRandomRotation, "orvix_RandomRotation16_TexelSize", "orvix_RandomRotation16_HDR"},
        {"orvix_NHxRoughness", kNHxRoughness, "orvix_NHxRoughness_TexelSize", "orvix_NHxRoughness_HDR"},
        {"orvix_SpecCube0", kBlackCube, "orvix_SpecCube_TexelSize", "orvix_SpecCube0_HDR"},
    };
    for (const Default& d : kDefaults)
        BindDefault(d.property, d.kind, d.texelSize, d.hdr);
}

// The default texture of each dimension, as the device knows it.
void RecordDimensionDefaults(BuiltinRecord& record)
{
    const struct
    {
        int dimension;
        BuiltinKind kind;
    } kDimensionDefaults[] = {{kTexDim2D, kDefault2D}, {kTexDim3D, kDefault3D}, {kTexDimCUBE, kDefaultCube}};
    for (const auto& d : kDimensionDefaults)
    {
        Texture* texture = Made(d.kind);
        // A missing built-in, such as the volume on a device without 3-D textures, leaves an empty
        // ID.
        record.defaults[d.dimension] = texture != nullptr ? texture->GetTextureID() : TextureID();
    }
    record.defaults[5] = record.defaults[kTexDim2D]; // 5: any dimension
}

float SRGBToLinear(float x)
{
    // The standard sRGB decoding up to 1, where 0.5 gives about 0.214; intensities from 1 upwards
    // use a plain 2.2 power.
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return std::pow(x, 2.2f);
}
}

namespace BuiltinTextures
{
void Initialize()
{
    BuiltinRecord& record = Record();
    if (record.initialized)
    {
        // A device started after the built-ins were made (a second or
        // restarted device) holds neither their images nor the defaults.
        if (IsGfxDevicePresent() && !record.rebinding && !DefaultsBound())
        {
            record.rebinding = true; // binding resolves the textures through here
            for (int kind = 0; kind < kBuiltinKindCount; ++kind)
            {
                Object* made = Object::IDToPointer(record.instanceIDs[kind]);
                if (Texture2D* texture = ObjectCast<Texture2D>(made))
                {
                    // Existing pixels are sent again and nothing is regenerated, so the random
                    // rotations stay the same. The texture needs an ID before its image can be
                    // uploaded.
                    texture->EnsureTextureID();
                    texture->UpdateImageDataDontTouchMipmap();
                    texture->ApplySettings();
                }
                else if (Texture3D* volume = ObjectCast<Texture3D>(made))
                    volume->UploadToGfxDevice();
                // The first device may have had no 3-D textures.
                else if (IsVolume(BuiltinKind(kind)))
                {
                    Texture* created = CreateBuiltin(BuiltinKind(kind));
                    record.instanceIDs[kind] = created != nullptr ? created->GetInstanceID() : 0;
                }
            }
            // Texture IDs may have been assigned in the loop above, so the defaults are recorded
            // after it.
            RecordDimensionDefaults(record);
            BindDefaults();
            record.rebinding = false;
        }
        return;
    }
    // Set before anything is made, so that the nested Initialize calls from BindDefaults do not
    // create the set a second time.
    record.initialized = true;
    for (int kind = 0; kind < kBuiltinKindCount; ++kind)
    {
        Texture* texture = CreateBuiltin(BuiltinKind(kind));
        record.instanceIDs[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
    }
    RecordDimensionDefaults(record);
    // Without a device (tools, device-less runs) the textures exist but no
    // device defaults are bound.
    if (IsGfxDevicePresent())
        BindDefaults();
}

Texture2D* GetAttenuationTexture()
{
    return Resolve(kAttenuation);
}

Texture2D* GetHaloTexture()
{
    return Resolve(kHalo);
}

Texture2D* GetWhiteTexture()
{
    return Resolve(kWhite);
}

Texture2D* GetBlackTexture()
{
    return Resolve(kBlack);
}

Texture2D* GetTextureByName(const char* name)
{
    for (int kind = 0; kind < kBuiltinKindCount; ++kind)
    {
        // The match is exact and case-sensitive, prefix included, as in "OrvixWhite". The name
        // must not be null, because strcmp reads it.
        if (strcmp(kDescriptions[kind].name, name) == 0)
            return Resolve(BuiltinKind(kind));
    }
    return nullptr;
}

Texture2D* GetBlackCubeTexture()
{
    return Resolve(kBlackCube);
}

TextureID GetBlackTextureID()
{
    Texture2D* black = Resolve(kBlack);
    return black != nullptr ? black->GetTextureID() : TextureID();
}

TextureID GetDefaultTextureID(int dimension)
{
    // The defaults are empty until the set has been made, so this has to run before the lookup.
    Initialize();
    return dimension >= 0 && dimension < 6 ? Record().defaults[dimension] : TextureID();
}
}

Vector4f ComputeHDRDecodeVector(int usageMode, bool srgbInLinear, float intensity)
{
    switch (usageMode)
    {
        case 0: return Vector4f(srgbInLinear ? SRGBToLinear(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        case 1:
        case 7: return Vector4f(2.0f * intensity, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            // 34.493244 is 5 to the power 2.2, which matches the factor 5 of the other branch once
            // values are linear. Intensity 1 gives (34.49, 2.2, 0, 0) or (5, 1, 0, 0).
            return srgbInLinear ? Vector4f(SRGBToLinear(intensity) * 34.493244f, 2.2f, 0.0f, 0.0f)
                                : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
        // This mode and the default ignore the intensity.
        case 4: return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

void GetTextureCompanionValues(const Texture& texture, Vector4f& texelSize, Vector4f& hdrDecode)
{
    texelSize = Vector4f(texture.GetTexelSizeX(), texture.GetTexelSizeY(), float(texture.GetGLWidth()),
                         float(texture.GetGLHeight()));
    // Intensity 1 adds no scaling: usage mode 0 then gives (1, 0.01, 0, 0) in either colour space.
    hdrDecode = ComputeHDRDecodeVector(texture.GetUsageMode(), texture.GetActiveSamplingColorSpace() != 0, 1.0f);
}
