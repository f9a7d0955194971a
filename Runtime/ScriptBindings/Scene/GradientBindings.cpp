// Internal calls of OrvixEngine.Gradient: a gradient that the managed object
// owns through its first field.

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

using ScriptingGradient = ScriptingRecordRef<ManagedClass::Gradient, Gradient>;

namespace
{
// The keys of a managed key array, checked before the gradient is looked
// at: null and arrays of more than eight keys are refused with a logged error.
template<class Key>
bool CopyGradientKeys(ScriptingArrayPtr array, Key (&keys)[Gradient::kMaxKeys], int& count, const char* nullMessage,
                      const char* countFormat)
{
    // On both refusals count keeps its old value, so the caller must go by the returned flag.
    if (array == nullptr)
    {
        ErrorString(nullMessage);
        return false;
    }
    const size_t length = GetScriptingArrayLength(array);
    // The destination is a fixed array of kMaxKeys elements, so this test has to come before the
    // copy. Exactly eight keys are accepted; nine give the text "Max number of color keys is 8
    // (given 9)".
    if (length > Gradient::kMaxKeys)
    {
        char text[128];
        // The format comes from the caller and must contain two %d in the order limit, given
        // length; the casts make both arguments match it. snprintf cuts the text off at the
        // buffer's size.
        snprintf(text, sizeof(text), countFormat, static_cast<int>(Gradient::kMaxKeys), static_cast<int>(length));
        ErrorString(text);
        return false;
    }
    count = static_cast<int>(length);
    // An empty array is valid and yields count 0, but it has no element 0 to take an address of,
    // so the copy is skipped. Otherwise the bytes are copied as they are, which requires the
    // managed key struct to have the same layout as Key.
    if (count != 0)
        memcpy(static_cast<void*>(keys), GetScriptingArrayElementPtr(array, 0, sizeof(Key)), count * sizeof(Key));
    return true;
}

// Fixes the template to colour keys and supplies the texts, so the single setter and SetKeys
// report errors in the same words.
bool CopyColorKeys(ScriptingArrayPtr array, GradientColorKey (&keys)[Gradient::kMaxKeys], int& count)
{
    return CopyGradientKeys(array, keys, count, "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)");
}

bool CopyAlphaKeys(ScriptingArrayPtr array, GradientAlphaKey (&keys)[Gradient::kMaxKeys], int& count)
{
    return CopyGradientKeys(array, keys, count, "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)");
}
}

void Gradient_CUSTOM_Init(ScriptingGradient self)
{
    // The managed record becomes the owner of this allocation; Cleanup is the matching call that
    // deletes it.
    SetOwnedNativeHandleRecord(self, new Gradient());
}

void Gradient_CUSTOM_Cleanup(ScriptingGradient self)
{
    DeleteNativeHandleRecord<Gradient>(self);
}

ColorRGBAf Gradient_CUSTOM_Evaluate(ScriptingGradient self, float time)
{
    Gradient* gradient = self.RecordOrRaise();
    if (gradient == nullptr)
        return ColorRGBAf();
    // The gradient is evaluated to a colour with 8 bits per channel and then widened to floats, so
    // results fall on steps of 1/255.
    const ColorRGBA32 color = gradient->Evaluate(time);
    return color.ToColor();
}

ScriptingArrayPtr Gradient_Get_Custom_PropColorKeys(ScriptingGradient self)
{
    Gradient* gradient = self.RecordOrRaise();
    if (gradient == nullptr)
        return nullptr;
    const int count = gradient->GetNumColorKeys();
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().gradientColorKey, sizeof(GradientColorKey), count);
    // The array test is part of the loop condition: if the allocation gives null, no key is
    // written and null is returned.
    for (int i = 0; i < count && array != nullptr; ++i)
    {
        const ColorRGBA32& slot = gradient->GetKey(i);
        GradientColorKey key;
        // A slot holds a colour key in r, g, b and an alpha key in a. The two are unrelated, so
        // alpha is set to 1 and not read from the slot. A stored 51 becomes 51 / 255 = 0.2.
        key.color = ColorRGBAf(slot.r / 255.0f, slot.g / 255.0f, slot.b / 255.0f, 1.0f);
        // Times are stored as integers up to 65535 for the range 0 to 1: 13107 reads back as 0.2.
        // A time set by a script can thus return slightly rounded.
        key.time = gradient->GetColorTime(i) / 65535.0f;
        memcpy(GetScriptingArrayElementPtr(array, i, sizeof(key)), &key, sizeof(key));
    }
    return array;
}

void Gradient_Set_Custom_PropColorKeys(ScriptingGradient self, ScriptingArrayPtr value)
{
    GradientColorKey keys[Gradient::kMaxKeys];
    int count = 0;
    // A refused array leaves the gradient unchanged, and self is not resolved at all.
    if (!CopyColorKeys(value, keys, count))
        return;
    if (Gradient* gradient = self.RecordOrRaise())
        gradient->SetColorKeys(keys, count);
}

ScriptingArrayPtr Gradient_Get_Custom_PropAlphaKeys(ScriptingGradient self)
{
    Gradient* gradient = self.RecordOrRaise();
    if (gradient == nullptr)
        return nullptr;
    const int count = gradient->GetNumAlphaKeys();
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().gradientAlphaKey, sizeof(GradientAlphaKey), count);
    for (int i = 0; i < count && array != nullptr; ++i)
    {
        GradientAlphaKey key;
        // The alpha keys live in the a channel of the same slots that hold the colours, but have
        // their own count and their own times.
        key.alpha = gradient->GetKey(i).a / 255.0f;
        key.time = gradient->GetAlphaTime(i) / 65535.0f;
        memcpy(GetScriptingArrayElementPtr(array, i, sizeof(key)), &key, sizeof(key));
    }
    return array;
}

void Gradient_Set_Custom_PropAlphaKeys(ScriptingGradient self, ScriptingArrayPtr value)
{
    GradientAlphaKey keys[Gradient::kMaxKeys];
    int count = 0;
    if (!CopyAlphaKeys(value, keys, count))
        return;
    if (Gradient* gradient = self.RecordOrRaise())
        gradient->SetAlphaKeys(keys, count);
}

void Gradient_CUSTOM_SetKeys(ScriptingGradient self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    GradientColorKey colors[Gradient::kMaxKeys];
    GradientAlphaKey alphas[Gradient::kMaxKeys];
    int colorCount = 0;
    int alphaCount = 0;
    // Both arrays are checked before anything is stored, so a bad alpha array cannot leave new
    // colours with old alphas. The || stops at the first refusal, so two bad arrays log just the
    // colour error.
    if (!CopyColorKeys(colorKeys, colors, colorCount) || !CopyAlphaKeys(alphaKeys, alphas, alphaCount))
        return;
    if (Gradient* gradient = self.RecordOrRaise())
        gradient->SetKeys(colors, colorCount, alphas, alphaCount);
}

void RegisterInternalCalls_OrvixEngineGradient()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Gradient::Init", &Gradient_CUSTOM_Init),
        BindInternalCall("OrvixEngine.Gradient::Cleanup", &Gradient_CUSTOM_Cleanup),
        BindInternalCall("OrvixEngine.Gradient::Evaluate", &Gradient_CUSTOM_Evaluate),
        BindInternalCall("OrvixEngine.Gradient::get_colorKeys", &Gradient_Get_Custom_PropColorKeys),
        BindInternalCall("OrvixEngine.Gradient::set_colorKeys", &Gradient_Set_Custom_PropColorKeys),
        BindInternalCall("OrvixEngine.Gradient::get_alphaKeys", &Gradient_Get_Custom_PropAlphaKeys),
        BindInternalCall("OrvixEngine.Gradient::set_alphaKeys", &Gradient_Set_Custom_PropAlphaKeys),
        BindInternalCall("OrvixEngine.Gradient::SetKeys", &Gradient_CUSTOM_SetKeys),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
