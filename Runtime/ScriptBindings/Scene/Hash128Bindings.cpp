// Internal calls of OrvixEngine.Hash128: its text form, which is native.

#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

// The managed value is the native 16 bytes.
ScriptingStringPtr Hash128_CUSTOM_ToString(const Hash128* self)
{
    // self points at the managed value itself, which is read in place and not changed; it is not
    // tested for null.
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(Hash128ToString(*self));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

Hash128 Hash128_CUSTOM_Parse(ScriptingStringPtr text)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString utf8 = ICallStringToCpp(text);
    // The view carries the length explicitly and does not own the characters, so utf8 has to stay
    // alive until the parse is done. Leaving the guarded block without a return gives a default
    // Hash128 below.
    return StringToHash128(std::string_view(utf8.c_str(), utf8.size()));
    ORVIX_ICALL_GUARD_END
    return Hash128();
}

void RegisterInternalCalls_OrvixEngineHash128()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Hash128::ToString", &Hash128_CUSTOM_ToString),
        BindInternalCall("OrvixEngine.Hash128::Parse", &Hash128_CUSTOM_Parse),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
