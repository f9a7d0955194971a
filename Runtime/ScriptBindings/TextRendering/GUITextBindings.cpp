// Internal calls of OrvixEngine.GUIText: setters only store; the element
// regenerates through the text-mesh cache at its next draw.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"

using TextRenderingPrivate::GUIText;

namespace
{
int InstanceIDOf(ScriptingObjectPtr value)
{
    return value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0;
}

TextRenderingPrivate::Font* FontOrDefault(const GUIText& text)
{
    TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(
        DereferenceInstanceID(text.GetFontInstanceID(), kDereferenceMainThread));
    return font != nullptr ? font : TextRenderingPrivate::GetDefaultFont();
}
}

ScriptingStringPtr GUIText_Get_Custom_PropText(ScriptingRef<GUIText> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    GUIText* native = self.NativeOrRaise();
    return native != nullptr ? ScriptingStringFromEngineString(native->GetText()) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GUIText_Set_Custom_PropText(ScriptingRef<GUIText> self, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (GUIText* native = self.NativeOrRaise())
        native->SetText(ScriptingStringToUtf8(value));
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::Material> GUIText_Get_Custom_PropMaterial(ScriptingRef<GUIText> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    GUIText* native = self.NativeOrRaise();
    return native != nullptr ? ObjectToScriptingObject(native->GetInstantiatedMaterial()) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropMaterial, ScriptingRef<Orvix::Material>, native->SetMaterial(InstanceIDOf(value)))
ORVIX_BINDING_GET_REF(GUIText, GUIText_CUSTOM_Internal_GetPixelOffset, Vector2f, native->GetPixelOffset())

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(ScriptingRef<TextRenderingPrivate::GUIText> self, const Vector2f* p)
{
    if (GUIText* native = NativeOrRaise<GUIText>(self))
        native->SetPixelOffset(*p);
}

ScriptingRef<TextRenderingPrivate::Font> GUIText_Get_Custom_PropFont(ScriptingRef<GUIText> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    GUIText* native = self.NativeOrRaise();
    return native != nullptr ? ObjectToScriptingObject(FontOrDefault(*native)) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropFont, ScriptingRef<TextRenderingPrivate::Font>, native->SetFont(InstanceIDOf(value)))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropAlignment, ScriptingEnum<ManagedEnum::TextAlignment>, native->GetAlignment())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropAlignment, ScriptingEnum<ManagedEnum::TextAlignment>, native->SetAlignment(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropAnchor, ScriptingEnum<ManagedEnum::TextAnchor>, native->GetAnchor())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropAnchor, ScriptingEnum<ManagedEnum::TextAnchor>, native->SetAnchor(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropLineSpacing, float, native->GetLineSpacing())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropLineSpacing, float, native->SetLineSpacing(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropTabSize, float, native->GetTabSize())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropTabSize, float, native->SetTabSize(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropFontSize, int, native->GetFontSize())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropFontSize, int, native->SetFontSize(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropFontStyle, ScriptingEnum<ManagedEnum::FontStyle>, native->GetFontStyle())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropFontStyle, ScriptingEnum<ManagedEnum::FontStyle>, native->SetFontStyle(value))
ORVIX_BINDING_GET(GUIText, GUIText_Get_Custom_PropRichText, bool, native->GetRichText())
ORVIX_BINDING_SET(GUIText, GUIText_Set_Custom_PropRichText, bool, native->SetRichText(value))
ORVIX_BINDING_GET_REF(GUIText, GUIText_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor().ToColor())
ORVIX_BINDING_SET_REF(GUIText, GUIText_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(ColorRGBA32::FromColor(*value)))

void RegisterInternalCalls_OrvixEngineGUIText()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "text", GUIText_Get_Custom_PropText, GUIText_Set_Custom_PropText),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "material", GUIText_Get_Custom_PropMaterial,
                            GUIText_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.GUIText::Internal_GetPixelOffset", &GUIText_CUSTOM_Internal_GetPixelOffset),
        BindInternalCall("OrvixEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset",
                         &GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "font", GUIText_Get_Custom_PropFont, GUIText_Set_Custom_PropFont),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "alignment", GUIText_Get_Custom_PropAlignment,
                            GUIText_Set_Custom_PropAlignment),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "anchor", GUIText_Get_Custom_PropAnchor, GUIText_Set_Custom_PropAnchor),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "lineSpacing", GUIText_Get_Custom_PropLineSpacing,
                            GUIText_Set_Custom_PropLineSpacing),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "tabSize", GUIText_Get_Custom_PropTabSize, GUIText_Set_Custom_PropTabSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "fontSize", GUIText_Get_Custom_PropFontSize,
                            GUIText_Set_Custom_PropFontSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "fontStyle", GUIText_Get_Custom_PropFontStyle,
                            GUIText_Set_Custom_PropFontStyle),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIText", "richText", GUIText_Get_Custom_PropRichText,
                            GUIText_Set_Custom_PropRichText),
        BindInternalCall("OrvixEngine.GUIText::INTERNAL_get_color", &GUIText_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.GUIText::INTERNAL_set_color", &GUIText_CUSTOM_INTERNAL_set_color),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
