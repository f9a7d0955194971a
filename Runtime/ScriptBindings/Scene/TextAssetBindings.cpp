// Internal calls of OrvixEngine.TextAsset.

#include <cstring>

#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"


// The content up to the first zero byte, as UTF-8.
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingRef<TextAsset> self)
{
    // Null means that the managed object has no native side; the exception is raised by this call,
    // so the getter only has to leave.
    TextAsset* asset = self.NativeOrRaise();
    if (asset == nullptr)
        return nullptr;
    const EngineString& content = asset->GetScript();
    // The size bounds the search for a zero byte. Content of the four bytes 'a', 'b', 0, 'c' gives
    // length 2; content without a zero byte gives its full size.
    return ScriptingStringNewLength(content.c_str(), strnlen(content.c_str(), content.size()));
}

ScriptingArrayOf<uint8_t> TextAsset_Get_Custom_PropBytes(ScriptingRef<TextAsset> self)
{
    TextAsset* asset = self.NativeOrRaise();
    if (asset == nullptr)
        return nullptr;
    const EngineString& content = asset->GetScript();
    // The length is the full content size with zero bytes counted, so the four-byte example above
    // gives 4 elements here.
    ScriptingArrayPtr bytes = ScriptingArrayNew(GetScriptingRuntime().GetCommonClass(kCommon_systemByte), 1, content.size());
    // Empty content has no element 0 to take the address of, so the copy is skipped and the
    // zero-length array is returned.
    if (bytes != nullptr && !content.empty())
        memcpy(GetScriptingArrayElementPtr(bytes, 0, 1), content.data(), content.size());
    return bytes;
}

void RegisterInternalCalls_OrvixEngineTextAsset()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText),
        BindInternalCall("OrvixEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
