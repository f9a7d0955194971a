// Internal calls of OrvixEngine.LayerMask over the tag manager's layer names.

#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"

// Outside 0-31 the tag manager reports "Layer index out of bounds" and answers "".
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(LayerToString(layer));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

int LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName)
{
    ORVIX_ICALL_GUARD_BEGIN
    return NameToLayer(ICallStringToCpp(layerName).c_str());
    ORVIX_ICALL_GUARD_END
    return -1;
}

void RegisterInternalCalls_OrvixEngineLayerMask()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.LayerMask::LayerToName", &LayerMask_CUSTOM_LayerToName),
        BindInternalCall("OrvixEngine.LayerMask::NameToLayer", &LayerMask_CUSTOM_NameToLayer),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
