// Internal calls of OrvixEngine.GUIElement, GUITexture and GUILayer. A
// missing camera means the whole window.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/TextRendering/GUITexture.h"
#include "Runtime/Textures/Texture/Texture.h"

using TextRenderingPrivate::GUIElement;
using TextRenderingPrivate::GUILayer;
using TextRenderingPrivate::GUITexture;

namespace
{
Rectf PixelRectOf(ScriptingObjectPtr camera)
{
    Camera* native = camera != nullptr ? ObjectCast<Camera>(ScriptingObjectToObject(camera)) : nullptr;
    if (native != nullptr)
        return native->GetPixelRect();
    CameraManager* manager = GetCameraManagerPtr();
    return manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
}

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptingRef<TextRenderingPrivate::GUIElement> self, const Vector3f* screenPosition,
                                             ScriptingRef<Camera> camera)
{
    GUIElement* native = NativeOrRaise<GUIElement>(self);
    return native != nullptr && native->HitTest(Vector2f(screenPosition->x, screenPosition->y), PixelRectOf(camera));
}

Rectf GUIElement_CUSTOM_GetScreenRect(ScriptingRef<GUIElement> self, ScriptingRef<Camera> camera)
{
    GUIElement* native = self.NativeOrRaise();
    return native != nullptr ? native->GetScreenRect(PixelRectOf(camera)) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

ORVIX_BINDING_GET_REF(GUITexture, GUITexture_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor())
ORVIX_BINDING_SET_REF(GUITexture, GUITexture_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(*value))
ORVIX_BINDING_GET(GUITexture, GUITexture_Get_Custom_PropTexture, ScriptingRef<Texture>,
                  ObjectToScriptingObject(native->GetTexture()))
ORVIX_BINDING_SET(GUITexture, GUITexture_Set_Custom_PropTexture, ScriptingRef<Texture>,
                  native->SetTexture(value != nullptr ? ObjectCast<Texture>(ScriptingObjectToObject(value)) : nullptr))
ORVIX_BINDING_GET_REF(GUITexture, GUITexture_CUSTOM_INTERNAL_get_pixelInset, Rectf, native->GetPixelInset())
ORVIX_BINDING_SET_REF(GUITexture, GUITexture_CUSTOM_INTERNAL_set_pixelInset, Rectf, native->SetPixelInset(*value))

// A new RectOffset owning a copy of the border: changing it changes the
// element only once it is assigned back.
ScriptingRef<ManagedClass::RectOffset> GUITexture_Get_Custom_PropBorder(ScriptingRef<GUITexture> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    GUITexture* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    ScriptingObjectPtr offset = ScriptingObjectNew(GetMonoManager().GetCommonClasses().rectOffset);
    if (offset == nullptr)
        return nullptr;
    RectOffset* record = new RectOffset();
    record->left = native->GetLeftBorder();
    record->right = native->GetRightBorder();
    record->top = native->GetTopBorder();
    record->bottom = native->GetBottomBorder();
    SetOwnedNativeHandleRecord(offset, record);
    return offset;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GUITexture_Set_Custom_PropBorder(ScriptingRef<GUITexture> self, ScriptingRef<ManagedClass::RectOffset> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    const RectOffset* border = value != nullptr ? static_cast<const RectOffset*>(GetNativeHandleRecord(value)) : nullptr;
    if (border == nullptr)
    {
        RaiseNullException("GetRef");
        return;
    }
    if (GUITexture* native = self.NativeOrRaise())
        native->SetBorders(border->left, border->right, border->top, border->bottom);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<TextRenderingPrivate::GUIElement> GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingRef<TextRenderingPrivate::GUILayer> self, const Vector3f* screenPosition)
{
    GUILayer* native = NativeOrRaise<GUILayer>(self);
    GUIElement* hit = native != nullptr ? native->HitTest(Vector2f(screenPosition->x, screenPosition->y)) : nullptr;
    return hit != nullptr ? ObjectToScriptingObject(hit) : nullptr;
}

void RegisterInternalCalls_OrvixEngineGUIElement()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GUIElement::INTERNAL_CALL_HitTest", &GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
        BindInternalCall("OrvixEngine.GUIElement::GetScreenRect", &GUIElement_CUSTOM_GetScreenRect),
        BindInternalCall("OrvixEngine.GUITexture::INTERNAL_get_color", &GUITexture_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.GUITexture::INTERNAL_set_color", &GUITexture_CUSTOM_INTERNAL_set_color),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUITexture", "texture", GUITexture_Get_Custom_PropTexture,
                            GUITexture_Set_Custom_PropTexture),
        BindInternalCall("OrvixEngine.GUITexture::INTERNAL_get_pixelInset", &GUITexture_CUSTOM_INTERNAL_get_pixelInset),
        BindInternalCall("OrvixEngine.GUITexture::INTERNAL_set_pixelInset", &GUITexture_CUSTOM_INTERNAL_set_pixelInset),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUITexture", "border", GUITexture_Get_Custom_PropBorder,
                            GUITexture_Set_Custom_PropBorder),
        BindInternalCall("OrvixEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
