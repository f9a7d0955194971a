// Internal calls of OrvixEngine.Material: creation and the colour, float
// and texture offset and scale properties. A managed material whose native
// material is gone raises the null-reference exception.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
int PropertyIDOfString(ScriptingStringPtr name)
{
    return FastPropertyName::Intern(ICallStringToCpp(name).c_str());
}
}

// The material being constructed is bound to the copy; the source follows
// the missing-object rule.
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    Orvix::Material* original = NativeOrRaise<Orvix::Material>(source);
    if (original == nullptr)
        return;
    Orvix::Material* copy = Orvix::Material::CreateCopy(original, 0);
    if (copy != nullptr)
        BindScriptingObject(mono, copy);
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetColor(nameID, *color);
    ORVIX_ICALL_GUARD_END
}

ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        return material->GetColor(nameID);
    ORVIX_ICALL_GUARD_END
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, int nameID, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetFloat(nameID, value);
    ORVIX_ICALL_GUARD_END
}

float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        return material->GetFloat(nameID);
    ORVIX_ICALL_GUARD_END
    return 0.0f;
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* offset)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetTextureOffset(PropertyIDOfString(name), *offset);
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetTextureScale(PropertyIDOfString(name), *scale);
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(0.0f, 0.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        *output = material->GetTextureOffset(PropertyIDOfString(name));
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(1.0f, 1.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        *output = material->GetTextureScale(PropertyIDOfString(name));
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineMaterial()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Material::Internal_CreateWithMaterial",
                         &Material_CUSTOM_Internal_CreateWithMaterial),
        BindInternalCall("OrvixEngine.Material::INTERNAL_CALL_SetColor", &Material_CUSTOM_INTERNAL_CALL_SetColor),
        BindInternalCall("OrvixEngine.Material::GetColor", &Material_CUSTOM_GetColor),
        BindInternalCall("OrvixEngine.Material::SetFloat", &Material_CUSTOM_SetFloat),
        BindInternalCall("OrvixEngine.Material::GetFloat", &Material_CUSTOM_GetFloat),
        BindInternalCall("OrvixEngine.Material::INTERNAL_CALL_SetTextureOffset",
                         &Material_CUSTOM_INTERNAL_CALL_SetTextureOffset),
        BindInternalCall("OrvixEngine.Material::INTERNAL_CALL_SetTextureScale",
                         &Material_CUSTOM_INTERNAL_CALL_SetTextureScale),
        BindInternalCall("OrvixEngine.Material::Internal_GetTextureOffset", &Material_CUSTOM_Internal_GetTextureOffset),
        BindInternalCall("OrvixEngine.Material::Internal_GetTextureScale", &Material_CUSTOM_Internal_GetTextureScale),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
