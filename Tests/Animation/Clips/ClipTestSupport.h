#pragma once
// Shared by the clip suites: clips made in memory, with a blob laid out word
// by word, and their stored form as a stream's root value.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace clip_test_support
{
// An AnimationClip as the root value of a stream.
struct ClipField
{
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class T>
    void Transfer(T& t)
    {
        clip->Transfer(t);
    }
};

inline AnimationClip* MakeClip(const char* name)
{
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
    if (clip == nullptr)
        abort();
    Object::AssignNewInstanceID(clip);
    clip->SetName(name);
    return clip;
}

struct ClipDeleter
{
    void operator()(AnimationClip* clip) const { DeleteObject(clip); }
};
typedef std::unique_ptr<AnimationClip, ClipDeleter> ClipPtr;

// A blob of `streamedCurves` streamed curves whose stream is given word by word.
inline trovel::ClipMuscleConstant* MakeBlob(AnimationClip& clip, const std::vector<uint32_t>& stream, uint32_t streamedCurves)
{
    trovel::memory::ChainedAllocator& a = clip.GetBlobAllocator();
    trovel::ClipMuscleConstant* blob = trovel::CreateClipMuscleConstant(a);
    trovel::Clip* c = trovel::CreateEmptyClip(a);
    blob->m_Clip.Set(c);
    c->m_StreamedClip.curveCount = streamedCurves;
    if (!stream.empty())
    {
        uint32_t* words = static_cast<uint32_t*>(a.Allocate(stream.size() * 4, 4));
        std::memcpy(words, stream.data(), stream.size() * 4);
        c->m_StreamedClip.data.Set(words);
        c->m_StreamedClip.dataSize = static_cast<uint32_t>(stream.size());
    }
    c->m_Binding.Set(a.Construct<trovel::ValueArrayConstant>());
    clip.SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    return blob;
}

inline uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// A frame at `time` with one constant key of `curve`.
inline void AppendFrame(std::vector<uint32_t>& stream, float time, uint32_t curve, float value)
{
    for (uint32_t w : {Word(time), 1u, curve, Word(0), Word(0), Word(0), Word(value)})
        stream.push_back(w);
}

inline GenericBinding AnimatorBinding(uint32_t attribute)
{
    GenericBinding binding;
    binding.attribute = attribute;
    binding.classID = ClassID_Animator;
    return binding;
}

// A mesh with the blend-shape channels "Frown" (0) and "Smile" (1), each of
// one empty frame at full weight 100.
inline Mesh* MakeFrownSmileMesh()
{
    Mesh* mesh = Mesh::Create();
    BlendShapeData shapes;
    for (int i = 0; i < 2; ++i)
    {
        shapes.shapes.push_back(MeshBlendShape{0, 0, false, false});
        shapes.fullWeights.push_back(100.0f);
    }
    shapes.AddChannel("Frown", 1);
    shapes.AddChannel("Smile", 1);
    mesh->SetBlendShapeData(shapes);
    return mesh;
}

}
