#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace Orvix
{
class Material;
}
class Mesh;
class SequentialReader;
struct ResourceImage;
class BillboardAsset;
ORVIX_PPTR_TYPE_STRING(BillboardAsset)

// A full turn, as the billboard shaders divide the image circle by it.
const float kBillboardTwoPi = 6.2831855f;

// A billboard's geometry and images: a quad width wide and height high,
// bottom above the origin, cut to the outline vertices (0..1 across and up)
// by the triangle list indices; one atlas rectangle per image, chosen by the
// viewing direction around the vertical axis.
struct BillboardAssetData
{
    float width = 0.0f;
    float bottom = 0.0f;
    float height = 0.0f;
    std::vector<Vector4f> imageTexCoords;
    std::vector<uint8_t> rotated; // non-zero: the image lies turned in the atlas
    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;

    int GetImageCount() const { return static_cast<int>(imageTexCoords.size()); }
};

// Class 226: a flat, image-based stand-in for an object, drawn by billboard
// renderers and terrain trees through the billboard batch manager.
class BillboardAsset : public NamedObject
{
public:
    explicit BillboardAsset(MemLabelIdentifier label);
    ~BillboardAsset() override;

    ORVIX_DECLARE_CLASS_ID(BillboardAsset)
    DECLARE_OBJECT_SERIALIZE()

    // Over width, height, bottom, the images and their rotation flags.
    uint32_t ComputeMaterialHash() const;
    // Over the outline vertices and indices.
    uint32_t ComputeMeshHash() const;

    // The mesh the billboard shaders draw: every vertex at the origin, the
    // outline in the first uvs, the triangles as given.
    void MakeRenderMesh(Mesh& mesh) const;
    // A flat, two-sided quad of the outline in the object's space, for previews.
    void MakePreviewMesh(Mesh& mesh) const;

    BillboardAssetData& GetData() { return m_Data; }
    const BillboardAssetData& GetData() const { return m_Data; }
    PPtr<Orvix::Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Orvix::Material> material) { m_Material = material; }

private:
    void ReadArraysFromResourceImage(SequentialReader& transfer, ResourceImage* image);

    BillboardAssetData m_Data;
    PPtr<Orvix::Material> m_Material;
};

void RegisterClass_BillboardAsset();
