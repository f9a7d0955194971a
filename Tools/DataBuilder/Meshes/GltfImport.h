#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Mesh;

// glTF 2.0 files (".gltf" text with its buffers, or ".glb" binary) as mesh
// sources of the data builder. Each glTF mesh becomes one Mesh named after
// it: its primitives are the submeshes over one vertex buffer (POSITION,
// NORMAL, TANGENT, TEXCOORD_0/1, COLOR_0; 16-bit indices); its morph targets
// become blend shapes; the skin of the node that draws it (JOINTS_0,
// WEIGHTS_0, inverse bind matrices) becomes its bone weights and bind poses.
// Images are not loaded. Anything the engine cannot take whole is refused, so a mesh is
// never half read.

struct GltfSubMesh
{
    int topology = 0;               // MeshTopology
    std::vector<uint32_t> indices;  // into the mesh's whole vertex buffer
    bool withoutNormals = false;    // its primitive gives no NORMAL
};

// One morph target of a mesh, a blend-shape channel of one frame: deltas per
// vertex, each list empty or as long as the mesh's positions.
struct GltfMorphTarget
{
    std::string name;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector3f> tangents;
};

// Up to four bones of one vertex, heaviest first; unused slots have weight 0
// and bone 0. Bones index the mesh's bind poses.
struct GltfBoneWeights
{
    float weight[4];
    int bone[4];
};

// One glTF mesh in the engine's handedness. The channel arrays are empty or
// as long as `positions`; vertices of primitives without a channel hold its
// default (zero, white colour).
struct GltfMeshData
{
    std::string name;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<ColorRGBAf> colors;
    std::vector<GltfSubMesh> submeshes;
    std::vector<GltfMorphTarget> targets; // names from the mesh's extras "targetNames"
    int compression = 0;                  // the mesh's extras "meshCompression", 0 to 3
    // Skin: empty, or weights for every vertex and one bind pose, bone name
    // and name hash per joint. A hash is the CRC-32 of the joint's path of
    // node names below the skeleton root ("Hips/Spine"; the root itself is "").
    std::vector<GltfBoneWeights> boneWeights;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<std::string> boneNames;
    std::vector<uint32_t> boneNameHashes;
    uint32_t rootBoneNameHash = 0;
};

bool IsGltfSourcePath(const std::string& path);

// Reads the file's meshes, in the file's order. False with the reason, the
// mesh named when one is at fault ("mesh 'Hull': ...").
bool ReadGltfMeshes(const std::string& filePath, std::vector<GltfMeshData>& out, std::string& problem);

// glTF is right-handed with +Y up and its texture rows top first; the engine
// is left-handed with rows bottom first. Mirrors x (positions, normals,
// tangents, with the tangent's sign, and the bind poses on both sides),
// reverses every triangle so the front stays the front, and turns v into 1 - v.
void ConvertGltfToEngineHandedness(GltfMeshData& mesh);

// Fills a new, empty mesh and its bounds. False (logged) when the mesh refuses the data.
bool FillMeshFromGltf(const GltfMeshData& data, Mesh& mesh);
