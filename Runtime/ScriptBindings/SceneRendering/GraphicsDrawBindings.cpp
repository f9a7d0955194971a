// Internal calls of OrvixEngine.Graphics that queue meshes for this frame's
// cameras and draw procedural geometry with the pass set last.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/NativeHandleObjects.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/SceneRendering/IntermediateRenderer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Transform.h"

// OrvixEngine.Internal_DrawMeshTRArguments, field for field.
struct Internal_DrawMeshTRArguments
{
    int layer;
    int submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int castShadows;
    int receiveShadows;
    int probeAnchorInstanceID; // 0: none
};
static_assert(sizeof(Internal_DrawMeshTRArguments) == 48, "the managed record is 48 bytes");

// OrvixEngine.Internal_DrawMeshMatrixArguments, field for field.
struct Internal_DrawMeshMatrixArguments
{
    int layer;
    int submeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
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
    const int materialID = material != nullptr ? ScriptingObjectToInstanceID(material) : 0;
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(matrix, nativeMesh, PPtr<Orvix::Material>(materialID), layer, castShadows,
                                    receiveShadows != 0, submeshIndex, nativeCamera);
    if (renderer == nullptr)
        return nullptr;
    const MaterialPropertyBlock* block =
        properties != nullptr ? static_cast<const MaterialPropertyBlock*>(GetNativeHandleRecord(properties)) : nullptr;
    if (block != nullptr)
        renderer->SetPropertyBlock(*block);
    return renderer;
}
}

void Graphics_CUSTOM_Internal_DrawMeshTR(Internal_DrawMeshTRArguments* args, ScriptingObjectPtr properties,
                                         ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    Matrix4x4f matrix;
    matrix.SetTR(args->position, args->rotation);
    MeshIntermediateRenderer* renderer = QueueScriptMesh(matrix, args->layer, args->submeshIndex, args->castShadows,
                                                         args->receiveShadows, properties, material, mesh, camera);
    if (renderer != nullptr && args->probeAnchorInstanceID != 0)
        renderer->SetProbeAnchor(PPtr<Transform>(args->probeAnchorInstanceID));
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(Internal_DrawMeshMatrixArguments* args, ScriptingObjectPtr properties,
                                             ScriptingObjectPtr material, ScriptingObjectPtr mesh,
                                             ScriptingObjectPtr camera)
{
    QueueScriptMesh(args->matrix, args->layer, args->submeshIndex, args->castShadows, args->receiveShadows, properties,
                    material, mesh, camera);
}

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // The device indexes its tables by topology: a value scripts invented
    // must not reach it.
    if (topology < 0 || topology >= kPrimitiveTypeCount)
    {
        ErrorString("Graphics.DrawProcedural: invalid topology");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
}

void RegisterInternalCalls_OrvixEngineGraphicsDraw()
{
#define GR "OrvixEngine.Graphics"
    static const InternalCallEntry kEntries[] = {
        BindInternalCall(GR "::Internal_DrawMeshTR", &Graphics_CUSTOM_Internal_DrawMeshTR),
        BindInternalCall(GR "::Internal_DrawMeshMatrix", &Graphics_CUSTOM_Internal_DrawMeshMatrix),
        BindInternalCall(GR "::DrawProcedural", &Graphics_CUSTOM_DrawProcedural),
    };
#undef GR
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
