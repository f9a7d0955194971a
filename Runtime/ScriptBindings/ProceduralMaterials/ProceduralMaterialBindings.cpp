// Internal calls of OrvixEngine.ProceduralMaterial and OrvixEngine.ProceduralTexture.
// Inputs are looked up by name under the procedural input lock; an unknown
// name answers false, 0, a zero vector or colour, or null, and a setter
// changes nothing.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceCache.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Older data marks materials generated at load with this flag bit.
const unsigned kFlagGenerateAtLoadOlder = 0x4;

// Turns a managed string into a std::string that the native lookups can use, and that stays valid
// after the converter's own buffer is gone. The name, texture and preset calls below go through
// it.
std::string Text(ScriptingStringPtr text)
{
    // The temporary returned by the converter lives until the end of this statement, so its
    // characters are copied in time. The copy goes by C string rules: a name with a zero character
    // inside ends there.
    return std::string(ICallStringToCpp(text).c_str());
}

// Builds the managed description of one input. It reads the input by reference, so the caller has
// to hold the input lock until it returns. Fields are found by name, and each literal below must
// therefore equal a field name in the managed class.
MonoObject* NewDescription(MonoClass* klass, const SubstanceInput& input)
{
    // Mono only allocates the object here and does not run its constructor, so whatever is not set
    // below stays zero or null.
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    // The same object under the handle type that the field helper expects; no second object is
    // made.
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(managed);
    SetScriptingObjectField(object, "name", ScriptingStringNew(input.name.c_str()));
    SetScriptingObjectField(object, "label", ScriptingStringNew(input.label.c_str()));
    SetScriptingObjectField(object, "group", ScriptingStringNew(input.group.c_str()));
    // Plain values are passed to the field helper by address, while strings and arrays are passed
    // as the object itself. The copy gives the type an int whose address can be taken.
    const int type = input.type;
    SetScriptingObjectField(object, "type", &type);
    // The comparison turns the flag bit into a clean 0 or 1. Passing the masked bits on would give
    // the managed side some other number whenever the flag is not the lowest bit.
    const mono_bool ranged = (input.flags & kSubstanceInputHasRange) != 0;
    SetScriptingObjectField(object, "isRanged", &ranged);
    // The limits and the step are copied even if the input has no range, so a script should look
    // at isRanged before relying on them.
    SetScriptingObjectField(object, "minimum", &input.minimum);
    SetScriptingObjectField(object, "maximum", &input.maximum);
    SetScriptingObjectField(object, "step", &input.step);
    // Only the text of each enumeration item is taken, in the order of the native list. An input
    // without items leaves the vector empty, and the label array is then built from that.
    std::vector<std::string> options;
    for (const SubstanceEnumItem& item : input.enumValues)
        options.push_back(item.text);
    SetScriptingObjectField(object, "optionLabels", CreateScriptingStringArray(options));
    SetScriptingObjectField(object, "partLabels", CreateScriptingStringArray(input.componentLabels));
    return managed;
}
} // namespace

// Gives scripts one description object for each input, in the order of the material's own list.
// The objects are fresh copies, so changing one does not change the material.
ScriptingArrayPtr ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return nullptr;
    // The class is looked up before the lock is taken, so a lookup that finds nothing returns null
    // without touching the inputs.
    MonoClass* klass = GetMonoManager().GetCommonClasses().proceduralPropertyDescription;
    if (klass == nullptr)
        return nullptr;
    // Held to the end of the function because inputs below is a reference into the material and
    // not a copy. The mutex is recursive, so code called on this thread while it is held may take
    // it again without blocking itself.
    std::lock_guard<std::recursive_mutex> lock(ProceduralMaterial::InputLock());
    const std::vector<SubstanceInput>& inputs = material->GetInputs();
    // Sized from the list under the same lock that covers the loop, which keeps the length and the
    // number of elements written in step. With no inputs the result is an empty array, not null.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, inputs.size());
    // mono_array_setref stores through the collector's write barrier, as a reference put into a
    // managed array requires.
    for (size_t i = 0; i < inputs.size(); ++i)
        mono_array_setref(array, i, NewDescription(klass, inputs[i]));
    return reinterpret_cast<ScriptingArrayPtr>(array);
}

// Lets a script tell an unknown name from an input that merely holds false or 0, since the getters
// below give the same answer for both.
bool ProceduralMaterial_CUSTOM_HasProceduralProperty(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    // Thanks to the short circuit the name is converted only when there is a material to ask.
    return material != nullptr && material->HasProceduralProperty(Text(name));
}

// False has three possible causes: the input is off, the name is unknown, or the material is
// missing, in which case the exception is raised as well.
bool ProceduralMaterial_CUSTOM_GetProceduralBoolean(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    return material != nullptr && material->GetProceduralBoolean(Text(name));
}

// There is no return value, so a misspelt name passes without a sign; HasProceduralProperty is the
// way to find out beforehand.
void ProceduralMaterial_CUSTOM_SetProceduralBoolean(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name, bool value)
{
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->SetProceduralBoolean(Text(name), value);
}

float ProceduralMaterial_CUSTOM_GetProceduralFloat(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    // Both branches must give a float, and the missing material is answered with the same 0 as an
    // unknown name.
    return material != nullptr ? material->GetProceduralFloat(Text(name)) : 0.0f;
}

void ProceduralMaterial_CUSTOM_SetProceduralFloat(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name, float value)
{
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->SetProceduralFloat(Text(name), value);
}

// Always works with four components, whatever the size of the input. The native getter writes into
// a plain array, and the managed vector is put together from it afterwards.
Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    // The zeros are the answer for an unknown name or a missing material, because the return
    // statement reads all four elements whether or not the getter wrote them.
    float value[4] = {0, 0, 0, 0};
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->GetProceduralVector(Text(name), value);
    return Vector4f(value[0], value[1], value[2], value[3]);
}

void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name,
                                                                 const Vector4f* value)
{
    if (ProceduralMaterial* material = NativeOrRaise<ProceduralMaterial>(self))
    {
        // Components are laid out as x, y, z, w at indices 0 to 3, the order in which the getter
        // reads them back. The vector is read only after the material is known to exist.
        const float components[4] = {value->x, value->y, value->z, value->w};
        material->SetProceduralVector(Text(name), components);
    }
}

// Colours have no storage path of their own: this reads through GetProceduralVector, just as the
// vector getter does. The red, green, blue and alpha channels are elements 0 to 3, so a colour (1,
// 0.5, 0, 1) corresponds to a vector with x 1, y 0.5, z 0 and w 1.
ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    // Alpha starts at 0 too, so an unknown name gives a fully transparent black and not an opaque
    // one.
    float value[4] = {0, 0, 0, 0};
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->GetProceduralVector(Text(name), value);
    return ColorRGBAf(value[0], value[1], value[2], value[3]);
}

void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name,
                                                                const ColorRGBAf* value)
{
    if (ProceduralMaterial* material = NativeOrRaise<ProceduralMaterial>(self))
    {
        // Red goes to index 0 and alpha to index 3, matching the getter. The channels are handed
        // on without clamping or any change of colour space.
        const float components[4] = {value->r, value->g, value->b, value->a};
        material->SetProceduralVector(Text(name), components);
    }
}

int ProceduralMaterial_CUSTOM_GetProceduralEnum(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    // An unknown name answers 0 like the other getters; the native -1 stays
    // for an enumeration whose value matches none of its items.
    ProceduralMaterial* material = self.NativeOrRaise();
    // With no material there is nothing to look the name up in, so 0 is returned beside the
    // exception.
    if (material == nullptr)
        return 0;
    const std::string input = Text(name);
    // Existence is asked first so that -1 keeps a single meaning for scripts. The name was
    // converted once above and serves both calls.
    return material->HasProceduralProperty(input) ? material->GetProceduralEnum(input) : 0;
}

// The number goes on unchecked. A script should pass the value of an item, and what happens to one
// that fits no item is decided by the native setter.
void ProceduralMaterial_CUSTOM_SetProceduralEnum(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name, int value)
{
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->SetProceduralEnum(Text(name), value);
}

ScriptingRef<Texture2D> ProceduralMaterial_CUSTOM_GetProceduralTexture(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    // No material and no texture both end up as null here, which lets the next line treat them
    // alike.
    Texture2D* texture = material != nullptr ? material->GetProceduralTexture(Text(name)) : nullptr;
    // Only a real texture is converted to its managed object; the null case is settled here and
    // does not depend on the converter.
    return texture != nullptr ? ObjectToScriptingObject(texture) : nullptr;
}

void ProceduralMaterial_CUSTOM_SetProceduralTexture(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name,
                                                    ScriptingRef<Texture2D> texture)
{
    // A null texture is not refused but handed on as null, so a script can assign null to the
    // input. The test comes before the conversion, which then runs only on a managed object that
    // is there.
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->SetProceduralTexture(
            Text(name), texture != nullptr ? ObjectCast<Texture2D>(ScriptingObjectToObject(texture)) : nullptr);
}

// Reports the mark that CacheProceduralProperty sets for one input. It is a separate question from
// isCachedDataAvailable, which asks SubstanceCache about the material as a whole.
bool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    return material != nullptr && material->IsProceduralPropertyCached(Text(name));
}

void ProceduralMaterial_CUSTOM_CacheProceduralProperty(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name, bool value)
{
    // The bool turns caching of this one input on or off, so the same call serves for both
    // directions.
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->CacheProceduralProperty(Text(name), value);
}

void ProceduralMaterial_CUSTOM_ClearCache(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return;
    // Takes no input name: this acts on the material's cache as a whole, in contrast to the calls
    // above that deal with one input.
    material->ClearCache();
}

// Getter and setter of the cache size use native methods with different names,
// GetGenerationCacheSize and SetCacheSize. Both exchange the managed enum value and not a number
// of bytes worked out here.
ORVIX_BINDING_GET(ProceduralMaterial, ProceduralMaterial_Get_Custom_PropCacheSize, ScriptingEnum<ManagedEnum::ProceduralCacheSize>, native->GetGenerationCacheSize())
ORVIX_BINDING_SET(ProceduralMaterial, ProceduralMaterial_Set_Custom_PropCacheSize, ScriptingEnum<ManagedEnum::ProceduralCacheSize>, native->SetCacheSize(value))
ORVIX_BINDING_GET(ProceduralMaterial, ProceduralMaterial_Get_Custom_PropAnimationUpdateRate, int,
                  native->GetAnimationUpdateRate())
ORVIX_BINDING_SET(ProceduralMaterial, ProceduralMaterial_Set_Custom_PropAnimationUpdateRate, int,
                  native->SetAnimationUpdateRate(value))

void ProceduralMaterial_CUSTOM_RebuildTextures(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return;
    // Only asks for the rebuild and does not wait for it. A script that needs the finished
    // textures can poll isProcessing or use the immediate form below.
    material->RebuildTextures();
}

// Returns once the rebuild is done, by one of two routes that depend on whether a substance system
// exists.
void ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // With no system there is nothing to queue the work or wait on, so the material does the
    // generation itself within this call.
    if (system == nullptr)
    {
        material->RebuildTexturesImmediately();
        return;
    }
    // The request has to come before the wait: waiting first would find only older work and return
    // before the new rebuild was asked for. The wait names this material, so the caller is held up
    // on its account.
    material->RebuildTextures();
    system->WaitFor(material);
}

bool ProceduralMaterial_Get_Custom_PropIsProcessing(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    SubstanceSystem* system = GetSubstanceSystem();
    // Without a substance system nothing can be queued, so the answer is false. The material is
    // resolved before this line, so a destroyed one still raises its exception even when there is
    // no system.
    return material != nullptr && system != nullptr && system->IsProcessing(material);
}

// Scripts cannot stop queued generations: the call is kept for them and does nothing.
void ProceduralMaterial_CUSTOM_StopRebuilds()
{
}

ORVIX_BINDING_GET(ProceduralMaterial, ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable, bool,
                  SubstanceCache::IsAvailable(*native))

bool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(ScriptingRef<ProceduralMaterial> self)
{
    // Two sources are consulted, the older flag and then the loading behaviour, and the flag wins.
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return false;
    // The mask picks out one bit: flags 0x6 contain 0x4 and give true, while 0x3 does not and goes
    // on to the behaviour. Data that carries the bit is reported as generated at load whatever its
    // behaviour says.
    if (material->GetFlags() & kFlagGenerateAtLoadOlder)
        return true;
    const int behavior = material->GetLoadingBehavior();
    // Behaviours 0 and 5 count as not generated at load and the rest do, so 1, 2, 3 and 4 all give
    // true.
    return behavior != 0 && behavior != 5;
}

// The bool can express only two of the behaviours, so writing true passes 1 and writing false
// passes 0. A material on behaviour 3 already reads as true, yet assigning true to it asks for 1.
// The full behaviour is offered to scripts through a getter only.
ORVIX_BINDING_SET(ProceduralMaterial, ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated, bool,
                  native->SetLoadingBehavior(value ? 1 : 0))
ORVIX_BINDING_GET(ProceduralMaterial, ProceduralMaterial_Get_Custom_PropLoadingBehavior, ScriptingEnum<ManagedEnum::ProceduralLoadingBehavior>, native->GetLoadingBehavior())

bool ProceduralMaterial_Get_Custom_PropIsSupported()
{
    // A constant that needs no material: the property is static and there is no self to resolve,
    // so it cannot raise.
    return true;
}

// Processor usage belongs to the class and not to one material, hence no self here. What is read
// applies to procedural materials in general.
ScriptingEnum<ManagedEnum::ProceduralProcessorUsage> ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage()
{
    return ProceduralMaterial::GetProcessorUsage();
}

void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(ScriptingEnum<ManagedEnum::ProceduralProcessorUsage> value)
{
    // Changes the setting shared by the whole class, so a script that sets it through one
    // material's code affects the others as well.
    ProceduralMaterial::SetProcessorUsage(value);
}

ScriptingStringPtr ProceduralMaterial_Get_Custom_PropPreset(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    // A missing material gives a null string, while an existing one gives a string object, even if
    // the preset text is empty. The characters are turned into the managed string within this
    // statement, before any temporary from GetPreset ends.
    return material != nullptr ? ScriptingStringNew(material->GetPreset().c_str()) : nullptr;
}

void ProceduralMaterial_Set_Custom_PropPreset(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr value)
{
    // The whole preset travels as one text in the form the getter returns. Reading it is left to
    // SetPreset, and no success or failure is reported back to the script.
    if (ProceduralMaterial* material = self.NativeOrRaise())
        material->SetPreset(Text(value));
}

// Collects the managed objects of all outputs first and then makes the array in one step, since
// the helper wants a pointer and a count.
ScriptingArrayOf<Texture> ProceduralMaterial_CUSTOM_GetGeneratedTextures(ScriptingRef<ProceduralMaterial> self)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return nullptr;
    std::vector<ScriptingObjectPtr> textures;
    // An output without a texture is kept as a null element and not skipped, so positions in the
    // array agree with positions in the material's list. With outputs A, none and B, the script
    // gets A, null, B.
    for (ProceduralTexture* texture : material->GetTextureOutputs())
        textures.push_back(texture != nullptr ? ObjectToScriptingObject(texture) : nullptr);
    // The array is made with the class of the Texture base type, which is what the binding
    // promises its caller, although the elements come from procedural textures.
    return CreateScriptingArray(textures.data(), textures.size(), GetScriptingClassOfClassID(ClassID_Texture));
}

ScriptingRef<ProceduralTexture> ProceduralMaterial_CUSTOM_GetGeneratedTexture(ScriptingRef<ProceduralMaterial> self, ScriptingStringPtr name)
{
    ProceduralMaterial* material = self.NativeOrRaise();
    if (material == nullptr)
        return nullptr;
    // Converted once before the loop, so the managed string is not translated again for every
    // output.
    const std::string wanted = Text(name);
    // The comparison is exact, so case matters and parts of a name do not match. If two outputs
    // share a name, the first in the list is returned. Empty outputs are passed over here because
    // they have no name to ask for.
    for (ProceduralTexture* texture : material->GetTextureOutputs())
        if (texture != nullptr && wanted == texture->GetName())
            return ObjectToScriptingObject(texture);
    return nullptr;
}

// The inner brackets are needed: != binds more tightly than &, and without them the flags would be
// masked with the result of a comparison instead of with kFlagReadable.
ORVIX_BINDING_GET(ProceduralMaterial, ProceduralMaterial_Get_Custom_PropIsReadable, bool,
                  (native->GetFlags() & ProceduralMaterial::kFlagReadable) != 0)
ORVIX_BINDING_SET(ProceduralMaterial, ProceduralMaterial_Set_Custom_PropIsReadable, bool, native->SetReadable(value))

ORVIX_BINDING_GET(ProceduralTexture, ProceduralTexture_CUSTOM_GetProceduralOutputType, ScriptingEnum<ManagedEnum::ProceduralOutputType>, native->GetType())
ORVIX_BINDING_GET(ProceduralTexture, ProceduralTexture_Get_Custom_PropHasAlpha, bool, native->HasAlpha())
ORVIX_BINDING_GET(ProceduralTexture, ProceduralTexture_CUSTOM_HasBeenGenerated, bool, native->HasBeenGenerated())

ScriptingRef<ProceduralMaterial> ProceduralTexture_CUSTOM_GetProceduralMaterial(ScriptingRef<ProceduralTexture> self)
{
    ProceduralTexture* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return nullptr;
    // The owner may be absent even when the texture exists. That gives a plain null with no
    // exception, because only the texture itself was required to be there.
    ProceduralMaterial* material = texture->GetMaterialReference();
    return material != nullptr ? ObjectToScriptingObject(material) : nullptr;
}

// Picks one of two formats that the texture can report, depending on the loading behaviour of the
// material that owns it.
ScriptingEnum<ManagedEnum::TextureFormat> ProceduralTexture_Get_Custom_PropFormat(ScriptingRef<ProceduralTexture> self)
{
    ProceduralTexture* texture = self.NativeOrRaise();
    // The return type is an enum, so a missing texture is answered with the number 0 beside the
    // exception.
    if (texture == nullptr)
        return 0;
    const ProceduralMaterial* material = texture->GetMaterialReference();
    // A texture without a material is treated as behaviour 0 and so reports its own texture
    // format.
    const int behavior = material != nullptr ? material->GetLoadingBehavior() : 0;
    // Behaviours 2 and 3 report the uploaded format, the others the texture format. A material on
    // 1, for instance, takes the second branch.
    return behavior == 2 || behavior == 3 ? texture->GetUploadedFormat() : texture->GetTextureFormat();
}

// Every pixel of level 0, read from the origin: the script's block arguments
// are not used. A texture that cannot give its pixels (not readable, not
// raw) leaves the colours zero, as reported by the texture.
ScriptingArrayOf<ColorRGBA32> ProceduralTexture_CUSTOM_GetPixels32(ScriptingRef<ProceduralTexture> self, int /*x*/, int /*y*/, int /*blockWidth*/,
                                                       int /*blockHeight*/)
{
    ProceduralTexture* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return nullptr;
    // Each side is raised to at least 1, so a texture whose data size is still 0 by 0 yields an
    // array with one colour and not an empty one.
    const int width = std::max(texture->GetDataWidth(), 1);
    const int height = std::max(texture->GetDataHeight(), 1);
    // Widening before the multiplication keeps the product from overflowing an int: 65536 by 32768
    // is 2147483648, one more than a 32-bit int can hold.
    const int64_t count = int64_t(width) * int64_t(height);
    ScriptingArrayPtr colors =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().color32, sizeof(ColorRGBA32), size_t(count));
    // The texture writes straight into the managed array through the address of its first element.
    // The width and height passed here must be the ones that sized the array, or the writes would
    // not fit it. The address is taken only if the allocation gave an array.
    if (colors != nullptr)
        texture->GetPixels32(0, 0, width, height,
                             static_cast<ColorRGBA32*>(GetScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBA32))));
    return colors;
}

void RegisterInternalCalls_OrvixEngineProceduralMaterial()
{
    // Two managed classes are registered in this one table, and the ProceduralTexture entries
    // stand at the end. The vector and colour setters take their value by address and carry the
    // INTERNAL_CALL_ prefix, while their getters return by value under the plain name. The loading
    // behaviour is bound as a single getter because it has no setter, and StopRebuilds stays
    // listed so that scripts calling it still find it.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
                         &ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions),
        BindInternalCall("OrvixEngine.ProceduralMaterial::HasProceduralProperty",
                         &ProceduralMaterial_CUSTOM_HasProceduralProperty),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralBoolean",
                         &ProceduralMaterial_CUSTOM_GetProceduralBoolean),
        BindInternalCall("OrvixEngine.ProceduralMaterial::SetProceduralBoolean",
                         &ProceduralMaterial_CUSTOM_SetProceduralBoolean),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralFloat", &ProceduralMaterial_CUSTOM_GetProceduralFloat),
        BindInternalCall("OrvixEngine.ProceduralMaterial::SetProceduralFloat", &ProceduralMaterial_CUSTOM_SetProceduralFloat),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralVector", &ProceduralMaterial_CUSTOM_GetProceduralVector),
        BindInternalCall("OrvixEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
                         &ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralColor", &ProceduralMaterial_CUSTOM_GetProceduralColor),
        BindInternalCall("OrvixEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
                         &ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralEnum", &ProceduralMaterial_CUSTOM_GetProceduralEnum),
        BindInternalCall("OrvixEngine.ProceduralMaterial::SetProceduralEnum", &ProceduralMaterial_CUSTOM_SetProceduralEnum),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetProceduralTexture",
                         &ProceduralMaterial_CUSTOM_GetProceduralTexture),
        BindInternalCall("OrvixEngine.ProceduralMaterial::SetProceduralTexture",
                         &ProceduralMaterial_CUSTOM_SetProceduralTexture),
        BindInternalCall("OrvixEngine.ProceduralMaterial::IsProceduralPropertyCached",
                         &ProceduralMaterial_CUSTOM_IsProceduralPropertyCached),
        BindInternalCall("OrvixEngine.ProceduralMaterial::CacheProceduralProperty",
                         &ProceduralMaterial_CUSTOM_CacheProceduralProperty),
        BindInternalCall("OrvixEngine.ProceduralMaterial::ClearCache", &ProceduralMaterial_CUSTOM_ClearCache),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "cacheSize", ProceduralMaterial_Get_Custom_PropCacheSize,
                            ProceduralMaterial_Set_Custom_PropCacheSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "animationUpdateRate",
                            ProceduralMaterial_Get_Custom_PropAnimationUpdateRate,
                            ProceduralMaterial_Set_Custom_PropAnimationUpdateRate),
        BindInternalCall("OrvixEngine.ProceduralMaterial::RebuildTextures", &ProceduralMaterial_CUSTOM_RebuildTextures),
        BindInternalCall("OrvixEngine.ProceduralMaterial::RebuildTexturesImmediately",
                         &ProceduralMaterial_CUSTOM_RebuildTexturesImmediately),
        BindInternalCall("OrvixEngine.ProceduralMaterial::get_isProcessing", &ProceduralMaterial_Get_Custom_PropIsProcessing),
        BindInternalCall("OrvixEngine.ProceduralMaterial::StopRebuilds", &ProceduralMaterial_CUSTOM_StopRebuilds),
        BindInternalCall("OrvixEngine.ProceduralMaterial::get_isCachedDataAvailable",
                         &ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "isLoadTimeGenerated",
                            ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated,
                            ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated),
        BindInternalCall("OrvixEngine.ProceduralMaterial::get_loadingBehavior",
                         &ProceduralMaterial_Get_Custom_PropLoadingBehavior),
        BindInternalCall("OrvixEngine.ProceduralMaterial::get_isSupported", &ProceduralMaterial_Get_Custom_PropIsSupported),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "substanceProcessorUsage",
                            ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage,
                            ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "preset", ProceduralMaterial_Get_Custom_PropPreset,
                            ProceduralMaterial_Set_Custom_PropPreset),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetGeneratedTextures",
                         &ProceduralMaterial_CUSTOM_GetGeneratedTextures),
        BindInternalCall("OrvixEngine.ProceduralMaterial::GetGeneratedTexture",
                         &ProceduralMaterial_CUSTOM_GetGeneratedTexture),
        ORVIX_BIND_PROPERTY("OrvixEngine.ProceduralMaterial", "isReadable", ProceduralMaterial_Get_Custom_PropIsReadable,
                            ProceduralMaterial_Set_Custom_PropIsReadable),
        BindInternalCall("OrvixEngine.ProceduralTexture::GetProceduralOutputType",
                         &ProceduralTexture_CUSTOM_GetProceduralOutputType),
        BindInternalCall("OrvixEngine.ProceduralTexture::GetProceduralMaterial",
                         &ProceduralTexture_CUSTOM_GetProceduralMaterial),
        BindInternalCall("OrvixEngine.ProceduralTexture::get_hasAlpha", &ProceduralTexture_Get_Custom_PropHasAlpha),
        BindInternalCall("OrvixEngine.ProceduralTexture::HasBeenGenerated", &ProceduralTexture_CUSTOM_HasBeenGenerated),
        BindInternalCall("OrvixEngine.ProceduralTexture::get_format", &ProceduralTexture_Get_Custom_PropFormat),
        BindInternalCall("OrvixEngine.ProceduralTexture::GetPixels32", &ProceduralTexture_CUSTOM_GetPixels32),
    };
    // The entry count comes from the size of the array after macro expansion, so it follows any
    // change to the table. The table is static and stays in memory after this function returns.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
