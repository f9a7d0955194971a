// Fuzz target "gltf": glTF mesh sources as the data builder imports them:
// read with ReadGltfMeshes (the builder's checks, then tinygltf), and each
// mesh read filled into an engine Mesh as the build session does.
//
// Input: the file's bytes, written to a file of their own: "mesh.glb" when
// they start with the binary magic "glTF", else "mesh.gltf". A buffer URI
// may name the file itself, the only file in its folder.
//
// Checked: a refusal says why; every mesh read keeps the promises of
// GltfMeshData (channels empty or one per vertex, indices and bones in
// range, at most the engine's vertex count).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kGltfFuzzMaxBytes = 1 << 20;

template<class T>
void CheckChannel(const std::vector<T>& channel, size_t vertices)
{
    if (!channel.empty() && channel.size() != vertices)
        abort();
}

void CheckMesh(const GltfMeshData& mesh)
{
    const size_t vertices = mesh.positions.size();
    if (mesh.name.empty() || vertices == 0 || vertices > kMeshMaxVertexCount || mesh.submeshes.empty())
        abort();
    CheckChannel(mesh.normals, vertices);
    CheckChannel(mesh.tangents, vertices);
    CheckChannel(mesh.uv0, vertices);
    CheckChannel(mesh.uv1, vertices);
    CheckChannel(mesh.colors, vertices);
    CheckChannel(mesh.boneWeights, vertices);
    for (const GltfMorphTarget& target : mesh.targets)
    {
        CheckChannel(target.positions, vertices);
        CheckChannel(target.normals, vertices);
        CheckChannel(target.tangents, vertices);
    }
    for (const GltfSubMesh& submesh : mesh.submeshes)
        for (uint32_t index : submesh.indices)
            if (index >= vertices)
                abort();
    if (!mesh.boneWeights.empty() &&
        (mesh.bindPoses.empty() || mesh.boneNames.size() != mesh.bindPoses.size() ||
         mesh.boneNameHashes.size() != mesh.bindPoses.size()))
        abort();
    for (const GltfBoneWeights& influence : mesh.boneWeights)
        for (int bone : influence.bone)
            if (bone < 0 || static_cast<size_t>(bone) >= mesh.bindPoses.size())
                abort();
}
}

void InitializeGltfFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
    static_cast<void>(GetFuzzTempFolder("gltf"));
}

void RunGltfFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > kGltfFuzzMaxBytes)
        return;
    const bool binary = size >= 4 && memcmp(data, "glTF", 4) == 0;
    const std::string path = GetFuzzTempFolder("gltf") + (binary ? "/mesh.glb" : "/mesh.gltf");
    WriteFuzzFile(path, data, size);
    std::vector<GltfMeshData> meshes;
    std::string problem;
    const bool read = ReadGltfMeshes(path, meshes, problem);
    remove(path.c_str());
    if (!read)
    {
        if (problem.empty() || !meshes.empty())
            abort();
        return;
    }
    for (const GltfMeshData& data : meshes)
    {
        CheckMesh(data);
        Object* object = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            abort();
        ResetAndAwakeNewObject(*object);
        if (Mesh* mesh = ObjectCast<Mesh>(object))
            static_cast<void>(FillMeshFromGltf(data, *mesh));
        DeleteObject(object);
    }
}
