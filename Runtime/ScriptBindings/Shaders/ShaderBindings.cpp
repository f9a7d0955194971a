// Internal calls of OrvixEngine.Shader: finding shaders, a shader's level of
// detail and queue, the global keywords and global property values, and
// property names.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Shaders/ScriptingPropertyNames.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The single access point to the global shader state. The keyword calls use its m_Keywords and the
// SetGlobal calls its m_Sheet, so what one script sets is shared by the whole program and belongs
// to no Shader object.
Glintor::GlobalShaderState& Globals()
{
    return Glintor::GetGlobalShaderState();
}
}

// Looks a shader up by name through the script mapper. The result is null for a null name, or when
// there is no mapper.
ScriptingRef<Shader> Shader_CUSTOM_Find(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Both tests come before the string conversion and the lookup, so neither runs with a null
    // pointer.
    if (name == nullptr || mapper == nullptr)
        return nullptr;
    // The converted string is a temporary that lives until the end of this full expression, so the
    // pointer from c_str() stays valid during the lookup but must not be kept.
    return ObjectToScriptingObject(mapper->LookupShaderByName(ICallStringToCpp(name).c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// Asks the default resource manager instead of the script mapper, with ClassID_Shader limiting the
// request to shaders. A name known to one source need not be known to the other, so this is no
// substitute for Find.
ScriptingRef<Shader> Shader_CUSTOM_FindBuiltin(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (name == nullptr)
        return nullptr;
    return ObjectToScriptingObject(GetDefaultResourceManager().GetResource(ClassID_Shader, ICallStringToCpp(name).c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// Each macro line takes the class, the function name, the property type and an expression over the
// resolved native shader; the setter's expression also uses the incoming value. The function names
// must match those in the registration table below.
ORVIX_BINDING_GET(Shader, Shader_Get_Custom_PropIsSupported, bool, native->IsSupported())
ORVIX_BINDING_GET(Shader, Shader_Get_Custom_PropMaximumLOD, int, native->GetMaximumLOD())
ORVIX_BINDING_SET(Shader, Shader_Set_Custom_PropMaximumLOD, int, native->SetMaximumLOD(value))
ORVIX_BINDING_GET(Shader, Shader_Get_Custom_PropRenderQueue, int, native->GetRenderQueue())
ORVIX_BINDING_GET(Shader, Shader_Get_Custom_PropDisableBatching, bool, native->IsBatchingDisabled(0.0f))

int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    return GetGlobalMaximumLOD();
}

// Needs no shader object, because the limit is global. The number is forwarded as given, with no
// range check at this level.
void Shader_Set_Custom_PropGlobalMaximumLOD(int value)
{
    SetGlobalMaximumLOD(value);
}

// Turns the name into a keyword and switches it on in the global set. A name not seen before is
// created on the way, so enabling does not depend on the keyword already existing.
void Shader_CUSTOM_EnableKeyword(ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    Globals().m_Keywords.Set(GetOrCreateShaderKeyword(ICallStringToCpp(keyword).c_str()), true);
    ORVIX_ICALL_GUARD_END
}

// Disabling also goes through get-or-create, so an unknown name gets registered even though it
// only ends up switched off.
void Shader_CUSTOM_DisableKeyword(ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    Globals().m_Keywords.Set(GetOrCreateShaderKeyword(ICallStringToCpp(keyword).c_str()), false);
    ORVIX_ICALL_GUARD_END
}

// Reads the same global set that EnableKeyword and DisableKeyword write; keywords set elsewhere,
// such as on a material, are not consulted. Even this query can register a new keyword.
bool Shader_CUSTOM_IsKeywordEnabled(ScriptingStringPtr keyword)
{
    ORVIX_ICALL_GUARD_BEGIN
    return Globals().m_Keywords.Has(GetOrCreateShaderKeyword(ICallStringToCpp(keyword).c_str()));
    ORVIX_ICALL_GUARD_END
    return false;
}

// Colors are stored as vectors, component by component: (1, 0.5, 0, 1) becomes x=1, y=0.5, z=0,
// w=1. No color conversion happens in this call.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int nameID, const ColorRGBAf* color)
{
    Globals().m_Sheet.SetVector(nameID, Vector4f(color->r, color->g, color->b, color->a));
}

// Takes a property ID, not a name; scripts get one from PropertyToID.
void Shader_CUSTOM_SetGlobalFloat(int nameID, float value)
{
    Globals().m_Sheet.SetFloat(nameID, value);
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(int nameID, const Matrix4x4f* matrix)
{
    Globals().m_Sheet.SetMatrix(nameID, *matrix);
}

void Shader_CUSTOM_SetGlobalTexture(int nameID, ScriptingRef<Texture> texture)
{
    ORVIX_ICALL_GUARD_BEGIN
    Object* native = texture != nullptr ? ScriptingObjectToObject(texture) : nullptr;
    Glintor::SheetTexture described;
    // The && keeps a null native from being dereferenced. The description is used only if
    // DescribeSheetTexture succeeds, so an object it cannot describe is treated like a null
    // texture.
    const bool bound = native != nullptr && DescribeSheetTexture(native->GetInstanceID(), described);
    // Passing null is how a script clears the global texture, in contrast to
    // MaterialPropertyBlock.SetTexture, which rejects null. The description is a local, so its
    // address is good only for the length of this call.
    Globals().m_Sheet.SetTexture(nameID, bound ? &described : nullptr);
    ORVIX_ICALL_GUARD_END
}

// A compute buffer's handle under the name; none for a null or released buffer.
void Shader_CUSTOM_SetGlobalBuffer(ScriptingStringPtr name, ScriptingRef<ManagedClass::ComputeBuffer> buffer)
{
    ORVIX_ICALL_GUARD_BEGIN
    const ComputeBuffer* native = buffer != nullptr ? static_cast<const ComputeBuffer*>(GetNativeHandleRecord(buffer)) : nullptr;
    // This call receives a name where the float and texture setters receive an ID, so the name is
    // resolved here. A null name passes -1 on to the sheet.
    Globals().m_Sheet.SetBuffer(ScriptingStringToPropertyID(name),
                                native != nullptr ? int(native->GetHandle()) : 0);
    ORVIX_ICALL_GUARD_END
}

void Shader_CUSTOM_SetGlobalTexGenMode(ScriptingStringPtr, ScriptingEnum<ManagedEnum::TexGenMode>)
{
}

void Shader_CUSTOM_SetGlobalTextureMatrixName(ScriptingStringPtr, ScriptingStringPtr)
{
}

void Shader_CUSTOM_WarmupAllShaders()
{
    ORVIX_ICALL_GUARD_BEGIN
    Shader::WarmupAllShaders();
    ORVIX_ICALL_GUARD_END
}

// Shared by SetGlobalBuffer and PropertyToID, so both resolve a name to the same ID. It has no
// guard of its own; both callers run it inside theirs, and a new internal call should do the same.
int ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    return name != nullptr ? FastPropertyName::Intern(ScriptingStringToCpp(name).c_str()) : -1;
}

int Shader_CUSTOM_PropertyToID(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringToPropertyID(name);
    // Control gets past this point only if the guarded body did not return. The -1 that follows
    // equals the answer for a null name, so a script cannot tell the two apart.
    ORVIX_ICALL_GUARD_END
    return -1;
}

// Makes the functions above callable from managed code. The maximumLOD and globalMaximumLOD
// properties bind a getter and a setter together, while the read-only ones are bound by their get_
// name alone.
void RegisterInternalCalls_OrvixEngineShader()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Shader::Find", &Shader_CUSTOM_Find),
        BindInternalCall("OrvixEngine.Shader::FindBuiltin", &Shader_CUSTOM_FindBuiltin),
        BindInternalCall("OrvixEngine.Shader::get_isSupported", &Shader_Get_Custom_PropIsSupported),
        ORVIX_BIND_PROPERTY("OrvixEngine.Shader", "maximumLOD", Shader_Get_Custom_PropMaximumLOD,
                            Shader_Set_Custom_PropMaximumLOD),
        ORVIX_BIND_PROPERTY("OrvixEngine.Shader", "globalMaximumLOD", Shader_Get_Custom_PropGlobalMaximumLOD,
                            Shader_Set_Custom_PropGlobalMaximumLOD),
        BindInternalCall("OrvixEngine.Shader::get_renderQueue", &Shader_Get_Custom_PropRenderQueue),
        BindInternalCall("OrvixEngine.Shader::get_disableBatching", &Shader_Get_Custom_PropDisableBatching),
        BindInternalCall("OrvixEngine.Shader::EnableKeyword", &Shader_CUSTOM_EnableKeyword),
        BindInternalCall("OrvixEngine.Shader::DisableKeyword", &Shader_CUSTOM_DisableKeyword),
        BindInternalCall("OrvixEngine.Shader::IsKeywordEnabled", &Shader_CUSTOM_IsKeywordEnabled),
        BindInternalCall("OrvixEngine.Shader::INTERNAL_CALL_SetGlobalColor", &Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor),
        BindInternalCall("OrvixEngine.Shader::SetGlobalFloat", &Shader_CUSTOM_SetGlobalFloat),
        BindInternalCall("OrvixEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", &Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix),
        BindInternalCall("OrvixEngine.Shader::SetGlobalTexture", &Shader_CUSTOM_SetGlobalTexture),
        BindInternalCall("OrvixEngine.Shader::SetGlobalBuffer", &Shader_CUSTOM_SetGlobalBuffer),
        BindInternalCall("OrvixEngine.Shader::SetGlobalTexGenMode", &Shader_CUSTOM_SetGlobalTexGenMode),
        BindInternalCall("OrvixEngine.Shader::SetGlobalTextureMatrixName", &Shader_CUSTOM_SetGlobalTextureMatrixName),
        BindInternalCall("OrvixEngine.Shader::WarmupAllShaders", &Shader_CUSTOM_WarmupAllShaders),
        BindInternalCall("OrvixEngine.Shader::PropertyToID", &Shader_CUSTOM_PropertyToID),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
