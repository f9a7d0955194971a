// Fuzz targets of single classes' stored forms, read as the objects target
// reads any file (the persistent manager makes, reads and wakes each object),
// then used as the engine uses a loaded object of that class:
//   "mesh"           vertices, normals, UVs and indices extracted, every
//                    sub-mesh's triangles, bounds recalculated;
//   "particlesystem" the system simulated half a second from its start and
//                    its particles read back;
//   "audioclip"      its audio data loaded and unloaded;
//   "animclip"       an animation clip: its range and statistics read, its
//                    events crossed, an animation set built from it and
//                    its muscle clip sampled at times inside and outside
//                    its range;
//   "font"           its faces opened from its own bytes and names, glyph
//                    records looked up, widths and metrics read, glyphs
//                    requested (packed only where a device takes the
//                    texture);
//   "texture2d"      its pixels read, whole and sampled (also run by the
//                    image target on inputs whose mode byte has bit 7 set).
//
// Input: a serialized file; the data builder's and the writer's forms of
// objects of the class are the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kStoredFormFuzzMaxBytes = 1 << 20;
// Pixel and vertex reads stay bounded per input.
const int64_t kStoredFormFuzzMaxElements = 1 << 20;

void UseMesh(Object& object)
{
    Mesh* mesh = ObjectCast<Mesh>(&object);
    if (mesh == nullptr)
        return;
    const int vertexCount = mesh->GetVertexCount();
    if (vertexCount < 0)
        abort();
    // Callers hand a buffer of the vertex count: none for an empty mesh.
    if (vertexCount > 0 && vertexCount <= kStoredFormFuzzMaxElements)
    {
        std::vector<Vector3f> vectors(static_cast<size_t>(vertexCount));
        mesh->ExtractVertices(vectors.data());
        mesh->ExtractNormals(vectors.data());
        std::vector<float> uvs(static_cast<size_t>(vertexCount) * 2);
        mesh->ExtractUV(0, uvs.data(), 2);
    }
    std::vector<uint32_t> indices;
    if (mesh->GetTotalIndexCount() <= kStoredFormFuzzMaxElements)
    {
        for (size_t submesh = 0; submesh < mesh->GetSubMeshCount(); ++submesh)
        {
            mesh->GetIndices(submesh, indices);
            for (uint32_t index : indices)
            {
                if (index >= static_cast<uint32_t>(vertexCount))
                    abort();
            }
            mesh->GetSubMeshTriangles(submesh, indices);
        }
    }
    mesh->RecalculateBounds();
}

void UseParticleSystem(Object& object)
{
    ParticleSystem* system = ObjectCast<ParticleSystem>(&object);
    if (system == nullptr)
        return;
    system->Simulate(0.5f, true);
    const int count = system->GetParticleCount();
    if (count < 0)
        abort();
    std::vector<ParticleSystemParticle> particles(static_cast<size_t>(count));
    system->GetParticles(particles.data(), count);
    system->Stop();
    system->Clear();
    ParticleSystem::SyncJobs();
}

void UseAudioClip(Object& object)
{
    AudioClip* clip = ObjectCast<AudioClip>(&object);
    if (clip == nullptr)
        return;
    if (clip->LoadAudioData())
        static_cast<void>(clip->UnloadAudioData());
}

void UseAnimationClip(Object& object)
{
    AnimationClip* clip = ObjectCast<AnimationClip>(&object);
    if (clip == nullptr)
        return;
    static_cast<void>(clip->GetRange());
    static_cast<void>(clip->GetLength());
    static_cast<void>(clip->GetClipCurveStatistics());
    static_cast<void>(clip->IsHumanMotion());
    static_cast<void>(clip->GetApparentSpeed());
    trovel::memory::TrovelAllocator allocator(kMemAnimation);
    AnimationClip* clips[] = {clip};
    AnimationSetLayerMask layer = {0, nullptr, nullptr};
    AnimationSetBuildInput input = {clips, 1, &layer, 1, nullptr};
    AnimationSetBindings* set = BuildAnimationSet(input, allocator);
    if (set == nullptr)
        abort();
    const trovel::ClipMuscleConstant* muscle = clip->GetRuntimeMuscleClip();
    // A blob that passed the load checks must sample within its arrays.
    if (muscle != nullptr && !muscle->m_Clip.IsNull())
    {
        const trovel::Clip* curves = muscle->m_Clip.Get();
        const uint32_t count = trovel::GetClipCurveCount(curves);
        if (set->clips[0].usedCurveCount > count)
            abort();
        trovel::ClipMemory* memory = trovel::CreateClipMemory(curves, static_cast<int32_t>(count), allocator);
        trovel::ClipOutput* output = trovel::CreateClipOutput(count, allocator);
        for (float t : {-1.0f, muscle->m_StartTime, 0.5f * (muscle->m_StartTime + muscle->m_StopTime), muscle->m_StopTime, 1e9f})
        {
            trovel::ClipInput at = {t};
            trovel::EvaluateClip(curves, &at, memory, output);
        }
        trovel::DestroyClipOutput(output, allocator);
        trovel::DestroyClipMemory(memory, allocator);
    }
    DestroyAnimationSetBindings(set, allocator);
}

void UseTexture2D(Object& object)
{
    Texture2D* texture = ObjectCast<Texture2D>(&object);
    if (texture == nullptr)
        return;
    const int64_t pixels = static_cast<int64_t>(texture->GetDataWidth()) * texture->GetDataHeight();
    if (pixels > 0 && pixels <= kStoredFormFuzzMaxElements)
    {
        std::vector<ColorRGBA32> colors(static_cast<size_t>(pixels));
        static_cast<void>(texture->GetPixels32(0, colors.data(), static_cast<int>(pixels)));
    }
    for (int image = 0; image < texture->GetImageCount() && image < 2; ++image)
    {
        static_cast<void>(texture->GetPixel(image, 0, 0));
        static_cast<void>(texture->GetPixelBilinear(image, 0.5f, 0.75f));
    }
}

void UseFont(Object& object)
{
    TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(&object);
    if (font == nullptr)
        return;
    static const uint16_t kCodes[] = {'A', 'g', '-', '?', ' ', 0x141, 0x263A, 31};
    const int count = int(sizeof(kCodes) / sizeof(kCodes[0]));
    for (int style = 0; style < 4; ++style)
    {
        for (int size : {0, 13, 64})
        {
            if (font->IsDynamic())
                static_cast<void>(font->RequestCharactersInTexture(kCodes, count, size, style));
            for (uint16_t code : kCodes)
            {
                Rectf vert, uv;
                static_cast<void>(font->GetCharacterRenderInfo(code, size, style, vert, uv));
                static_cast<void>(font->GetCharacterWidth(code, size, style));
            }
        }
        for (uint16_t code : kCodes)
            static_cast<void>(font->FindFaceForCharacter(font->GetFontNames(), style, code));
    }
    float ascent = 0.0f, lineHeight = 0.0f;
    static_cast<void>(font->ComputeMetricsFromFaces(font->GetFontNames(), 16, ascent, lineHeight));
    for (uint16_t code : kCodes)
        static_cast<void>(font->HasCharacter(code));
}
}

void RunStoredForm(const char* target, void (*use)(Object&), const uint8_t* data, size_t size)
{
    if (size == 0 || size > kStoredFormFuzzMaxBytes)
        return;
    const EngineString path = EngineString("mem:/fuzz-") + target;
    MountFuzzMemoryFileSystem();
    if (!WriteWholeFile(data, size, path.c_str()))
        abort();
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    PersistentManager& manager = GetPersistentManager();
    // A refused input is an expected outcome; whatever was read is cleaned up below.
    static_cast<void>(manager.LoadFileObjects(path.c_str(), nullptr, instanceIDs, -1, false, nullptr));
    manager.LoadAndIntegrateAll();
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            use(*object);
    }
    UnloadFuzzObjectFile(path.c_str());
    AbortOnLeftMemoryFiles(target);
}

void InitializeStoredFormFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunMeshFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("mesh", UseMesh, data, size);
}

void RunParticleSystemFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("particlesystem", UseParticleSystem, data, size);
}

void RunAudioClipFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("audioclip", UseAudioClip, data, size);
}

void RunAnimationClipFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("animclip", UseAnimationClip, data, size);
}

void RunFontFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("font", UseFont, data, size);
}

void RunStoredTexture2DFuzzInput(const uint8_t* data, size_t size)
{
    RunStoredForm("image", UseTexture2D, data, size);
}
