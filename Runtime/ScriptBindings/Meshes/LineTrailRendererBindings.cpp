// Internal calls of OrvixEngine.TrailRenderer and OrvixEngine.LineRenderer.
// The LineRenderer calls that pass value types by reference are static and
// take the renderer first; a missing one raises the null-reference exception.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Meshes/Renderers/LineRenderer.h"
#include "Runtime/Meshes/Renderers/TrailRenderer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// Each line defines a whole function: the macro resolves the renderer and the last argument is the
// expression to run on `native`. The property name a script sees is set in the table at the end,
// not here, so the two have to be kept in step.
ORVIX_BINDING_GET(TrailRenderer, TrailRenderer_Get_Time, float, native->GetTime())
ORVIX_BINDING_SET(TrailRenderer, TrailRenderer_Set_Time, float, native->SetTime(value))
ORVIX_BINDING_GET(TrailRenderer, TrailRenderer_Get_StartWidth, float, native->GetStartWidth())
ORVIX_BINDING_SET(TrailRenderer, TrailRenderer_Set_StartWidth, float, native->SetStartWidth(value))
ORVIX_BINDING_GET(TrailRenderer, TrailRenderer_Get_EndWidth, float, native->GetEndWidth())
ORVIX_BINDING_SET(TrailRenderer, TrailRenderer_Set_EndWidth, float, native->SetEndWidth(value))
ORVIX_BINDING_GET(TrailRenderer, TrailRenderer_Get_Autodestruct, bool, native->GetAutodestruct())
ORVIX_BINDING_SET(TrailRenderer, TrailRenderer_Set_Autodestruct, bool, native->SetAutodestruct(value))

ORVIX_BINDING_GET(LineRenderer, LineRenderer_Get_UseWorldSpace, bool, native->GetUseWorldSpace())
ORVIX_BINDING_SET(LineRenderer, LineRenderer_Set_UseWorldSpace, bool, native->SetUseWorldSpace(value))

void LineRenderer_SetWidth(ScriptingRef<LineRenderer> self, float start, float end)
{
    // The lookup raises and returns null for a missing renderer, in which case the setter is
    // skipped. The three calls below follow the same pattern.
    if (LineRenderer* native = NativeOrRaise<LineRenderer>(self))
        native->SetWidth(start, end);
}

void LineRenderer_SetColors(ScriptingRef<LineRenderer> self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    // The colours arrive as four floats each and are converted to the four-byte ColorRGBA32 before
    // the renderer gets them, so it receives them at reduced precision. Both ends are set in a
    // single call.
    if (LineRenderer* native = NativeOrRaise<LineRenderer>(self))
        native->SetColors(ColorRGBA32::FromColor(*start), ColorRGBA32::FromColor(*end));
}

void LineRenderer_SetVertexCount(ScriptingRef<LineRenderer> self, int count)
{
    // The count goes to the renderer as the script gave it; no range test is made at this level.
    if (LineRenderer* native = NativeOrRaise<LineRenderer>(self))
        native->SetVertexCount(count);
}

void LineRenderer_SetPosition(ScriptingRef<LineRenderer> self, int index, const Vector3f* position)
{
    // The position is passed by pointer from the script and dereferenced only once the renderer is
    // known to exist. The index is passed on as given.
    if (LineRenderer* native = NativeOrRaise<LineRenderer>(self))
        native->SetPosition(index, *position);
}
}

void RegisterInternalCalls_OrvixEngineLineTrailRenderer()
{
    // The four LineRenderer methods are registered under names with the INTERNAL_CALL_ prefix,
    // which is part of the name the runtime looks for; the properties have no such prefix. In each
    // property line the getter comes before the setter, and both must belong to the same property.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.TrailRenderer", "time", TrailRenderer_Get_Time, TrailRenderer_Set_Time),
        ORVIX_BIND_PROPERTY("OrvixEngine.TrailRenderer", "startWidth", TrailRenderer_Get_StartWidth,
                            TrailRenderer_Set_StartWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.TrailRenderer", "endWidth", TrailRenderer_Get_EndWidth,
                            TrailRenderer_Set_EndWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.TrailRenderer", "autodestruct", TrailRenderer_Get_Autodestruct,
                            TrailRenderer_Set_Autodestruct),
        ORVIX_BIND_PROPERTY("OrvixEngine.LineRenderer", "useWorldSpace", LineRenderer_Get_UseWorldSpace,
                            LineRenderer_Set_UseWorldSpace),
        BindInternalCall("OrvixEngine.LineRenderer::INTERNAL_CALL_SetWidth", &LineRenderer_SetWidth),
        BindInternalCall("OrvixEngine.LineRenderer::INTERNAL_CALL_SetColors", &LineRenderer_SetColors),
        BindInternalCall("OrvixEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &LineRenderer_SetVertexCount),
        BindInternalCall("OrvixEngine.LineRenderer::INTERNAL_CALL_SetPosition", &LineRenderer_SetPosition),
    };
    // The count is computed from the array, so a new line in the table needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
