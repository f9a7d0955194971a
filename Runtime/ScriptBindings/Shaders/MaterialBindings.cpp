// Internal calls of OrvixEngine.Material: creation and the colour, float
// and texture offset and scale properties. A managed material whose native
// material is gone raises the null-reference exception.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
Orvix::Material* MaterialOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Orvix::Material*>(ScriptingObjectToObjectOrRaise(self));
}

int PropertyIDOfString(ScriptingStringPtr name)
{
    return FastPropertyName::Intern(ICallStringToCpp(name).c_str());
}
}

// The material being constructed is bound to the copy; the source follows
// the missing-object rule.
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    Orvix::Material* original = MaterialOrRaise(source);
    if (original == nullptr)
        return;
    Orvix::Material* copy = Orvix::Material::CreateCopy(original, 0);
    if (copy != nullptr)
        BindScriptingObject(mono, copy);
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        material->SetColor(nameID, *color);
    ORVIX_ICALL_GUARD_END
}

ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        return material->GetColor(nameID);
    ORVIX_ICALL_GUARD_END
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, int nameID, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        material->SetFloat(nameID, value);
    ORVIX_ICALL_GUARD_END
}

float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        return material->GetFloat(nameID);
    ORVIX_ICALL_GUARD_END
    return 0.0f;
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* offset)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        material->SetTextureOffset(PropertyIDOfString(name), *offset);
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        material->SetTextureScale(PropertyIDOfString(name), *scale);
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(0.0f, 0.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        *output = material->GetTextureOffset(PropertyIDOfString(name));
    ORVIX_ICALL_GUARD_END
}

void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(1.0f, 1.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = MaterialOrRaise(self))
        *output = material->GetTextureScale(PropertyIDOfString(name));
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineMaterial()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Material::Internal_CreateWithMaterial",
         reinterpret_cast<const void*>(&Material_CUSTOM_Internal_CreateWithMaterial)},
        {"OrvixEngine.Material::INTERNAL_CALL_SetColor", reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetColor)},
        {"OrvixEngine.Material::GetColor", reinterpret_cast<const void*>(&Material_CUSTOM_GetColor)},
        {"OrvixEngine.Material::SetFloat", reinterpret_cast<const void*>(&Material_CUSTOM_SetFloat)},
        {"OrvixEngine.Material::GetFloat", reinterpret_cast<const void*>(&Material_CUSTOM_GetFloat)},
        {"OrvixEngine.Material::INTERNAL_CALL_SetTextureOffset",
         reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetTextureOffset)},
        {"OrvixEngine.Material::INTERNAL_CALL_SetTextureScale",
         reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetTextureScale)},
        {"OrvixEngine.Material::Internal_GetTextureOffset",
         reinterpret_cast<const void*>(&Material_CUSTOM_Internal_GetTextureOffset)},
        {"OrvixEngine.Material::Internal_GetTextureScale",
         reinterpret_cast<const void*>(&Material_CUSTOM_Internal_GetTextureScale)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
