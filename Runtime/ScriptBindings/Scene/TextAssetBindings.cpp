// Internal calls of OrvixEngine.TextAsset.

#include <cstring>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
TextAsset* TextAssetOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<TextAsset*>(ScriptingObjectToObjectOrRaise(self));
}
}

// The content up to the first zero byte, as UTF-8.
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    TextAsset* asset = TextAssetOrRaise(self);
    if (asset == nullptr)
        return nullptr;
    const EngineString& content = asset->GetScript();
    return ScriptingStringNewLength(content.c_str(), strnlen(content.c_str(), content.size()));
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    TextAsset* asset = TextAssetOrRaise(self);
    if (asset == nullptr)
        return nullptr;
    const EngineString& content = asset->GetScript();
    ScriptingArrayPtr bytes = ScriptingArrayNew(GetScriptingRuntime().GetCommonClass(kCommon_systemByte), 1, content.size());
    if (bytes != nullptr && !content.empty())
        memcpy(GetScriptingArrayElementPtr(bytes, 0, 1), content.data(), content.size());
    return bytes;
}

void RegisterInternalCalls_OrvixEngineTextAsset()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.TextAsset::get_text", reinterpret_cast<const void*>(&TextAsset_Get_Custom_PropText)},
        {"OrvixEngine.TextAsset::get_bytes", reinterpret_cast<const void*>(&TextAsset_Get_Custom_PropBytes)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
