#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Texture2D;
namespace Orvix
{
class GameObject;
}
using Orvix::GameObject;
ORVIX_PPTR_TYPE_STRING(GameObject)

// Hide flags of the textures and meshes a terrain generates for itself.
const int kTerrainGeneratedHideFlags = 61;
// Wrap mode (clamp) of the textures a terrain generates.
const int kTerrainWrapClamp = 1;

// The stored records of a terrain data asset. Their transfers live beside
// TerrainData's, the one place of the stored form.

// One splat layer.
struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The detail counts of one patch: per layer in layerIndices, m_PatchSamples^2
// counts in numberOfObjects (layer after layer).
struct DetailPatch
{
    AABB bounds;
    bool dirty = false; // a count changed since the last notice; not stored
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum DetailRenderMode
{
    kDetailGrassBillboard = 0,
    kDetailMeshLit = 1,
    kDetailMeshGrass = 2,
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 0.1f;
    float bendFactor = 0.1f;
    ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = kDetailMeshGrass;
    int usePrototypeMesh = 0;
    // Read from a layer stored before usePrototypeMesh was: it follows whether
    // prototype resolves, which only the main thread may find out (it can load
    // the object), so the awake settles it. Not stored.
    bool meshChoicePending = false;
    // Geometry of one object, cached by DetailDatabase::RefreshPrototypes; not stored.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    Vector3f position; // normalised terrain coordinates
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0; // prototype
    float cameraDistanceSq = 0.0f; // written by the culling pass; not stored

    static const char* GetTypeString() { return "TreeInstance"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 0.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

