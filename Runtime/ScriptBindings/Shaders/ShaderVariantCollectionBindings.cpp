// Internal calls of OrvixEngine.ShaderVariantCollection and of its
// ShaderVariant check. A null or destroyed shader reaches the collection as
// none (the calls then answer false); only the collection itself is checked.

#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
// Builds the keyword mask that AddInternal, RemoveInternal and ContainsInternal hand to the
// collection. The names are first copied into C++ strings and then converted in a single call. A
// null array counts as no keywords and null elements are skipped, so { "A", null, "B" } gives the
// same mask as { "A", "B" }; neither case raises an exception.
KeywordMask MaskOfNames(ScriptingArrayPtr names)
{
    std::vector<std::string> list;
    const size_t count = names != nullptr ? GetScriptingArrayLength(names) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingStringPtr name = reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(names, i));
        if (name != nullptr)
            list.push_back(ScriptingStringToCpp(name).c_str());
    }
    return KeywordMaskFromNames(list);
}

}

void ShaderVariantCollection_CUSTOM_Internal_Create(ScriptingRef<ShaderVariantCollection> mono)
{
    ORVIX_ICALL_GUARD_BEGIN
    ShaderVariantCollection* collection = NewObjectWithLabel<ShaderVariantCollection>(kMemBaseObject);
    // Giving up here, before the bind below, means the managed object is never tied to a
    // collection that has no instance ID.
    if (collection == nullptr || Object::AssignNewInstanceID(collection) == nullptr)
        return;
    // The collection gets its default state first, then its managed object, and the awake call
    // comes last, when ID, state and binding are all in place.
    collection->Reset();
    BindScriptingObject(mono, collection);
    collection->OnCreatedOrLoaded(kAwakeInstantiated);
    ORVIX_ICALL_GUARD_END
}

// In these getters "native" stands for the collection behind the managed object; the macro
// supplies it and the last argument is evaluated on it.
ORVIX_BINDING_GET(ShaderVariantCollection, ShaderVariantCollection_Get_Custom_PropShaderCount, int, native->GetShaderCount())
ORVIX_BINDING_GET(ShaderVariantCollection, ShaderVariantCollection_Get_Custom_PropVariantCount, int,
                  native->GetVariantCount())
ORVIX_BINDING_GET(ShaderVariantCollection, ShaderVariantCollection_Get_Custom_PropIsWarmedUp, bool, native->IsWarmedUp())

bool ShaderVariantCollection_CUSTOM_AddInternal(ScriptingRef<ShaderVariantCollection> self, ScriptingRef<Shader> shader, ScriptingEnum<ManagedEnum::PassType> passType,
                                                ScriptingArrayOf<ScriptingStringPtr> keywords)
{
    // The keywords are converted after the collection has been resolved. If NativeOrRaise gives
    // null, the branch is skipped and the false at the end is what the script call returns
    // alongside the exception.
    ORVIX_ICALL_GUARD_BEGIN
    if (ShaderVariantCollection* native = self.NativeOrRaise())
        return native->Add(shader.Native(), passType, MaskOfNames(keywords));
    ORVIX_ICALL_GUARD_END
    return false;
}

bool ShaderVariantCollection_CUSTOM_RemoveInternal(ScriptingRef<ShaderVariantCollection> self, ScriptingRef<Shader> shader, ScriptingEnum<ManagedEnum::PassType> passType,
                                                   ScriptingArrayOf<ScriptingStringPtr> keywords)
{
    // The mask comes from the same helper as in AddInternal, so a variant added with { "A", null }
    // is matched here by { "A" }.
    ORVIX_ICALL_GUARD_BEGIN
    if (ShaderVariantCollection* native = self.NativeOrRaise())
        return native->Remove(shader.Native(), passType, MaskOfNames(keywords));
    ORVIX_ICALL_GUARD_END
    return false;
}

bool ShaderVariantCollection_CUSTOM_ContainsInternal(ScriptingRef<ShaderVariantCollection> self, ScriptingRef<Shader> shader, ScriptingEnum<ManagedEnum::PassType> passType,
                                                     ScriptingArrayOf<ScriptingStringPtr> keywords)
{
    // A missing shader is passed on as null and is not an error here, unlike in
    // Internal_CheckVariant, which raises for it.
    ORVIX_ICALL_GUARD_BEGIN
    if (ShaderVariantCollection* native = self.NativeOrRaise())
        return native->Contains(shader.Native(), passType, MaskOfNames(keywords));
    ORVIX_ICALL_GUARD_END
    return false;
}

void ShaderVariantCollection_CUSTOM_Clear(ScriptingRef<ShaderVariantCollection> self)
{
    if (ShaderVariantCollection* native = self.NativeOrRaise())
        native->Clear();
}

void ShaderVariantCollection_CUSTOM_WarmUp(ScriptingRef<ShaderVariantCollection> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (ShaderVariantCollection* native = self.NativeOrRaise())
        native->WarmUp();
    ORVIX_ICALL_GUARD_END
}

// A variant that could never be added is refused when it is built: a pass
// type outside 0-11, or a shader that is missing. The keywords are not
// checked, as collections may name keywords a shader gains later.
void ShaderVariant_CUSTOM_Internal_CheckVariant(ScriptingRef<Shader> shader, ScriptingEnum<ManagedEnum::PassType> passType, ScriptingArrayOf<ScriptingStringPtr>)
{
    // The cast to unsigned folds both range tests into one: -1 becomes 4294967295 and fails like
    // any value that is too large. With the range given above, 11 passes and 12 raises.
    ORVIX_ICALL_GUARD_BEGIN
    if (static_cast<unsigned>(passType) >= static_cast<unsigned>(Glintor::kLightModeCount))
    {
        RaiseArgumentException("Pass type %d is not a valid pass type", static_cast<int>(passType));
        // Raising does not leave the function by itself, so this return keeps the shader test from
        // raising a second exception in the same call.
        return;
    }
    if (shader.Native() == nullptr)
        RaiseArgumentException("The shader of a shader variant is null or destroyed");
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineShaderVariantCollection()
{
    // Each name must match the managed declaration exactly, with the nested ShaderVariant written
    // after a slash. The table is static, so its storage outlives this call.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ShaderVariantCollection::Internal_Create",
                         &ShaderVariantCollection_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::get_shaderCount",
                         &ShaderVariantCollection_Get_Custom_PropShaderCount),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::get_variantCount",
                         &ShaderVariantCollection_Get_Custom_PropVariantCount),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::AddInternal",
                         &ShaderVariantCollection_CUSTOM_AddInternal),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::RemoveInternal",
                         &ShaderVariantCollection_CUSTOM_RemoveInternal),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::ContainsInternal",
                         &ShaderVariantCollection_CUSTOM_ContainsInternal),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::Clear", &ShaderVariantCollection_CUSTOM_Clear),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::get_isWarmedUp",
                         &ShaderVariantCollection_Get_Custom_PropIsWarmedUp),
        BindInternalCall("OrvixEngine.ShaderVariantCollection::WarmUp", &ShaderVariantCollection_CUSTOM_WarmUp),
        BindInternalCall("OrvixEngine.ShaderVariantCollection/ShaderVariant::Internal_CheckVariant",
                         &ShaderVariant_CUSTOM_Internal_CheckVariant),
    };
    // The count is derived from the array, so an added entry is registered without a number to
    // update.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
