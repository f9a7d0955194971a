// Internal calls of OrvixEngine.Graphics that queue meshes for this frame's
// cameras and draw procedural geometry with the pass set last.

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

// OrvixEngine.Internal_DrawMeshTRArguments, field for field.
struct Internal_DrawMeshTRArguments
{
    // Names the managed type this record mirrors. A change to the fields on either side has to be
    // made on the other as well.
    static constexpr const char* kManagedName = "OrvixEngine.Internal_DrawMeshTRArguments";
    int layer;
    int submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    // castShadows is passed on as an int with its value intact, while QueueScriptMesh reduces
    // receiveShadows to a bool.
    int castShadows;
    int receiveShadows;
    int probeAnchorInstanceID; // 0: none
};
// Two ints (8), four floats (16), three floats (12) and three ints (12) make 48 with no padding.
// The check sees the total only: two swapped fields of the same size would still pass it.
static_assert(sizeof(Internal_DrawMeshTRArguments) == 48, "the managed record is 48 bytes");

// OrvixEngine.Internal_DrawMeshMatrixArguments, field for field.
struct Internal_DrawMeshMatrixArguments
{
    // Same pairing as in the record above, for the variant that carries a whole matrix and no
    // probe anchor.
    static constexpr const char* kManagedName = "OrvixEngine.Internal_DrawMeshMatrixArguments";
    int layer;
    int submeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
// Two ints (8), sixteen floats (64) and two ints (8) make 80. A matrix type aligned to 16 bytes
// would start at offset 16 and push the total to 96, which stops the build here.
static_assert(sizeof(Internal_DrawMeshMatrixArguments) == 80, "the managed record is 80 bytes");

namespace
{
// Null or destroyed arguments become null: a mesh-less renderer culls at its
// position and draws nothing, and a material-less one draws with the hidden
// material of an empty slot.
MeshIntermediateRenderer* QueueScriptMesh(const Matrix4x4f& matrix, int layer, int submeshIndex, int castShadows,
                                          int receiveShadows, ScriptingObjectPtr properties, ScriptingObjectPtr material,
                                          ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    Mesh* nativeMesh = ObjectCast<Mesh>(ScriptingObjectToObject(mesh));
    Camera* nativeCamera = ObjectCast<Camera>(ScriptingObjectToObject(camera));
    // The material goes on as an instance ID inside a PPtr, whereas mesh and camera are resolved
    // to pointers here. ID 0 stands for no material.
    const int materialID = material != nullptr ? ScriptingObjectToInstanceID(material) : 0;
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(matrix, nativeMesh, PPtr<Orvix::Material>(materialID), layer, castShadows,
                                    receiveShadows != 0, submeshIndex, nativeCamera);
    // The queue may hand back no renderer. There is then nothing to attach properties to, and a
    // caller that uses the result has to test it too.
    if (renderer == nullptr)
        return nullptr;
    // The static_cast checks no type, so the object must be a MaterialPropertyBlock wrapper; both
    // callers declare the parameter as a ScriptingRef of that class.
    const MaterialPropertyBlock* block =
        properties != nullptr ? static_cast<const MaterialPropertyBlock*>(GetNativeHandleRecord(properties)) : nullptr;
    if (block != nullptr)
        renderer->SetPropertyBlock(*block);
    // Returned so that the caller can add settings this helper has no parameter for, such as the
    // probe anchor.
    return renderer;
}
}

// Builds the matrix from position and rotation, queues the mesh through QueueScriptMesh, then adds
// the probe anchor to the renderer that comes back.
void Graphics_CUSTOM_Internal_DrawMeshTR(Internal_DrawMeshTRArguments* args, ScriptingRef<ManagedClass::MaterialPropertyBlock> properties,
                                         ScriptingRef<Orvix::Material> material, ScriptingRef<Mesh> mesh, ScriptingRef<Camera> camera)
{
    Matrix4x4f matrix;
    // Only translation and rotation go in, so the mesh is drawn at its own size. A scaled draw
    // needs the matrix variant.
    matrix.SetTR(args->position, args->rotation);
    MeshIntermediateRenderer* renderer = QueueScriptMesh(matrix, args->layer, args->submeshIndex, args->castShadows,
                                                         args->receiveShadows, properties, material, mesh, camera);
    // The anchor goes on as an ID without a look-up here, and ID 0 leaves the renderer's anchor
    // untouched.
    if (renderer != nullptr && args->probeAnchorInstanceID != 0)
        renderer->SetProbeAnchor(PPtr<Transform>(args->probeAnchorInstanceID));
}

// Takes the script's matrix as it is, so it can hold scale or shear. The record has no anchor
// field, hence the returned renderer is not needed.
void Graphics_CUSTOM_Internal_DrawMeshMatrix(Internal_DrawMeshMatrixArguments* args, ScriptingRef<ManagedClass::MaterialPropertyBlock> properties,
                                             ScriptingRef<Orvix::Material> material, ScriptingRef<Mesh> mesh,
                                             ScriptingRef<Camera> camera)
{
    QueueScriptMesh(args->matrix, args->layer, args->submeshIndex, args->castShadows, args->receiveShadows, properties,
                    material, mesh, camera);
}

void Graphics_CUSTOM_DrawProcedural(ScriptingEnum<ManagedEnum::MeshTopology> topology, int vertexCount, int instanceCount)
{
    // The device indexes its tables by topology: a value scripts invented
    // must not reach it.
    if (topology < 0 || topology >= kPrimitiveTypeCount)
    {
        // A bad topology is logged and the call returns normally; no exception is raised in the
        // script.
        ErrorString("Graphics.DrawProcedural: invalid topology");
        return;
    }
    // Tested after the topology, so a wrong value is reported even when there is no device to draw
    // with.
    if (!IsGfxDevicePresent())
        return;
    // The range test above leaves 0 to kPrimitiveTypeCount - 1, which is what makes this cast to
    // the enum valid.
    DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
}

// A buffer without a native object draws nothing, with the device's message.
void Graphics_CUSTOM_DrawProceduralIndirect(ScriptingEnum<ManagedEnum::MeshTopology> topology, ScriptingRef<ManagedClass::ComputeBuffer> bufferWithArgs, int argsOffset)
{
    // The whole body, early returns included, lies between the two guard macros. They have to stay
    // paired.
    ORVIX_ICALL_GUARD_BEGIN
    if (topology < 0 || topology >= kPrimitiveTypeCount)
    {
        ErrorString("Graphics.DrawProcedural: invalid topology");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    // Both a null argument and a wrapper without a native record end up as a null buffer.
    const ComputeBuffer* buffer =
        bufferWithArgs != nullptr ? static_cast<const ComputeBuffer*>(GetNativeHandleRecord(bufferWithArgs)) : nullptr;
    // Handle 0 stands for no buffer. The call is still made with it, because the message about the
    // missing buffer comes from further down.
    DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), buffer != nullptr ? buffer->GetHandle() : 0,
                           static_cast<uint32_t>(argsOffset));
    ORVIX_ICALL_GUARD_END
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    // With no device present the call does nothing and reports nothing.
    if (IsGfxDevicePresent())
        GetGfxDevice().ClearRandomWriteTargets();
}

// A missing texture binds none at the index.
void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, ScriptingRef<RenderTexture> uav)
{
    ORVIX_ICALL_GUARD_BEGIN
    RenderTexture* texture = uav != nullptr ? ObjectCast<RenderTexture>(ScriptingObjectToObject(uav)) : nullptr;
    // The color surface is what gets bound. A null surface is passed on rather than skipped, so
    // that it replaces what the index held before.
    if (IsGfxDevicePresent())
        GetGfxDevice().SetRandomWriteTargetTexture(index, texture != nullptr ? texture->GetColorSurface() : nullptr);
    ORVIX_ICALL_GUARD_END
}

// Stricter than the texture variant: a missing buffer raises an exception here and does not unbind
// the index.
void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, ScriptingRef<ManagedClass::ComputeBuffer> uav)
{
    ORVIX_ICALL_GUARD_BEGIN
    const ComputeBuffer* buffer = uav != nullptr ? static_cast<const ComputeBuffer*>(GetNativeHandleRecord(uav)) : nullptr;
    // Comes before the device test, so a script gets the same exception whether or not a device is
    // present.
    if (buffer == nullptr)
    {
        // The raise is followed by an explicit return, which keeps the null buffer from reaching
        // GetHandle below.
        RaiseNullException("GetRef");
        return;
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer->GetHandle());
    ORVIX_ICALL_GUARD_END
}

// Null and destroyed lights keep their place in the list and are skipped.
void Graphics_CUSTOM_SetupVertexLights(ScriptingArrayPtr lights)
{
    // A null array counts as zero lights, and SetupVertexLights is still called with that count.
    ORVIX_ICALL_GUARD_BEGIN
    const size_t count = lights != nullptr ? GetScriptingArrayLength(lights) : 0;
    // Sized to the managed array, so index i means the same light in both lists.
    std::vector<Light*> natives(count, nullptr);
    // An array of light, destroyed light, light becomes pointer, null, pointer with a count of 3;
    // the list is not compacted.
    for (size_t i = 0; i < count; ++i)
        natives[i] = ObjectCast<Light>(ScriptingObjectToObject(ScriptingArrayGetObject(lights, i)));
    // The vector is freed when this function returns, so the pointer is good for the length of
    // this call only.
    if (IsGfxDevicePresent())
        SetupVertexLights(natives.data(), static_cast<int>(count));
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineGraphicsDraw()
{
    // Each string has to match the managed class and method name exactly, and the function behind
    // it has to match the managed signature.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Graphics::Internal_DrawMeshTR", &Graphics_CUSTOM_Internal_DrawMeshTR),
        BindInternalCall("OrvixEngine.Graphics::Internal_DrawMeshMatrix", &Graphics_CUSTOM_Internal_DrawMeshMatrix),
        BindInternalCall("OrvixEngine.Graphics::DrawProcedural", &Graphics_CUSTOM_DrawProcedural),
        BindInternalCall("OrvixEngine.Graphics::DrawProceduralIndirect", &Graphics_CUSTOM_DrawProceduralIndirect),
        BindInternalCall("OrvixEngine.Graphics::ClearRandomWriteTargets", &Graphics_CUSTOM_ClearRandomWriteTargets),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetRandomWriteTargetRT",
                         &Graphics_CUSTOM_Internal_SetRandomWriteTargetRT),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
                         &Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer),
        BindInternalCall("OrvixEngine.Graphics::SetupVertexLights", &Graphics_CUSTOM_SetupVertexLights),
    };
    // The count is taken from the array itself, so a new entry needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
