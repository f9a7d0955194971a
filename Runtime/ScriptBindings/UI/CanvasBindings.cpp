// Internal calls of OrvixEngine.Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility. The first three raise the managed null-reference
// exception for a missing receiver; the utility's calls take no receiver and
// hand missing arguments on as null.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// Script sizes are checked before anything is copied: negative or past the
// backing array is refused, and the renderer refuses more than it can batch.
void SetRendererVertices(CanvasRenderer& renderer, ScriptingArrayPtr array, int size)
{
    if (size < 0)
    {
        RaiseArgumentException("The vertex count cannot be negative");
        return;
    }
    const size_t length = array != nullptr ? GetScriptingArrayLength(array) : 0;
    const size_t count = std::min(static_cast<size_t>(size), length);
    const UIVertex* vertices =
        count != 0 ? static_cast<const UIVertex*>(GetScriptingArrayElementPtr(array, 0, sizeof(UIVertex))) : nullptr;
    if (!renderer.SetVertices(vertices, static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF))))
        RaiseArgumentException("A canvas renderer takes at most 65535 vertices");
}
}

// --- Canvas -------------------------------------------------------------------------------

ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropRenderMode, ScriptingEnum<ManagedEnum::RenderMode>, native->GetEffectiveRenderMode())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropRenderMode, ScriptingEnum<ManagedEnum::RenderMode>, native->SetRenderMode(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropIsRootCanvas, bool, native->IsRootCanvas())

ScriptingRef<Camera> Canvas_Get_Custom_PropWorldCamera(ScriptingRef<Canvas> self)
{
    Canvas* native = self.NativeOrRaise();
    return native != nullptr ? ObjectToScriptingObject(native->GetCamera()) : nullptr;
}

void Canvas_Set_Custom_PropWorldCamera(ScriptingRef<Canvas> self, ScriptingRef<Camera> value)
{
    if (Canvas* native = self.NativeOrRaise())
        native->SetCamera(value.Native());
}

ORVIX_BINDING_GET_REF(Canvas, Canvas_CUSTOM_INTERNAL_get_pixelRect, Rectf, native->GetPixelRect())
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropScaleFactor, float, native->GetScaleFactor())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropScaleFactor, float, native->SetScaleFactor(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropReferencePixelsPerUnit, float, native->GetReferencePixelsPerUnit())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropReferencePixelsPerUnit, float, native->SetReferencePixelsPerUnit(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropOverridePixelPerfect, bool, native->GetOverridePixelPerfect())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropOverridePixelPerfect, bool, native->SetOverridePixelPerfect(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropPixelPerfect, bool, native->GetPixelPerfect())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropPixelPerfect, bool, native->SetPixelPerfect(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropPlaneDistance, float, native->GetPlaneDistance())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropPlaneDistance, float, native->SetPlaneDistance(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropRenderOrder, int, native->GetRenderOrder())
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropOverrideSorting, bool, native->GetOverrideSorting())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropOverrideSorting, bool, native->SetOverrideSorting(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropSortingOrder, int, native->GetSortingOrder())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropSortingOrder, int, native->SetSortingOrder(value))
ORVIX_BINDING_GET(Canvas, Canvas_Get_Custom_PropSortingLayerID, int, native->GetSortingLayerID())
ORVIX_BINDING_SET(Canvas, Canvas_Set_Custom_PropSortingLayerID, int, native->SetSortingLayerID(value))

ScriptingStringPtr Canvas_Get_Custom_PropSortingLayerName(ScriptingRef<Canvas> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    Canvas* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    TagManager* tags = GetTagManager();
    return ScriptingStringFromEngineString(
        tags != nullptr ? tags->GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(native->GetSortingLayerID())) : EngineString());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Canvas_Set_Custom_PropSortingLayerName(ScriptingRef<Canvas> self, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Canvas* native = self.NativeOrRaise())
    {
        TagManager* tags = GetTagManager();
        const EngineString name = ScriptingStringToUtf8(value);
        native->SetSortingLayerID(tags != nullptr ? static_cast<int>(tags->GetSortingLayerUniqueIDFromName(name.c_str())) : 0);
    }
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::Material> Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    return ObjectToScriptingObject(Canvas::GetDefaultCanvasMaterial());
}

ScriptingRef<Orvix::Material> Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    return ObjectToScriptingObject(Canvas::GetDefaultCanvasTextMaterial());
}

// --- CanvasGroup -------------------------------------------------------------------------

ORVIX_BINDING_GET(CanvasGroup, CanvasGroup_Get_Custom_PropAlpha, float, native->GetAlpha())
ORVIX_BINDING_SET(CanvasGroup, CanvasGroup_Set_Custom_PropAlpha, float, native->SetAlpha(value))
ORVIX_BINDING_GET(CanvasGroup, CanvasGroup_Get_Custom_PropInteractable, bool, native->GetInteractable())
ORVIX_BINDING_SET(CanvasGroup, CanvasGroup_Set_Custom_PropInteractable, bool, native->SetInteractable(value != 0))
ORVIX_BINDING_GET(CanvasGroup, CanvasGroup_Get_Custom_PropBlocksRaycasts, bool, native->GetBlocksRaycasts())
ORVIX_BINDING_SET(CanvasGroup, CanvasGroup_Set_Custom_PropBlocksRaycasts, bool, native->SetBlocksRaycasts(value != 0))
ORVIX_BINDING_GET(CanvasGroup, CanvasGroup_Get_Custom_PropIgnoreParentGroups, bool, native->GetIgnoreParentGroups())
ORVIX_BINDING_SET(CanvasGroup, CanvasGroup_Set_Custom_PropIgnoreParentGroups, bool, native->SetIgnoreParentGroups(value != 0))

// --- CanvasRenderer ----------------------------------------------------------------------

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(ScriptingRef<UI::CanvasRenderer> self, const ColorRGBAf* color)
{
    if (CanvasRenderer* native = NativeOrRaise<CanvasRenderer>(self))
        native->SetColor(*color);
}

ColorRGBAf CanvasRenderer_CUSTOM_GetColor(ScriptingRef<CanvasRenderer> self)
{
    CanvasRenderer* native = self.NativeOrRaise();
    return native != nullptr ? native->GetColor() : ColorRGBAf();
}

ORVIX_BINDING_GET(CanvasRenderer, CanvasRenderer_CUSTOM_GetAlpha, float, native->GetAlpha())
ORVIX_BINDING_SET(CanvasRenderer, CanvasRenderer_CUSTOM_SetAlpha, float, native->SetAlpha(value))
ORVIX_BINDING_GET(CanvasRenderer, CanvasRenderer_Get_Custom_PropIsMask, bool, native->GetIsMask())
ORVIX_BINDING_SET(CanvasRenderer, CanvasRenderer_Set_Custom_PropIsMask, bool, native->SetIsMask(value != 0))

void CanvasRenderer_CUSTOM_SetMaterial(ScriptingRef<CanvasRenderer> self, ScriptingRef<Orvix::Material> material, ScriptingRef<Texture> texture)
{
    if (CanvasRenderer* native = self.NativeOrRaise())
        native->SetMaterial(ScriptingObjectToObject(material), ScriptingObjectToObject(texture));
}

ScriptingRef<Orvix::Material> CanvasRenderer_CUSTOM_GetMaterial(ScriptingRef<CanvasRenderer> self)
{
    CanvasRenderer* native = self.NativeOrRaise();
    return native != nullptr ? ObjectToScriptingObject(native->GetMaterial()) : nullptr;
}

void CanvasRenderer_CUSTOM_SetVerticesInternal(ScriptingRef<CanvasRenderer> self, ScriptingObjectPtr list)
{
    ORVIX_ICALL_GUARD_BEGIN
    CanvasRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    if (list == nullptr)
    {
        native->SetVertices(nullptr, 0);
        return;
    }
    const ManagedListSlots slots = GetManagedListSlots(list);
    if (slots.items == nullptr || slots.size == nullptr)
    {
        RaiseArgumentException("The vertices are not a list of UIVertex");
        return;
    }
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, slots.items, sizeof(items));
    int32_t size = 0;
    memcpy(&size, slots.size, sizeof(size));
    SetRendererVertices(*native, items, size);
    ORVIX_ICALL_GUARD_END
}

void CanvasRenderer_CUSTOM_SetVerticesInternalArray(ScriptingRef<CanvasRenderer> self, ScriptingArrayPtr vertices, int size)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (CanvasRenderer* native = self.NativeOrRaise())
        SetRendererVertices(*native, vertices, size);
    ORVIX_ICALL_GUARD_END
}

void CanvasRenderer_CUSTOM_Clear(ScriptingRef<CanvasRenderer> self)
{
    if (CanvasRenderer* native = self.NativeOrRaise())
        native->Clear();
}

ORVIX_BINDING_GET(CanvasRenderer, CanvasRenderer_Get_Custom_PropRelativeDepth, int, native->GetRelativeDepth())
ORVIX_BINDING_GET(CanvasRenderer, CanvasRenderer_Get_Custom_PropAbsoluteDepth, int, native->GetAbsoluteDepth())

// --- RectTransformUtility ----------------------------------------------------------------

bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingRef<UI::RectTransform> rect,
                                                                            const Vector2f* screenPoint,
                                                                            ScriptingRef<Camera> camera)
{
    return UI::RectangleContainsScreenPoint(rect.Native(), *screenPoint, camera.Native());
}

void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingRef<Transform> elementTransform,
                                                                ScriptingRef<UI::Canvas> canvas, Vector2f* output)
{
    *output = UI::PixelAdjustPoint(*point, elementTransform.Native(), canvas.Native());
}

Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(ScriptingRef<UI::RectTransform> rectTransform, ScriptingRef<UI::Canvas> canvas)
{
    return UI::PixelAdjustRect(rectTransform.Native(), canvas.Native());
}

// The canvases' will-render event, through the canvas class's static
// SendWillRenderCanvases; nothing while no scripting domain runs. The
// module's start installs it in the canvas manager's hook.
void TellScriptsCanvasesWillRender()
{
    const ScriptingMethod* method = GetCommonMethodWhileScriptsRun(&CommonScriptingClasses::canvas_SendWillRenderCanvases);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(*method);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        GetScriptingRuntime().LogException(exception, 0);
}

void RegisterInternalCalls_OrvixEngineCanvas()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "renderMode", Canvas_Get_Custom_PropRenderMode,
                            Canvas_Set_Custom_PropRenderMode),
        BindInternalCall("OrvixEngine.Canvas::get_isRootCanvas", &Canvas_Get_Custom_PropIsRootCanvas),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "worldCamera", Canvas_Get_Custom_PropWorldCamera,
                            Canvas_Set_Custom_PropWorldCamera),
        BindInternalCall("OrvixEngine.Canvas::INTERNAL_get_pixelRect", &Canvas_CUSTOM_INTERNAL_get_pixelRect),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "scaleFactor", Canvas_Get_Custom_PropScaleFactor,
                            Canvas_Set_Custom_PropScaleFactor),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "referencePixelsPerUnit",
                            Canvas_Get_Custom_PropReferencePixelsPerUnit,
                            Canvas_Set_Custom_PropReferencePixelsPerUnit),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "overridePixelPerfect", Canvas_Get_Custom_PropOverridePixelPerfect,
                            Canvas_Set_Custom_PropOverridePixelPerfect),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "pixelPerfect", Canvas_Get_Custom_PropPixelPerfect,
                            Canvas_Set_Custom_PropPixelPerfect),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "planeDistance", Canvas_Get_Custom_PropPlaneDistance,
                            Canvas_Set_Custom_PropPlaneDistance),
        BindInternalCall("OrvixEngine.Canvas::get_renderOrder", &Canvas_Get_Custom_PropRenderOrder),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "overrideSorting", Canvas_Get_Custom_PropOverrideSorting,
                            Canvas_Set_Custom_PropOverrideSorting),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "sortingOrder", Canvas_Get_Custom_PropSortingOrder,
                            Canvas_Set_Custom_PropSortingOrder),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "sortingLayerID", Canvas_Get_Custom_PropSortingLayerID,
                            Canvas_Set_Custom_PropSortingLayerID),
        ORVIX_BIND_PROPERTY("OrvixEngine.Canvas", "sortingLayerName", Canvas_Get_Custom_PropSortingLayerName,
                            Canvas_Set_Custom_PropSortingLayerName),
        BindInternalCall("OrvixEngine.Canvas::GetDefaultCanvasMaterial", &Canvas_CUSTOM_GetDefaultCanvasMaterial),
        BindInternalCall("OrvixEngine.Canvas::GetDefaultCanvasTextMaterial",
                         &Canvas_CUSTOM_GetDefaultCanvasTextMaterial),

        ORVIX_BIND_PROPERTY("OrvixEngine.CanvasGroup", "alpha", CanvasGroup_Get_Custom_PropAlpha,
                            CanvasGroup_Set_Custom_PropAlpha),
        ORVIX_BIND_PROPERTY("OrvixEngine.CanvasGroup", "interactable", CanvasGroup_Get_Custom_PropInteractable,
                            CanvasGroup_Set_Custom_PropInteractable),
        ORVIX_BIND_PROPERTY("OrvixEngine.CanvasGroup", "blocksRaycasts", CanvasGroup_Get_Custom_PropBlocksRaycasts,
                            CanvasGroup_Set_Custom_PropBlocksRaycasts),
        ORVIX_BIND_PROPERTY("OrvixEngine.CanvasGroup", "ignoreParentGroups",
                            CanvasGroup_Get_Custom_PropIgnoreParentGroups,
                            CanvasGroup_Set_Custom_PropIgnoreParentGroups),

        BindInternalCall("OrvixEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
                         &CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor),
        BindInternalCall("OrvixEngine.CanvasRenderer::GetColor", &CanvasRenderer_CUSTOM_GetColor),
        BindInternalCall("OrvixEngine.CanvasRenderer::GetAlpha", &CanvasRenderer_CUSTOM_GetAlpha),
        BindInternalCall("OrvixEngine.CanvasRenderer::SetAlpha", &CanvasRenderer_CUSTOM_SetAlpha),
        ORVIX_BIND_PROPERTY("OrvixEngine.CanvasRenderer", "isMask", CanvasRenderer_Get_Custom_PropIsMask,
                            CanvasRenderer_Set_Custom_PropIsMask),
        BindInternalCall("OrvixEngine.CanvasRenderer::SetMaterial", &CanvasRenderer_CUSTOM_SetMaterial),
        BindInternalCall("OrvixEngine.CanvasRenderer::GetMaterial", &CanvasRenderer_CUSTOM_GetMaterial),
        BindInternalCall("OrvixEngine.CanvasRenderer::SetVerticesInternal", &CanvasRenderer_CUSTOM_SetVerticesInternal),
        BindInternalCall("OrvixEngine.CanvasRenderer::SetVerticesInternalArray",
                         &CanvasRenderer_CUSTOM_SetVerticesInternalArray),
        BindInternalCall("OrvixEngine.CanvasRenderer::Clear", &CanvasRenderer_CUSTOM_Clear),
        BindInternalCall("OrvixEngine.CanvasRenderer::get_relativeDepth", &CanvasRenderer_Get_Custom_PropRelativeDepth),
        BindInternalCall("OrvixEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_Get_Custom_PropAbsoluteDepth),

        BindInternalCall("OrvixEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                         &RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint),
        BindInternalCall("OrvixEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
                         &RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint),
        BindInternalCall("OrvixEngine.RectTransformUtility::PixelAdjustRect",
                         &RectTransformUtility_CUSTOM_PixelAdjustRect),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
