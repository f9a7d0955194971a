// Internal calls of OrvixEngine.Shader: property names.

#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/ScriptingHelpers.h"

int Shader_CUSTOM_PropertyToID(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    return FastPropertyName::Intern(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return -1;
}

void RegisterInternalCalls_OrvixEngineShader()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Shader::PropertyToID", &Shader_CUSTOM_PropertyToID),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
