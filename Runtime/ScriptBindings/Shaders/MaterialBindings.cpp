// Internal calls of OrvixEngine.Material: creation and the colour, float
// and texture offset and scale properties. A managed material whose native
// material is gone raises the null-reference exception.

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Shaders/ScriptingPropertyNames.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// The material being constructed is bound to the copy; the source follows
// the missing-object rule.
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingRef<Orvix::Material> mono, ScriptingRef<Orvix::Material> source)
{
    // The source is resolved before anything is created, so a missing source raises and leaves the
    // new managed object unbound.
    Orvix::Material* original = NativeOrRaise<Orvix::Material>(source);
    if (original == nullptr)
        return;
    Orvix::Material* copy = Orvix::Material::CreateCopy(original, 0);
    if (copy != nullptr)
        BindScriptingObject(mono, copy);
}

// Text from scripts is bounded by the parser itself (nesting and size
// limits); a text that does not build gives a material on a shader that
// draws with the error shader.
void Material_CUSTOM_Internal_CreateWithString(ScriptingRef<Orvix::Material> mono, ScriptingStringPtr contents)
{
    ORVIX_ICALL_GUARD_BEGIN
    Shader* shader = Shader::CreateFromText(ICallStringToCpp(contents));
    // A text that gave no shader is passed on as instance ID 0, so the script still gets a bound
    // material and no exception.
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0, 0);
    if (material != nullptr)
        BindScriptingObject(mono, material);
    ORVIX_ICALL_GUARD_END
}

// Stricter than creation from text: a missing shader raises and no material is made, so the
// managed object stays unbound.
void Material_CUSTOM_Internal_CreateWithShader(ScriptingRef<Orvix::Material> mono, ScriptingRef<Shader> shader)
{
    ORVIX_ICALL_GUARD_BEGIN
    Shader* native = NativeOrRaise<Shader>(shader);
    if (native == nullptr)
        return;
    // The material is made from the shader's instance ID, which is also how get_shader finds the
    // shader again later.
    Orvix::Material* material = Orvix::Material::CreateFromShader(native->GetInstanceID(), 0);
    if (material != nullptr)
        BindScriptingObject(mono, material);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Shader> Material_Get_Custom_PropShader(ScriptingRef<Orvix::Material> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // The material keeps its shader as an instance ID, so it has to be resolved on each read
        // and may turn out to be gone.
        Shader* shader = PPtr<Shader>(material->GetShaderInstanceID()).Dereference();
        // Scripts see the error shader in place of one that cannot be resolved. They get null only
        // if the error shader is missing too, or if the material itself is.
        if (shader == nullptr)
            shader = GetErrorShader();
        return shader != nullptr ? ObjectToScriptingObject(shader) : nullptr;
    }
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Material_Set_Custom_PropShader(ScriptingRef<Orvix::Material> self, ScriptingRef<Shader> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // A null value is accepted here, unlike in creation from a shader. Null, a destroyed
        // shader or an object of another type all end as instance ID 0, without an exception for
        // the value.
        Shader* shader = value != nullptr ? ObjectCast<Shader>(ScriptingObjectToObject(value)) : nullptr;
        material->SetShaderInstanceID(shader != nullptr ? shader->GetInstanceID() : 0);
    }
    ORVIX_ICALL_GUARD_END
}

// The colour comes by pointer, while GetColor returns it by value. The property is addressed by an
// ID the script has already worked out, so no name lookup is needed.
void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingRef<Orvix::Material> self, int nameID, const ColorRGBAf* color)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetColor(nameID, *color);
    ORVIX_ICALL_GUARD_END
}

// When the native material is missing, the result is all zeros, alpha included, alongside the
// raised exception.
ColorRGBAf Material_CUSTOM_GetColor(ScriptingRef<Orvix::Material> self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        return material->GetColor(nameID);
    ORVIX_ICALL_GUARD_END
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void Material_CUSTOM_SetFloat(ScriptingRef<Orvix::Material> self, int nameID, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        material->SetFloat(nameID, value);
    ORVIX_ICALL_GUARD_END
}

// The 0 after the guard stands for a missing material only; a property the material does not have
// is answered by Material::GetFloat itself.
float Material_CUSTOM_GetFloat(ScriptingRef<Orvix::Material> self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        return material->GetFloat(nameID);
    ORVIX_ICALL_GUARD_END
    return 0.0f;
}

// Takes the property's name, not an ID like the colour and float calls. The name is converted only
// after the material has been found, so a missing material costs no lookup.
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingRef<Orvix::Material> self, ScriptingStringPtr name, const Vector2f* offset)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetTextureOffset(ScriptingStringToPropertyID(name), *offset);
    ORVIX_ICALL_GUARD_END
}

// Counterpart of SetTextureOffset with the same order of steps; offset and scale are set
// separately, so changing one here leaves the other to its own call.
void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingRef<Orvix::Material> self, ScriptingStringPtr name, const Vector2f* scale)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetTextureScale(ScriptingStringToPropertyID(name), *scale);
    ORVIX_ICALL_GUARD_END
}

// The result goes through an output pointer. It is set to a zero offset before the guard, so the
// caller has a defined value even when the material is missing.
void Material_CUSTOM_Internal_GetTextureOffset(ScriptingRef<Orvix::Material> self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(0.0f, 0.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        *output = material->GetTextureOffset(ScriptingStringToPropertyID(name));
    ORVIX_ICALL_GUARD_END
}

// The default here is (1, 1), not (0, 0): together with a zero offset it leaves texture
// coordinates unchanged, since a coordinate of 0.25 becomes 0.25 * 1 + 0.
void Material_CUSTOM_Internal_GetTextureScale(ScriptingRef<Orvix::Material> self, ScriptingStringPtr name, Vector2f* output)
{
    *output = Vector2f(1.0f, 1.0f);
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        *output = material->GetTextureScale(ScriptingStringToPropertyID(name));
    ORVIX_ICALL_GUARD_END
}

// The matrix is read through the pointer during the call, only once the material has been found.
void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingRef<Orvix::Material> self, int nameID, const Matrix4x4f* matrix)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = NativeOrRaise<Orvix::Material>(self))
        material->SetMatrix(nameID, *matrix);
    ORVIX_ICALL_GUARD_END
}

// A missing material gives a default-constructed matrix, so its contents are whatever Matrix4x4f's
// constructor sets.
Matrix4x4f Material_CUSTOM_GetMatrix(ScriptingRef<Orvix::Material> self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        return material->GetMatrix(nameID);
    ORVIX_ICALL_GUARD_END
    return Matrix4x4f();
}

// A null texture is allowed and is passed on as a null object, so a script can clear the slot. The
// compute shader's SetTexture differs: there a null texture raises.
void Material_CUSTOM_SetTexture(ScriptingRef<Orvix::Material> self, int nameID, ScriptingRef<Texture> texture)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        material->SetTexture(nameID, texture != nullptr ? ScriptingObjectToObject(texture) : nullptr);
    ORVIX_ICALL_GUARD_END
}

// A compute buffer's handle under the name; 0 for a null or released buffer.
void Material_CUSTOM_SetBuffer(ScriptingRef<Orvix::Material> self, ScriptingStringPtr name, ScriptingRef<ManagedClass::ComputeBuffer> buffer)
{
    ORVIX_ICALL_GUARD_BEGIN
    Orvix::Material* material = self.NativeOrRaise();
    if (material == nullptr)
        return;
    // This is the record that ComputeBuffer's InitBuffer stored in the managed object. It is read
    // without raising, since a missing buffer is a valid argument here.
    const ComputeBuffer* native = buffer != nullptr ? static_cast<const ComputeBuffer*>(GetNativeHandleRecord(buffer)) : nullptr;
    // The material keeps only the handle as an int, not the buffer, so setting a buffer here does
    // not keep the native object alive.
    material->SetBuffer(ScriptingStringToPropertyID(name), native != nullptr ? int(native->GetHandle()) : 0);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Texture> Material_CUSTOM_GetTexture(ScriptingRef<Orvix::Material> self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // Textures are kept by instance ID, like the shader, and are resolved on each read.
        const int id = material->GetTextureInstanceID(nameID);
        Object* texture = DereferenceInstanceID(id, kDereferenceMainThread);
        return texture != nullptr ? ObjectToScriptingObject(texture) : nullptr;
    }
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// False also covers a missing material, in which case the exception is what tells the two apart.
bool Material_CUSTOM_HasProperty(ScriptingRef<Orvix::Material> self, int nameID)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        return material->HasProperty(nameID);
    ORVIX_ICALL_GUARD_END
    return false;
}

ScriptingStringPtr Material_CUSTOM_GetTag(ScriptingRef<Orvix::Material> self, ScriptingStringPtr tag, bool searchFallbacks,
                                          ScriptingStringPtr defaultValue)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // Held in a local so that the pointer from c_str() stays valid for the whole GetTag call.
        const EngineString fallback = ICallStringToCpp(defaultValue);
        // The flag is inverted on the way: the script asks whether to search the fallbacks, while
        // the native parameter has the opposite sense. With searchFallbacks true, false is passed.
        // The temporary made from the tag lives until the end of this statement, which is long
        // enough for the call.
        return ScriptingStringNew(material->GetTag(ICallStringToCpp(tag).c_str(), !searchFallbacks, fallback.c_str()));
    }
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// Start, end and this material are fetched in that order.
void Material_CUSTOM_Lerp(ScriptingRef<Orvix::Material> self, ScriptingRef<Orvix::Material> start, ScriptingRef<Orvix::Material> end, float t)
{
    ORVIX_ICALL_GUARD_BEGIN
    Orvix::Material* from = NativeOrRaise<Orvix::Material>(start);
    // Each lookup runs only if the one before succeeded, so at most one exception is raised. If
    // both start and end are missing, only start's is reported and this material is not looked up
    // at all.
    Orvix::Material* to = from != nullptr ? NativeOrRaise<Orvix::Material>(end) : nullptr;
    Orvix::Material* material = to != nullptr ? self.NativeOrRaise() : nullptr;
    // Reached with a material only when all three were found, which is what makes the two
    // dereferences valid.
    if (material != nullptr)
        material->Lerp(*from, *to, t);
    ORVIX_ICALL_GUARD_END
}

// In these macros native is the resolved material and value the script's argument. The pass count
// is read-only. The render queue is read with GetRenderQueue but written with
// SetCustomRenderQueue. The illumination flags are cast between the managed enum's int and the
// native unsigned type, keeping the bits.
ORVIX_BINDING_GET(Orvix::Material, Material_Get_Custom_PropPassCount, int, native->GetPassCount())
ORVIX_BINDING_GET(Orvix::Material, Material_Get_Custom_PropRenderQueue, int, native->GetRenderQueue())
ORVIX_BINDING_SET(Orvix::Material, Material_Set_Custom_PropRenderQueue, int, native->SetCustomRenderQueue(value))
ORVIX_BINDING_GET(Orvix::Material, Material_Get_Custom_PropGlobalIlluminationFlags, ScriptingEnum<ManagedEnum::MaterialGlobalIlluminationFlags>,
                  static_cast<int>(native->GetLightmapFlags()))
ORVIX_BINDING_SET(Orvix::Material, Material_Set_Custom_PropGlobalIlluminationFlags, ScriptingEnum<ManagedEnum::MaterialGlobalIlluminationFlags>,
                  native->SetLightmapFlags(static_cast<uint32_t>(value)))

// Through the shader services, which remember the pass last set for the
// immediate-mode drawing that follows. A bad index is reported and a pass
// that needs soft vegetation while the quality level has it off is refused
// quietly; either way the pass set last stays the current one.
bool Material_CUSTOM_SetPass(ScriptingRef<Orvix::Material> self, int pass)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // Must come before the quality check, which looks at the pass by this index and so needs
        // it to be in range.
        if (!material->CheckPassIndex(pass))
            return false;
        // Returning here skips the shader services, so their current pass is left alone.
        if (!material->IsPassAllowedByQuality(pass))
            return false;
        // True only if the services report a pass as set. A script should draw only after true,
        // since after false the drawing would use the earlier pass.
        return GetShaderServices().SetMaterialPass(*material, pass, nullptr) != nullptr;
    }
    ORVIX_ICALL_GUARD_END
    return false;
}

// The two materials are treated differently: a missing target raises, a missing source is only
// logged and the target keeps its properties.
void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptingRef<Orvix::Material> self, ScriptingRef<Orvix::Material> source)
{
    ORVIX_ICALL_GUARD_BEGIN
    Orvix::Material* material = self.NativeOrRaise();
    if (material == nullptr)
        return;
    // The cast also turns an object that is not a material into null, so it ends in the same
    // logged error as a null source.
    Orvix::Material* from =
        source != nullptr ? ObjectCast<Orvix::Material>(ScriptingObjectToObject(source)) : nullptr;
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material->CopyPropertiesFromMaterial(*from);
    ORVIX_ICALL_GUARD_END
}

// The converted keyword is a temporary that lives until the end of the call statement, so the
// native side may use the pointer during the call but not after it.
void Material_CUSTOM_EnableKeyword(ScriptingRef<Orvix::Material> self, ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        material->EnableKeyword(ICallStringToCpp(keyword).c_str());
    ORVIX_ICALL_GUARD_END
}

// Mirrors EnableKeyword, with the same limit on how long the keyword's characters remain valid.
void Material_CUSTOM_DisableKeyword(ScriptingRef<Orvix::Material> self, ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        material->DisableKeyword(ICallStringToCpp(keyword).c_str());
    ORVIX_ICALL_GUARD_END
}

// False means either that the keyword is off or that the material is missing; only the second also
// raises.
bool Material_CUSTOM_IsKeywordEnabled(ScriptingRef<Orvix::Material> self, ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
        return material->IsKeywordEnabled(ICallStringToCpp(keyword).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

// Builds a new managed array on each read, so changing its elements does not affect the material
// until the array is assigned back through the setter.
ScriptingArrayOf<ScriptingStringPtr> Material_Get_Custom_PropShaderKeywords(ScriptingRef<Orvix::Material> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        // GetShaderKeywords fills this list and the managed strings are made from it. No keywords
        // gives an array made from an empty list, while null is returned only after the guard, for
        // a missing material.
        std::vector<std::string> names;
        material->GetShaderKeywords(names);
        return CreateScriptingStringArray(names);
    }
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Material_Set_Custom_PropShaderKeywords(ScriptingRef<Orvix::Material> self, ScriptingArrayOf<ScriptingStringPtr> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Orvix::Material* material = self.NativeOrRaise())
    {
        std::vector<std::string> names;
        // A null array counts as zero names, so assigning null has the same effect as assigning an
        // empty array.
        const size_t count = value != nullptr ? GetScriptingArrayLength(value) : 0;
        for (size_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr name = ScriptingArrayGetObject(value, i);
            // Null elements are left out and the order of the rest is kept: {"A", null, "B"} is
            // passed on as two names, A and B.
            if (name != nullptr)
                names.push_back(ICallStringToCpp(reinterpret_cast<ScriptingStringPtr>(name)).c_str());
        }
        // Called once with the complete list, even when it is empty, so the names are not applied
        // one at a time through EnableKeyword.
        material->SetShaderKeywords(names);
    }
    ORVIX_ICALL_GUARD_END
}

// Makes all the calls above available to scripts in one step; a function without an entry here
// stays unreachable from the managed class.
void RegisterInternalCalls_OrvixEngineMaterial()
{
    // Property accessors, including the macro-made ones, are entered singly under get_ and set_
    // names, so a property with both needs two entries. passCount has only the getter.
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
        BindInternalCall("OrvixEngine.Material::Internal_CreateWithString", &Material_CUSTOM_Internal_CreateWithString),
        BindInternalCall("OrvixEngine.Material::Internal_CreateWithShader", &Material_CUSTOM_Internal_CreateWithShader),
        BindInternalCall("OrvixEngine.Material::get_shader", &Material_Get_Custom_PropShader),
        BindInternalCall("OrvixEngine.Material::set_shader", &Material_Set_Custom_PropShader),
        BindInternalCall("OrvixEngine.Material::INTERNAL_CALL_SetMatrix", &Material_CUSTOM_INTERNAL_CALL_SetMatrix),
        BindInternalCall("OrvixEngine.Material::GetMatrix", &Material_CUSTOM_GetMatrix),
        BindInternalCall("OrvixEngine.Material::SetTexture", &Material_CUSTOM_SetTexture),
        BindInternalCall("OrvixEngine.Material::SetBuffer", &Material_CUSTOM_SetBuffer),
        BindInternalCall("OrvixEngine.Material::GetTexture", &Material_CUSTOM_GetTexture),
        BindInternalCall("OrvixEngine.Material::HasProperty", &Material_CUSTOM_HasProperty),
        BindInternalCall("OrvixEngine.Material::GetTag", &Material_CUSTOM_GetTag),
        BindInternalCall("OrvixEngine.Material::Lerp", &Material_CUSTOM_Lerp),
        BindInternalCall("OrvixEngine.Material::get_passCount", &Material_Get_Custom_PropPassCount),
        BindInternalCall("OrvixEngine.Material::SetPass", &Material_CUSTOM_SetPass),
        BindInternalCall("OrvixEngine.Material::get_renderQueue", &Material_Get_Custom_PropRenderQueue),
        BindInternalCall("OrvixEngine.Material::set_renderQueue", &Material_Set_Custom_PropRenderQueue),
        BindInternalCall("OrvixEngine.Material::CopyPropertiesFromMaterial", &Material_CUSTOM_CopyPropertiesFromMaterial),
        BindInternalCall("OrvixEngine.Material::EnableKeyword", &Material_CUSTOM_EnableKeyword),
        BindInternalCall("OrvixEngine.Material::DisableKeyword", &Material_CUSTOM_DisableKeyword),
        BindInternalCall("OrvixEngine.Material::IsKeywordEnabled", &Material_CUSTOM_IsKeywordEnabled),
        BindInternalCall("OrvixEngine.Material::get_shaderKeywords", &Material_Get_Custom_PropShaderKeywords),
        BindInternalCall("OrvixEngine.Material::set_shaderKeywords", &Material_Set_Custom_PropShaderKeywords),
        BindInternalCall("OrvixEngine.Material::get_globalIlluminationFlags",
                         &Material_Get_Custom_PropGlobalIlluminationFlags),
        BindInternalCall("OrvixEngine.Material::set_globalIlluminationFlags",
                         &Material_Set_Custom_PropGlobalIlluminationFlags),
    };
    // The entry count follows from the array's size; the table is static, so it remains valid
    // after this function returns.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
