// Internal calls of OrvixEngine.TextMesh: getters read the field, setters go
// through the component's compare-and-rebuild setters.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/TextRendering/TextMesh.h"

using TextRenderingPrivate::TextMesh;

ScriptingStringPtr TextMesh_Get_Custom_PropText(ScriptingRef<TextMesh> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    TextMesh* native = self.NativeOrRaise();
    return native != nullptr ? ScriptingStringFromEngineString(native->GetText()) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void TextMesh_Set_Custom_PropText(ScriptingRef<TextMesh> self, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (TextMesh* native = self.NativeOrRaise())
        native->SetText(ScriptingStringToUtf8(value));
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<TextRenderingPrivate::Font> TextMesh_Get_Custom_PropFont(ScriptingRef<TextMesh> self)
{
    TextMesh* native = self.NativeOrRaise();
    return native != nullptr ? ObjectToScriptingObject(native->GetTextMeshFont()) : nullptr;
}

void TextMesh_Set_Custom_PropFont(ScriptingRef<TextMesh> self, ScriptingRef<TextRenderingPrivate::Font> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (TextMesh* native = self.NativeOrRaise())
        native->SetFont(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0);
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropFontSize, int, native->GetFontSize())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropFontSize, int, native->SetFontSize(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropFontStyle, ScriptingEnum<ManagedEnum::FontStyle>, native->GetFontStyle())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropFontStyle, ScriptingEnum<ManagedEnum::FontStyle>, native->SetFontStyle(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropOffsetZ, float, native->GetOffsetZ())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropOffsetZ, float, native->SetOffsetZ(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropAlignment, ScriptingEnum<ManagedEnum::TextAlignment>, native->GetAlignment())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropAlignment, ScriptingEnum<ManagedEnum::TextAlignment>, native->SetAlignment(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropAnchor, ScriptingEnum<ManagedEnum::TextAnchor>, native->GetAnchor())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropAnchor, ScriptingEnum<ManagedEnum::TextAnchor>, native->SetAnchor(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropCharacterSize, float, native->GetCharacterSize())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropCharacterSize, float, native->SetCharacterSize(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropLineSpacing, float, native->GetLineSpacing())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropLineSpacing, float, native->SetLineSpacing(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropTabSize, float, native->GetTabSize())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropTabSize, float, native->SetTabSize(value))
ORVIX_BINDING_GET(TextMesh, TextMesh_Get_Custom_PropRichText, bool, native->GetRichText())
ORVIX_BINDING_SET(TextMesh, TextMesh_Set_Custom_PropRichText, bool, native->SetRichText(value))
ORVIX_BINDING_GET_REF(TextMesh, TextMesh_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor().ToColor())
ORVIX_BINDING_SET_REF(TextMesh, TextMesh_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(ColorRGBA32::FromColor(*value)))

void RegisterInternalCalls_OrvixEngineTextMesh()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "text", TextMesh_Get_Custom_PropText, TextMesh_Set_Custom_PropText),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "font", TextMesh_Get_Custom_PropFont, TextMesh_Set_Custom_PropFont),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "fontSize", TextMesh_Get_Custom_PropFontSize,
                            TextMesh_Set_Custom_PropFontSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "fontStyle", TextMesh_Get_Custom_PropFontStyle,
                            TextMesh_Set_Custom_PropFontStyle),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "offsetZ", TextMesh_Get_Custom_PropOffsetZ, TextMesh_Set_Custom_PropOffsetZ),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "alignment", TextMesh_Get_Custom_PropAlignment,
                            TextMesh_Set_Custom_PropAlignment),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "anchor", TextMesh_Get_Custom_PropAnchor, TextMesh_Set_Custom_PropAnchor),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "characterSize", TextMesh_Get_Custom_PropCharacterSize,
                            TextMesh_Set_Custom_PropCharacterSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "lineSpacing", TextMesh_Get_Custom_PropLineSpacing,
                            TextMesh_Set_Custom_PropLineSpacing),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "tabSize", TextMesh_Get_Custom_PropTabSize, TextMesh_Set_Custom_PropTabSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.TextMesh", "richText", TextMesh_Get_Custom_PropRichText,
                            TextMesh_Set_Custom_PropRichText),
        BindInternalCall("OrvixEngine.TextMesh::INTERNAL_get_color", &TextMesh_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.TextMesh::INTERNAL_set_color", &TextMesh_CUSTOM_INTERNAL_set_color),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
