// Internal calls of OrvixEngine.Graphics: immediate mesh drawing with the
// pass a material's SetPass set last. Without a pass the call reports and
// draws nothing, whatever the mesh; with one a null mesh raises.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingRef<Mesh> mesh, Vector3f* position,
                                                        Quaternionf* rotation, int materialIndex)
{
    const VertexInputBindings* pass = GetPassForScriptDraw();
    if (pass == nullptr)
        return;
    if (Object* native = ScriptingObjectToObjectOrRaise(mesh))
        DrawMeshNowPositionRotation(*pass, *native, *position, *rotation, materialIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingRef<Mesh> mesh, Matrix4x4f* matrix, int materialIndex)
{
    const VertexInputBindings* pass = GetPassForScriptDraw();
    if (pass == nullptr)
        return;
    if (Object* native = ScriptingObjectToObjectOrRaise(mesh))
        DrawMeshNow(*pass, *native, *matrix, materialIndex, 1);
}

void RegisterInternalCalls_OrvixEngineGraphics()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
                         &Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1),
        BindInternalCall("OrvixEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
                         &Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
