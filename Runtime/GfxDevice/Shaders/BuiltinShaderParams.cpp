/*
 * Maps the names of built-in shader parameters to fixed indices and back, and sets the parameter
 * block to its defaults. Four constant tables give each index its name, and the first lookup
 * copies them into four sorted lists, adding older alias names to the vector and matrix lists.
 * Lookups by name go through a counted binary search of one list; lookups by index read the tables
 * directly. The lists are shared by the lookups and live until the cleanup call, after which the
 * next lookup builds them again.
 */
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The lights' arrays and the fixed names, in index order.
const char* const kBuiltinVectorNames[kBuiltinVectorCount] = {
    "orvix_LightColor0", "orvix_LightColor1", "orvix_LightColor2", "orvix_LightColor3",
    "orvix_LightColor4", "orvix_LightColor5", "orvix_LightColor6", "orvix_LightColor7",
    "orvix_LightPosition0", "orvix_LightPosition1", "orvix_LightPosition2", "orvix_LightPosition3",
    "orvix_LightPosition4", "orvix_LightPosition5", "orvix_LightPosition6", "orvix_LightPosition7",
    "orvix_SpotDirection0", "orvix_SpotDirection1", "orvix_SpotDirection2", "orvix_SpotDirection3",
    "orvix_SpotDirection4", "orvix_SpotDirection5", "orvix_SpotDirection6", "orvix_SpotDirection7",
    "orvix_LightAtten0", "orvix_LightAtten1", "orvix_LightAtten2", "orvix_LightAtten3",
    "orvix_LightAtten4", "orvix_LightAtten5", "orvix_LightAtten6", "orvix_LightAtten7",
    // 32
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "orvix_OrthoParams", "_LightPositionRange",
    "orvix_Ambient", "orvix_LightmapFade",
    // 43
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData",
    "orvix_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "orvix_ShadowSplitSpheres0",
    "orvix_ShadowSplitSpheres1", "orvix_ShadowSplitSpheres2", "orvix_ShadowSplitSpheres3",
    "orvix_ShadowSplitSqRadii", "orvix_ShadowCascadeScales", "orvix_ShadowFadeCenterAndType",
    // 58
    "orvix_LODFade", "orvix_LightmapST", "orvix_DynamicLightmapST", "orvix_SHAr", "orvix_SHAg", "orvix_SHAb",
    "orvix_SHBr", "orvix_SHBg", "orvix_SHBb", "orvix_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime",
    "orvix_DeltaTime",
    // 73
    "orvix_4LightPosX0", "orvix_4LightPosY0", "orvix_4LightPosZ0", "orvix_4LightAtten0", "orvix_FogStart",
    "orvix_FogEnd", "orvix_FogDensity", "orvix_FogColor", "orvix_FogParams", "orvix_ColorSpaceGrey",
    "orvix_ColorSpaceDouble", "orvix_ColorSpaceLuminance", "orvix_LightGammaCorrectionConsts", "orvix_NPOTScale",
    // 87
    "orvix_CameraWorldClipPlanes0", "orvix_CameraWorldClipPlanes1", "orvix_CameraWorldClipPlanes2",
    "orvix_CameraWorldClipPlanes3", "orvix_CameraWorldClipPlanes4", "orvix_CameraWorldClipPlanes5",
    "orvix_AmbientSky", "orvix_AmbientEquator", "orvix_AmbientGround", "orvix_ColorSpaceDielectricSpec",
    "_PlanarReflection0", "_PlanarReflection1", "_PlanarReflection2", "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1", "_PlanarReflectionTangent2", "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2",
    // 106: texel sizes
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "blackCube_TexelSize",
    "lightmap_TexelSize", "orvix_Lightmap_TexelSize", "orvix_LightmapInd_TexelSize",
    "orvix_DynamicLightmap_TexelSize", "orvix_DynamicLightmapDirectionality_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "_DitherMaskLOD2D_TexelSize", "orvix_RandomRotation16_TexelSize", "orvix_NHxRoughness_TexelSize",
    "orvix_SpecCube_TexelSize",
    // 127: decode values
    "white_HDR", "black_HDR", "red_HDR", "gray_HDR", "grey_HDR", "grayscaleRamp_HDR", "greyscaleRamp_HDR",
    "bump_HDR", "blackCube_HDR", "lightmap_HDR", "orvix_Lightmap_HDR", "orvix_LightmapInd_HDR",
    "orvix_DynamicLightmap_HDR", "orvix_DynamicLightmapDirectionality_HDR", "_LightTextureB0_HDR",
    "_GUIClipTexture_HDR", "_DitherMaskLOD_HDR", "_DitherMaskLOD2D_HDR", "orvix_RandomRotation16_HDR",
    "orvix_NHxRoughness_HDR",
    // 147
    "orvix_SpecCube0_HDR", "orvix_SpecCube0_BoxMax", "orvix_SpecCube0_BoxMin", "orvix_SpecCube0_ProbePosition",
    "orvix_SpecCube1_HDR", "orvix_SpecCube1_BoxMax", "orvix_SpecCube1_BoxMin", "orvix_SpecCube1_ProbePosition",
    // 155
    "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2",
    "_glesTextureEnvColor3", "_glesTextureST0", "_glesTextureST1", "_glesTextureST2", "_glesTextureST3",
    "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor",
    "_glesFogParams", "_glesLightColor0", "_glesLightColor1", "_glesLightColor2", "_glesLightColor3",
    "_glesLightColor4", "_glesLightColor5", "_glesLightColor6", "_glesLightColor7"};

// Positions must agree with BuiltinMatrixParam: "_World2Shadow" sits at 5,
// kShaderMatWorldToShadow, and its three followers at 6 to 8, where the aliases expect them. A
// name inserted midway would shift the later ones, and one too few would leave a null pointer for
// strcmp to read.
const char* const kBuiltinMatrixNames[kBuiltinMatrixCount] = {
    "orvix_MatrixV", "glstate_matrix_projection", "orvix_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "_Projector", "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0", "orvix_CameraProjection",
    "orvix_CameraInvProjection"};

// Same order as PerDrawMatrixParam, so "_Object2World" is 2. These names have a list of their own,
// and LookupBuiltinMatrix does not find them.
const char* const kPerDrawMatrixNames[kPerDrawMatrixCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "_glesNormalMatrix"};

// Positions must agree with BuiltinTextureParam, as with "orvix_Lightmap" at 10 and
// "orvix_SpecCube0" at 19. The spellings "gray" and "grey" are separate entries, 3 and 4, not
// aliases of one texture.
const char* const kBuiltinTextureNames[kBuiltinTextureCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "orvix_Lightmap", "orvix_LightmapInd", "orvix_DynamicLightmap", "orvix_DynamicDirectionality",
    "orvix_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "orvix_RandomRotation16",
    "orvix_NHxRoughness", "orvix_SpecCube0", "orvix_SpecCube1", "_PlanarReflectionTex0",
    "_PlanarReflectionTex1", "_PlanarReflectionTex2"};

// Pairs a name with its table index, so the index survives sorting. The text is borrowed, either
// from a literal or from aliasStorage.
struct BuiltinNameEntry
{
    const char* name;
    int index;
};

// Both the sort and the binary search use this byte-wise order; a search with another order could
// miss names that are present.
bool BuiltinNameLess(const BuiltinNameEntry& a, const BuiltinNameEntry& b)
{
    return strcmp(a.name, b.name) < 0;
}

// Sorted lists, built on first use and freed at shutdown.
struct BuiltinNameLists
{
    std::vector<BuiltinNameEntry> perDraw;
    std::vector<BuiltinNameEntry> vectors;
    std::vector<BuiltinNameEntry> matrices;
    std::vector<BuiltinNameEntry> textures;
    std::vector<std::string> aliasStorage; // owns the generated alias texts
};
BuiltinNameLists* s_BuiltinNameLists = nullptr;

// Adds names for lights 0 to 3, with the digit between prefix and suffix: "glstate_light" and
// "_diffuse" from index 0 give "glstate_light0_diffuse" to "glstate_light3_diffuse" on 0 to 3. One
// text and one entry are added per light, which keeps the two in step for the later pairing.
void AddAliases(std::vector<BuiltinNameEntry>& list, std::vector<std::string>& storage, const char* prefix,
                const char* suffix, int firstIndex)
{
    for (int light = 0; light < 4; ++light)
    {
        storage.push_back(std::string(prefix) + char('0' + light) + suffix);
        // The name stays null for now: a short text may lie inside the std::string object, so its
        // address could change when the vector grows.
        list.push_back({nullptr, firstIndex + light});
    }
}

BuiltinNameLists& GetBuiltinNameLists()
{
    if (s_BuiltinNameLists != nullptr)
        return *s_BuiltinNameLists;
    BuiltinNameLists* lists = new BuiltinNameLists();
    for (int i = 0; i < kPerDrawMatrixCount; ++i)
        lists->perDraw.push_back({kPerDrawMatrixNames[i], i});
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        lists->vectors.push_back({kBuiltinVectorNames[i], i});
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
        lists->matrices.push_back({kBuiltinMatrixNames[i], i});
    for (int i = 0; i < kBuiltinTextureCount; ++i)
        lists->textures.push_back({kBuiltinTextureNames[i], i});

    // Older names, still accepted. The generated texts are stored first and
    // their pointers filled in once the storage no longer moves.
    std::vector<std::string>& storage = lists->aliasStorage;
    // The table fills entries 0 to 179, so entry 180 + k belongs to storage[k]. Entry 184, for
    // example, gets storage[4], "glstate_light0_position", with index 8.
    const size_t vectorAliasStart = lists->vectors.size();
    AddAliases(lists->vectors, storage, "glstate_light", "_diffuse", kShaderVecLightColor0);
    AddAliases(lists->vectors, storage, "glstate_light", "_position", kShaderVecLightPosition0);
    AddAliases(lists->vectors, storage, "glstate_light", "_attenuation", kShaderVecLightAtten0);
    AddAliases(lists->vectors, storage, "glstate_light", "_spotDirection", kShaderVecSpotDirection0);
    // Has to run after the last AddAliases call and before the sort, which would pass the null
    // names to strcmp and also break the pairing by position.
    for (size_t i = vectorAliasStart; i < lists->vectors.size(); ++i)
        lists->vectors[i].name = storage[i - vectorAliasStart].c_str();
    // These are literals and need no storage. Index 5 now answers to three names, while
    // BuiltinMatrixName(5) still gives "_World2Shadow".
    lists->matrices.push_back({"orvix_World2Shadow", kShaderMatWorldToShadow});
    lists->matrices.push_back({"orvix_World2Shadow0", kShaderMatWorldToShadow});
    lists->matrices.push_back({"orvix_World2Shadow1", kShaderMatWorldToShadow + 1});
    lists->matrices.push_back({"orvix_World2Shadow2", kShaderMatWorldToShadow + 2});
    lists->matrices.push_back({"orvix_World2Shadow3", kShaderMatWorldToShadow + 3});

    // std::sort does not keep equal elements in order, so a name listed twice in one list could
    // resolve to either index.
    std::sort(lists->perDraw.begin(), lists->perDraw.end(), BuiltinNameLess);
    std::sort(lists->vectors.begin(), lists->vectors.end(), BuiltinNameLess);
    std::sort(lists->matrices.begin(), lists->matrices.end(), BuiltinNameLess);
    std::sort(lists->textures.begin(), lists->textures.end(), BuiltinNameLess);
    // Set last, so that a non-null pointer stands for lists that are filled and sorted.
    s_BuiltinNameLists = lists;
    return *lists;
}

// Relaxed order is enough for a plain tally: no increment is lost, and no other data is ordered by
// it.
std::atomic<uint64_t> s_NameLookups{0};

bool LookupSortedName(const std::vector<BuiltinNameEntry>& list, const char* name, int& outIndex)
{
    // Counted before the null check, so failed and null lookups are included.
    s_NameLookups.fetch_add(1, std::memory_order_relaxed);
    outIndex = -1;
    if (name == nullptr)
        return false;
    // The 0 is only filler, since the comparison looks at names alone.
    const BuiltinNameEntry key = {name, 0};
    std::vector<BuiltinNameEntry>::const_iterator it = std::lower_bound(list.begin(), list.end(), key, BuiltinNameLess);
    // lower_bound stops at the first name not less than the key, which need not be equal: "whit"
    // lands on "white" in the texture list and must be turned down here.
    if (it == list.end() || strcmp(it->name, name) != 0)
        return false;
    outIndex = it->index;
    return true;
}

// Returns pointers to constant text, so the result stays valid after the name lists are freed.
const char* NameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : "";
}
}

void BuiltinShaderParamValues::Reset()
{
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        vectors[i] = Vector4f();
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
        matrices[i].SetZero();
    // Must follow the loop that clears the vectors, which would otherwise overwrite these values.
    // It covers vectors 8 to 15.
    for (int light = 0; light < kBuiltinLightCount; ++light)
        vectors[kShaderVecLightPosition0 + light] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    // The texel size and decode values set here belong to the texture entries. The vectors with
    // similar names, 106 to 146, are separate storage that this loop does not touch.
    for (int i = 0; i < kBuiltinTextureCount; ++i)
    {
        textures[i].texture = TextureID();
        textures[i].dimension = kTexDimDeprecated;
        textures[i].texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        textures[i].hdrDecode = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

// Freeing the name lists does not restart the count, so compare two readings to measure a stretch
// of work.
uint64_t GetBuiltinNameLookupCount()
{
    return s_NameLookups.load(std::memory_order_relaxed);
}

// Whichever lookup comes first builds all four lists, not just its own.
bool LookupBuiltinVector(const char* name, int& outIndex)
{
    return LookupSortedName(GetBuiltinNameLists().vectors, name, outIndex);
}

bool LookupBuiltinMatrix(const char* name, int& outIndex)
{
    return LookupSortedName(GetBuiltinNameLists().matrices, name, outIndex);
}

// The texture list has no aliases: "orvix_SpecCube" without its digit is not found.
bool LookupBuiltinTexture(const char* name, int& outIndex)
{
    return LookupSortedName(GetBuiltinNameLists().textures, name, outIndex);
}

bool LookupPerDrawMatrix(const char* name, int& outIndex)
{
    return LookupSortedName(GetBuiltinNameLists().perDraw, name, outIndex);
}

// Gives the table's name even if the index was found through an alias: "glstate_light0_diffuse"
// yields 0, and 0 yields "orvix_LightColor0".
const char* BuiltinVectorName(int index)
{
    return NameAt(kBuiltinVectorNames, kBuiltinVectorCount, index);
}

const char* BuiltinMatrixName(int index)
{
    return NameAt(kBuiltinMatrixNames, kBuiltinMatrixCount, index);
}

const char* BuiltinTextureName(int index)
{
    return NameAt(kBuiltinTextureNames, kBuiltinTextureCount, index);
}

const char* PerDrawMatrixName(int index)
{
    return NameAt(kPerDrawMatrixNames, kPerDrawMatrixCount, index);
}

// Frees the alias texts along with the lists. No lookup may be running meanwhile, as it holds a
// reference into them. A repeated call does nothing, because deleting null has no effect.
void CleanupBuiltinShaderParamNames()
{
    delete s_BuiltinNameLists;
    s_BuiltinNameLists = nullptr;
}
