// Internal calls of OrvixEngine.Font.

#include <cstring>
#include <vector>

#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaces.h"

using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;

namespace
{
// The managed CharacterInfo, fields in declaration order.
struct ManagedCharacterInfo
{
    static constexpr const char* kManagedName = "OrvixEngine.CharacterInfo";
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    bool flipped;
    int32_t fontAscent;
};
static_assert(sizeof(ManagedCharacterInfo) == 56, "the managed CharacterInfo");

std::vector<uint16_t> StringUnits(ScriptingStringPtr text)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    const uint16_t* units = text != nullptr ? runtime.GetStringChars(text) : nullptr;
    return units != nullptr ? std::vector<uint16_t>(units, units + runtime.GetStringLength(text)) : std::vector<uint16_t>();
}

std::vector<EngineString> StringArrayToNames(ScriptingArrayPtr names)
{
    std::vector<EngineString> result;
    const size_t count = names != nullptr ? GetScriptingArrayLength(names) : 0;
    for (size_t i = 0; i < count; ++i)
        result.push_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(names, i))));
    return result;
}

ScriptingArrayPtr NamesToStringArray(const std::vector<EngineString>& names)
{
    return StringsToScriptingArray(names.data(), names.size());
}

Font* NewFont()
{
    Font* font = NewObjectWithLabel<Font>(kMemBaseObject);
    if (font == nullptr || Object::AssignNewInstanceID(font) == nullptr)
        return nullptr;
    font->Reset();
    return font;
}
}

ScriptingArrayOf<ScriptingStringPtr> Font_CUSTOM_GetOSInstalledFontNames()
{
    ORVIX_ICALL_GUARD_BEGIN
    return NamesToStringArray(TextRenderingPrivate::ListOSFontNames());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Font_CUSTOM_Internal_CreateFont(ScriptingRef<TextRenderingPrivate::Font> self, ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = NewFont();
    if (font == nullptr)
        return;
    font->OnCreatedOrLoaded(kAwakeInstantiated);
    font->SetName(ScriptingStringToUtf8(name).c_str());
    BindScriptingObject(self, font);
    ORVIX_ICALL_GUARD_END
}

void Font_CUSTOM_Internal_CreateDynamicFont(ScriptingRef<TextRenderingPrivate::Font> self, ScriptingArrayOf<ScriptingStringPtr> names, int size)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Font* font = Font::CreateDynamicFont(StringArrayToNames(names), size))
        BindScriptingObject(self, font);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::Material> Font_Get_Custom_PropMaterial(ScriptingRef<Font> self)
{
    Font* font = self.NativeOrRaise();
    // Dereferencing loads the material when nothing has yet.
    return font != nullptr ? ObjectToScriptingObject(font->m_DefaultMaterial.Dereference()) : nullptr;
}

void Font_Set_Custom_PropMaterial(ScriptingRef<Font> self, ScriptingRef<Orvix::Material> value)
{
    if (Font* font = self.NativeOrRaise())
        font->m_DefaultMaterial.SetInstanceID(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0);
}

bool Font_CUSTOM_HasCharacter(ScriptingRef<Font> self, char16_t c)
{
    Font* font = self.NativeOrRaise();
    return font != nullptr && font->HasCharacter(c);
}

ScriptingArrayOf<ScriptingStringPtr> Font_Get_Custom_PropFontNames(ScriptingRef<Font> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = self.NativeOrRaise();
    return font != nullptr ? NamesToStringArray(font->GetFontNames()) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Font_Set_Custom_PropFontNames(ScriptingRef<Font> self, ScriptingArrayOf<ScriptingStringPtr> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Font* font = self.NativeOrRaise())
        font->SetFontNames(StringArrayToNames(value));
    ORVIX_ICALL_GUARD_END
}

ScriptingArrayOf<ManagedCharacterInfo> Font_Get_Custom_PropCharacterInfo(ScriptingRef<Font> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = self.NativeOrRaise();
    if (font == nullptr)
        return nullptr;
    const std::vector<CharacterInfo>& infos = font->GetCharacterInfos();
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetOrvixEngineClass("CharacterInfo", false), sizeof(ManagedCharacterInfo), infos.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        ManagedCharacterInfo record = {};
        record.index = static_cast<int32_t>(infos[i].index);
        record.uv = infos[i].uv;
        record.vert = infos[i].vert;
        record.width = infos[i].width;
        record.size = infos[i].size;
        record.style = infos[i].style;
        record.flipped = infos[i].flipped;
        record.fontAscent = static_cast<int32_t>(font->GetAscent());
        memcpy(GetScriptingArrayElementPtr(array, i, sizeof(record)), &record, sizeof(record));
    }
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Font_Set_Custom_PropCharacterInfo(ScriptingRef<Font> self, ScriptingArrayOf<ManagedCharacterInfo> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = self.NativeOrRaise();
    if (font == nullptr)
        return;
    const size_t count = value != nullptr ? GetScriptingArrayLength(value) : 0;
    std::vector<CharacterInfo> infos(count);
    for (size_t i = 0; i < count; ++i)
    {
        ManagedCharacterInfo record;
        memcpy(&record, GetScriptingArrayElementPtr(value, i, sizeof(record)), sizeof(record));
        infos[i].index = static_cast<unsigned int>(record.index);
        infos[i].uv = record.uv;
        infos[i].vert = record.vert;
        infos[i].width = record.width;
        infos[i].size = record.size;
        infos[i].style = record.style;
        infos[i].flipped = record.flipped;
        infos[i].lastUsedFrame = 0;
    }
    font->SetCharacterInfos(infos);
    ORVIX_ICALL_GUARD_END
}

void Font_CUSTOM_RequestCharactersInTexture(ScriptingRef<Font> self, ScriptingStringPtr characters, int size, ScriptingEnum<ManagedEnum::FontStyle> style)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = self.NativeOrRaise();
    if (font == nullptr)
        return;
    const std::vector<uint16_t> units = StringUnits(characters);
    if (!units.empty())
        // Without a texture the glyphs are simply missing; the call promises nothing more.
        (void)font->RequestCharactersInTexture(units.data(), static_cast<int>(units.size()), size, style);
    ORVIX_ICALL_GUARD_END
}

bool Font_CUSTOM_GetCharacterInfo(ScriptingRef<Font> self, char16_t ch, ManagedCharacterInfo* info, int size, ScriptingEnum<ManagedEnum::FontStyle> style)
{
    ORVIX_ICALL_GUARD_BEGIN
    Font* font = self.NativeOrRaise();
    if (font == nullptr || info == nullptr || !font->HasCharacterInTexture(ch, size, style))
        return false;
    info->index = ch;
    info->size = size;
    info->style = style;
    info->flipped = font->GetCharacterRenderInfo(ch, size, style, info->vert, info->uv);
    info->width = font->GetCharacterWidth(ch, size, style);
    info->fontAscent = static_cast<int32_t>(font->GetAscent());
    return true;
    ORVIX_ICALL_GUARD_END
    return false;
}

ORVIX_BINDING_GET(Font, Font_Get_Custom_PropDynamic, bool, native->IsDynamic())
ORVIX_BINDING_GET(Font, Font_Get_Custom_PropAscent, int, native->GetAscent())
ORVIX_BINDING_GET(Font, Font_Get_Custom_PropLineHeight, int, native->GetLineSpacing())
ORVIX_BINDING_GET(Font, Font_Get_Custom_PropFontSize, int, native->GetFontSize())

// Font.textureRebuilt and the font's own callback, through the managed
// InvokeTextureRebuilt_Internal; nothing while no scripting domain runs. The
// module's start installs it in the fonts' rebuilt hook.
void TellScriptsFontTextureRebuilt(TextRenderingPrivate::Font& font)
{
    const ScriptingMethod* method = GetCommonMethodWhileScriptsRun(&CommonScriptingClasses::font_InvokeTextureRebuilt_Internal);
    if (method == nullptr)
        return;
    ScriptingObjectPtr managed = ObjectToScriptingObject(&font);
    if (managed == nullptr)
        return;
    ScriptingInvocation invocation(*method);
    invocation.AddObject(managed);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void RegisterInternalCalls_OrvixEngineFont()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Font::GetOSInstalledFontNames", &Font_CUSTOM_GetOSInstalledFontNames),
        BindInternalCall("OrvixEngine.Font::Internal_CreateFont", &Font_CUSTOM_Internal_CreateFont),
        BindInternalCall("OrvixEngine.Font::Internal_CreateDynamicFont", &Font_CUSTOM_Internal_CreateDynamicFont),
        ORVIX_BIND_PROPERTY("OrvixEngine.Font", "material", Font_Get_Custom_PropMaterial, Font_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Font::HasCharacter", &Font_CUSTOM_HasCharacter),
        ORVIX_BIND_PROPERTY("OrvixEngine.Font", "fontNames", Font_Get_Custom_PropFontNames, Font_Set_Custom_PropFontNames),
        ORVIX_BIND_PROPERTY("OrvixEngine.Font", "characterInfo", Font_Get_Custom_PropCharacterInfo,
                            Font_Set_Custom_PropCharacterInfo),
        BindInternalCall("OrvixEngine.Font::RequestCharactersInTexture", &Font_CUSTOM_RequestCharactersInTexture),
        BindInternalCall("OrvixEngine.Font::GetCharacterInfo", &Font_CUSTOM_GetCharacterInfo),
        BindInternalCall("OrvixEngine.Font::get_dynamic", &Font_Get_Custom_PropDynamic),
        BindInternalCall("OrvixEngine.Font::get_ascent", &Font_Get_Custom_PropAscent),
        BindInternalCall("OrvixEngine.Font::get_lineHeight", &Font_Get_Custom_PropLineHeight),
        BindInternalCall("OrvixEngine.Font::get_fontSize", &Font_Get_Custom_PropFontSize),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
