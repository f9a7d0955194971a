// Internal calls of OrvixEngine.TextGenerator: one TextGeneratorData per
// managed generator, kept in its field "m_NativeGenerator".

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"

using TextRenderingPrivate::TextGeneratorData;
using TextRenderingPrivate::UICharInfo;
using TextRenderingPrivate::UILineInfo;

static_assert(sizeof(UIVertex) == 60, "the managed UIVertex");
static_assert(sizeof(UICharInfo) == 12, "the managed UICharInfo");
static_assert(sizeof(UILineInfo) == 8, "the managed UILineInfo");

namespace
{
// The record behind the generator; a missing one raises "GetRef".
constexpr char kGeneratorRecordField[] = "m_NativeGenerator";
using ScriptingTextGenerator =
    ScriptingFieldRecordRef<ManagedClass::TextGenerator, TextGeneratorData, kGeneratorRecordField>;

// Copies the records into a List<T> of the value type: its item array is
// reused when long enough, else replaced by one of exactly the needed length.
void FillValueList(ScriptingObjectPtr list, const void* records, size_t count, size_t recordSize, const char* className)
{
    const ManagedListSlots slots = GetManagedListSlots(list);
    if (slots.items == nullptr)
    {
        RaiseArgumentException("The results list is not a list of %s", className);
        return;
    }
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, slots.items, sizeof(items));
    if (items == nullptr || GetScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(GetOrvixEngineClass(className, false), recordSize, count);
        if (items == nullptr)
            return;
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(slots.items), reinterpret_cast<ScriptingObjectPtr>(items));
    }
    if (count != 0)
        memcpy(GetScriptingArrayElementPtr(items, 0, recordSize), records, count * recordSize);
    SetManagedListCount(slots, count);
}

ScriptingArrayPtr NewValueArray(const void* records, size_t count, size_t recordSize, const char* className)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetOrvixEngineClass(className, false), recordSize, count);
    if (array != nullptr && count != 0)
        memcpy(GetScriptingArrayElementPtr(array, 0, recordSize), records, count * recordSize);
    return array;
}

template<class T>
void FillList(ScriptingTextGenerator self, ScriptingObjectPtr list, dynamic_array<T> TextGeneratorData::*member,
              const char* className)
{
    if (list == nullptr)
    {
        RaiseArgumentException("The results list cannot be null");
        return;
    }
    if (TextGeneratorData* data = self.RecordOrRaise("GetRef"))
    {
        // A generation that failed (no font) leaves the previous records behind;
        // they are not this generation's results.
        const dynamic_array<T>& records = data->*member;
        FillValueList(list, records.data(), data->populated ? records.size() : 0, sizeof(T), className);
    }
}

template<class T>
ScriptingArrayPtr NewArray(ScriptingTextGenerator self, dynamic_array<T> TextGeneratorData::*member, size_t count,
                           const char* className)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    if (data == nullptr)
        return nullptr;
    const dynamic_array<T>& records = data->*member;
    const size_t n = data->populated ? std::min(count, records.size()) : 0;
    return NewValueArray(records.data(), n, sizeof(T), className);
}
}

void TextGenerator_CUSTOM_Init(ScriptingTextGenerator self)
{
    ORVIX_ICALL_GUARD_BEGIN
    void** slot = self.Slot();
    if (slot == nullptr)
        return;
    ReplaceOwnedPointerFieldRecord(slot, new TextGeneratorData());
    ORVIX_ICALL_GUARD_END
}

// The pointer is cleared with the record, so a second dispose (the finalizer
// after Dispose) does nothing and later calls raise instead of reading freed memory.
void TextGenerator_CUSTOM_Dispose_cpp(ScriptingTextGenerator self)
{
    void** slot = self.Slot();
    if (slot != nullptr)
        ReplaceOwnedPointerFieldRecord<TextGeneratorData>(slot, nullptr);
}

bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingTextGenerator self, ScriptingStringPtr text, ScriptingRef<TextRenderingPrivate::Font> font, ColorRGBAf* color, int fontSize,
    float lineSpacing, ScriptingEnum<ManagedEnum::FontStyle> style, bool richText, bool bestFit, int bestFitMinSize, int bestFitMaxSize,
    int verticalOverflow, int horizontalOverflow, bool updateBounds, ScriptingEnum<ManagedEnum::TextAnchor> anchor, float extentsX, float extentsY,
    float pivotX, float pivotY, bool generateOutOfBounds)
{
    ORVIX_ICALL_GUARD_BEGIN
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    if (data == nullptr)
        return false;
    TextRenderingPrivate::UITextSettings settings;
    settings.color = color != nullptr ? ColorRGBA32::FromColor(*color) : ColorRGBA32(255, 255, 255, 255);
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.style = style;
    settings.richText = richText;
    settings.bestFit = bestFit;
    settings.minSize = bestFitMinSize;
    settings.maxSize = bestFitMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds;

    TextRenderingPrivate::Font* native =
        font != nullptr ? ObjectCast<TextRenderingPrivate::Font>(ScriptingObjectToObject(font)) : nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    const uint16_t* units = text != nullptr ? runtime.GetStringChars(text) : nullptr;
    const int length = units != nullptr ? static_cast<int>(runtime.GetStringLength(text)) : 0;
    const uint16_t empty = 0;
    TextRenderingPrivate::PopulateTextGenerator(*data, units != nullptr ? units : &empty, length, native, settings);
    return data->populated;
    ORVIX_ICALL_GUARD_END
    return false;
}

Rectf TextGenerator_Get_Custom_PropRectExtents(ScriptingTextGenerator self)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr ? Rectf(0.0f, 0.0f, data->extentsWidth, data->extentsHeight) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

int TextGenerator_Get_Custom_PropVertexCount(ScriptingTextGenerator self)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr && data->populated ? data->vertexCount : 0;
}

int TextGenerator_Get_Custom_PropCharacterCount(ScriptingTextGenerator self)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr && data->populated ? static_cast<int>(data->characters.size()) : 0;
}

int TextGenerator_Get_Custom_PropLineCount(ScriptingTextGenerator self)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr && data->populated ? static_cast<int>(data->lines.size()) : 0;
}

int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(ScriptingTextGenerator self)
{
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr ? data->fontSizeUsedForBestFit : 0;
}

void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingTextGenerator self, ScriptingObjectPtr list)
{
    ORVIX_ICALL_GUARD_BEGIN
    FillList(self, list, &TextGeneratorData::vertices, "UIVertex");
    ORVIX_ICALL_GUARD_END
}

void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingTextGenerator self, ScriptingObjectPtr list)
{
    ORVIX_ICALL_GUARD_BEGIN
    FillList(self, list, &TextGeneratorData::characters, "UICharInfo");
    ORVIX_ICALL_GUARD_END
}

void TextGenerator_CUSTOM_GetLinesInternal(ScriptingTextGenerator self, ScriptingObjectPtr list)
{
    ORVIX_ICALL_GUARD_BEGIN
    FillList(self, list, &TextGeneratorData::lines, "UILineInfo");
    ORVIX_ICALL_GUARD_END
}

ScriptingArrayPtr TextGenerator_CUSTOM_GetVerticesArray(ScriptingTextGenerator self)
{
    ORVIX_ICALL_GUARD_BEGIN
    TextGeneratorData* data = self.RecordOrRaise("GetRef");
    return data != nullptr ? NewArray(self, &TextGeneratorData::vertices, static_cast<size_t>(data->vertexCount), "UIVertex")
                           : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr TextGenerator_CUSTOM_GetCharactersArray(ScriptingTextGenerator self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return NewArray(self, &TextGeneratorData::characters, SIZE_MAX, "UICharInfo");
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr TextGenerator_CUSTOM_GetLinesArray(ScriptingTextGenerator self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return NewArray(self, &TextGeneratorData::lines, SIZE_MAX, "UILineInfo");
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void RegisterInternalCalls_OrvixEngineTextGenerator()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.TextGenerator::Init", &TextGenerator_CUSTOM_Init),
        BindInternalCall("OrvixEngine.TextGenerator::Dispose_cpp", &TextGenerator_CUSTOM_Dispose_cpp),
        BindInternalCall("OrvixEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                         &TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp),
        BindInternalCall("OrvixEngine.TextGenerator::get_rectExtents", &TextGenerator_Get_Custom_PropRectExtents),
        BindInternalCall("OrvixEngine.TextGenerator::get_vertexCount", &TextGenerator_Get_Custom_PropVertexCount),
        BindInternalCall("OrvixEngine.TextGenerator::GetVerticesInternal", &TextGenerator_CUSTOM_GetVerticesInternal),
        BindInternalCall("OrvixEngine.TextGenerator::GetVerticesArray", &TextGenerator_CUSTOM_GetVerticesArray),
        BindInternalCall("OrvixEngine.TextGenerator::get_characterCount", &TextGenerator_Get_Custom_PropCharacterCount),
        BindInternalCall("OrvixEngine.TextGenerator::GetCharactersInternal", &TextGenerator_CUSTOM_GetCharactersInternal),
        BindInternalCall("OrvixEngine.TextGenerator::GetCharactersArray", &TextGenerator_CUSTOM_GetCharactersArray),
        BindInternalCall("OrvixEngine.TextGenerator::get_lineCount", &TextGenerator_Get_Custom_PropLineCount),
        BindInternalCall("OrvixEngine.TextGenerator::GetLinesInternal", &TextGenerator_CUSTOM_GetLinesInternal),
        BindInternalCall("OrvixEngine.TextGenerator::GetLinesArray", &TextGenerator_CUSTOM_GetLinesArray),
        BindInternalCall("OrvixEngine.TextGenerator::get_fontSizeUsedForBestFit",
                         &TextGenerator_Get_Custom_PropFontSizeUsedForBestFit),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
