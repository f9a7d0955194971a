#include "Runtime/iOSPlatform/Device/NotificationConversion.h"

#include <cstdint>
#include <cstring>

#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// DateTime keeps its ticks in the low 62 bits of its one 64-bit field, its
// kind in the top two (0: unspecified).
const int64_t kNotificationReferenceDateTicks = 631139040000000000LL;
const uint64_t kDateTimeTicksMask = 0x3FFFFFFFFFFFFFFFULL;
const int64_t kDateTimeMaxTicks = 3155378975999999999LL; // 9999-12-31 23:59:59.9999999

// A platform date's ticks, kept inside the range a DateTime can hold: a
// payload may carry any date (or none that is a number), and the last date
// comes back from its seconds a little past the end.
uint64_t DateTimeTicksFromSeconds(double seconds)
{
    const double offset = seconds * 10000000.0;
    if (!(offset + kNotificationReferenceDateTicks > 0.0))
        return 0;
    if (offset + kNotificationReferenceDateTicks >= static_cast<double>(kDateTimeMaxTicks))
        return kDateTimeMaxTicks;
    const int64_t ticks = static_cast<int64_t>(offset) + kNotificationReferenceDateTicks;
    return static_cast<uint64_t>(ticks < 0 ? 0 : ticks > kDateTimeMaxTicks ? kDateTimeMaxTicks : ticks);
}

struct NotificationConversionClasses
{
    ScriptingClassPtr boolean, byte, int32, int64, single, doubleClass, string, dateTime;
    ScriptingClassPtr dictionary, list, enumerable, enumerator, dictionaryEnumerator, collection;
    ScriptingClassPtr hashtable, arrayList;

    NotificationConversionClasses()
    {
        const char* core = "mscorlib.dll";
        boolean = ScriptingClassFromName(core, "System", "Boolean");
        byte = ScriptingClassFromName(core, "System", "Byte");
        int32 = ScriptingClassFromName(core, "System", "Int32");
        int64 = ScriptingClassFromName(core, "System", "Int64");
        single = ScriptingClassFromName(core, "System", "Single");
        doubleClass = ScriptingClassFromName(core, "System", "Double");
        string = ScriptingClassFromName(core, "System", "String");
        dateTime = ScriptingClassFromName(core, "System", "DateTime");
        dictionary = ScriptingClassFromName(core, "System.Collections", "IDictionary");
        list = ScriptingClassFromName(core, "System.Collections", "IList");
        enumerable = ScriptingClassFromName(core, "System.Collections", "IEnumerable");
        enumerator = ScriptingClassFromName(core, "System.Collections", "IEnumerator");
        dictionaryEnumerator = ScriptingClassFromName(core, "System.Collections", "IDictionaryEnumerator");
        collection = ScriptingClassFromName(core, "System.Collections", "ICollection");
        hashtable = ScriptingClassFromName(core, "System.Collections", "Hashtable");
        arrayList = ScriptingClassFromName(core, "System.Collections", "ArrayList");
    }
};

// Looked up on each conversion: a domain reload makes new classes.
NotificationConversionClasses LookUpConversionClasses()
{
    return NotificationConversionClasses();
}

bool RaiseInvalidKeyValue(bool& failed)
{
    if (!failed)
        RaiseOrvixException("Invalid key/value type.");
    failed = true;
    return false;
}

bool IsInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    ScriptingClassPtr own = ScriptingObjectGetClass(object);
    return own != nullptr && klass != nullptr && (own == klass || ScriptingClassIsSubclassOf(own, klass));
}

// Calls the object's implementation of an interface method (value-type
// implementations take the unboxed value as their instance). Null, with
// `ok` false, when the method is missing or throws.
ScriptingObjectPtr CallInterfaceMethod(ScriptingObjectPtr object, ScriptingClassPtr interfaceClass, const char* name,
                                       int parameterCount, void** arguments, bool& ok)
{
    // Interface methods are abstract: looked up among the interface's own declarations.
    dynamic_array<ScriptingMethod> declarations;
    ScriptingClassGetMethods(interfaceClass, declarations);
    ScriptingMethodPtr declared = nullptr;
    for (size_t i = 0; i < declarations.size() && declared == nullptr; ++i)
    {
        ScriptingMethodPtr candidate = declarations[i].method;
        if (candidate != nullptr && strcmp(ScriptingMethodGetName(candidate), name) == 0 &&
            ScriptingMethodGetParamCount(candidate) == parameterCount)
            declared = candidate;
    }
    ScriptingMethod implementation;
    if (declared == nullptr)
    {
        ok = false;
        return nullptr;
    }
    ScriptingObjectGetVirtualMethod(implementation, object, declared);
    if (implementation.method == nullptr)
    {
        ok = false;
        return nullptr;
    }
    ScriptingObjectPtr self = object;
    if (ScriptingClassIsValueType(ScriptingObjectGetClass(object)))
        self = static_cast<ScriptingObjectPtr>(ScriptingValueUnbox(object));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(implementation.method, self, arguments, &exception);
    ok = exception == nullptr;
    return result;
}

template<class T>
T UnboxAs(ScriptingObjectPtr boxed)
{
    return *static_cast<T*>(ScriptingValueUnbox(boxed));
}

std::unique_ptr<PlistValue> MakeNumber(PlistValue::Kind kind, char typeCode)
{
    std::unique_ptr<PlistValue> number(new PlistValue(kind));
    number->numberType = typeCode;
    return number;
}

std::unique_ptr<PlistValue> ToNSObject(const NotificationConversionClasses& classes, ScriptingObjectPtr value, int depth,
                                       bool& failed);

std::unique_ptr<PlistValue> DictionaryToNS(const NotificationConversionClasses& classes, ScriptingObjectPtr dictionary,
                                           int depth, bool& failed)
{
    std::unique_ptr<PlistValue> result(new PlistValue(PlistValue::kDictionary));
    bool ok = true;
    ScriptingObjectPtr enumerator = CallInterfaceMethod(dictionary, classes.dictionary, "GetEnumerator", 0, nullptr, ok);
    if (!ok || enumerator == nullptr)
    {
        RaiseInvalidKeyValue(failed);
        return nullptr;
    }
    for (;;)
    {
        ScriptingObjectPtr more = CallInterfaceMethod(enumerator, classes.enumerator, "MoveNext", 0, nullptr, ok);
        if (!ok || more == nullptr)
        {
            RaiseInvalidKeyValue(failed);
            return nullptr;
        }
        if (!UnboxAs<bool>(more))
            return result;
        ScriptingObjectPtr key = CallInterfaceMethod(enumerator, classes.dictionaryEnumerator, "get_Key", 0, nullptr, ok);
        ScriptingObjectPtr item =
            ok ? CallInterfaceMethod(enumerator, classes.dictionaryEnumerator, "get_Value", 0, nullptr, ok) : nullptr;
        if (!ok || key == nullptr || ScriptingObjectGetClass(key) != classes.string)
        {
            RaiseInvalidKeyValue(failed);
            return nullptr;
        }
        std::unique_ptr<PlistValue> converted = ToNSObject(classes, item, depth + 1, failed);
        if (failed)
            return nullptr;
        if (converted != nullptr)
            result->entries.emplace_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(key)),
                                         std::move(converted));
    }
}

std::unique_ptr<PlistValue> ListToNS(const NotificationConversionClasses& classes, ScriptingObjectPtr list, int depth,
                                     bool& failed)
{
    bool ok = true;
    ScriptingObjectPtr boxedCount = CallInterfaceMethod(list, classes.collection, "get_Count", 0, nullptr, ok);
    if (!ok || boxedCount == nullptr)
    {
        RaiseInvalidKeyValue(failed);
        return nullptr;
    }
    const int count = UnboxAs<int32_t>(boxedCount);
    std::vector<ScriptingObjectPtr> elements;
    for (int32_t i = 0; i < count; ++i)
    {
        void* arguments[] = {&i};
        ScriptingObjectPtr element = CallInterfaceMethod(list, classes.list, "get_Item", 1, arguments, ok);
        if (!ok)
        {
            RaiseInvalidKeyValue(failed);
            return nullptr;
        }
        elements.push_back(element);
    }
    // A list that starts with a byte is data, and then holds bytes only.
    if (!elements.empty() && elements[0] != nullptr && ScriptingObjectGetClass(elements[0]) == classes.byte)
    {
        std::unique_ptr<PlistValue> data(new PlistValue(PlistValue::kData));
        data->data.reserve(elements.size());
        for (ScriptingObjectPtr element : elements)
        {
            if (element == nullptr || ScriptingObjectGetClass(element) != classes.byte)
            {
                RaiseInvalidKeyValue(failed);
                return nullptr;
            }
            data->data.push_back(UnboxAs<uint8_t>(element));
        }
        return data;
    }
    std::unique_ptr<PlistValue> array(new PlistValue(PlistValue::kArray));
    for (ScriptingObjectPtr element : elements)
    {
        std::unique_ptr<PlistValue> converted = ToNSObject(classes, element, depth + 1, failed);
        if (failed)
            return nullptr;
        if (converted != nullptr)
            array->items.push_back(std::move(converted));
    }
    return array;
}

std::unique_ptr<PlistValue> ToNSObject(const NotificationConversionClasses& classes, ScriptingObjectPtr value, int depth,
                                       bool& failed)
{
    if (value == nullptr)
        return nullptr;
    // A dictionary or list that holds itself would never end.
    if (depth > kPlistMaxDepth)
    {
        RaiseInvalidKeyValue(failed);
        return nullptr;
    }
    if (IsInstanceOf(value, classes.dictionary))
        return DictionaryToNS(classes, value, depth, failed);
    if (IsInstanceOf(value, classes.list))
        return ListToNS(classes, value, depth, failed);
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);
    if (klass == classes.string)
    {
        std::unique_ptr<PlistValue> text(new PlistValue(PlistValue::kString));
        text->text = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(value));
        return text;
    }
    if (klass == classes.dateTime)
    {
        bool ok = true;
        ScriptingObjectPtr universal = nullptr;
        ScriptingMethod toUniversal;
        if (FindScriptingMethod(toUniversal, classes.dateTime, "ToUniversalTime", 0, kScriptingMethodInstanceOnly))
        {
            ScriptingExceptionPtr exception = nullptr;
            universal = ScriptingInvokeMethod(toUniversal.method, static_cast<ScriptingObjectPtr>(ScriptingValueUnbox(value)),
                                              nullptr, &exception);
            ok = exception == nullptr;
        }
        if (!ok || universal == nullptr)
        {
            RaiseInvalidKeyValue(failed);
            return nullptr;
        }
        const int64_t ticks = static_cast<int64_t>(UnboxAs<uint64_t>(universal) & kDateTimeTicksMask);
        std::unique_ptr<PlistValue> date(new PlistValue(PlistValue::kDate));
        date->date = static_cast<double>(ticks - kNotificationReferenceDateTicks) / 10000000.0;
        return date;
    }
    std::unique_ptr<PlistValue> number;
    if (klass == classes.int32)
    {
        number = MakeNumber(PlistValue::kInteger, 'i');
        number->integer = UnboxAs<int32_t>(value);
    }
    else if (klass == classes.int64)
    {
        // The platform integer is 64 bits wide here: nothing is cut.
        number = MakeNumber(PlistValue::kInteger, 'q');
        number->integer = UnboxAs<int64_t>(value);
    }
    else if (klass == classes.single)
    {
        number = MakeNumber(PlistValue::kReal, 'f');
        number->real = UnboxAs<float>(value);
    }
    else if (klass == classes.doubleClass)
    {
        number = MakeNumber(PlistValue::kReal, 'd');
        number->real = UnboxAs<double>(value);
    }
    else if (klass == classes.boolean)
    {
        number = MakeNumber(PlistValue::kBoolean, 'c');
        number->boolean = UnboxAs<bool>(value);
    }
    if (number == nullptr)
        RaiseInvalidKeyValue(failed);
    return number;
}

ScriptingObjectPtr NewManagedCollection(ScriptingClassPtr klass)
{
    ScriptingObjectPtr collection = ScriptingObjectNew(klass);
    ScriptingObjectInitDefault(collection);
    return collection;
}

bool CallAdd(ScriptingObjectPtr collection, int parameterCount, void** arguments)
{
    ScriptingMethod add;
    if (!FindScriptingMethod(add, ScriptingObjectGetClass(collection), "Add", parameterCount, kScriptingMethodInstanceOnly))
        return false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvokeMethod(add.method, collection, arguments, &exception);
    return exception == nullptr;
}

ScriptingObjectPtr ToScripting(const NotificationConversionClasses& classes, const PlistValue& value, bool& failed);

ScriptingObjectPtr DictionaryToScripting(const NotificationConversionClasses& classes, const PlistValue* dictionary,
                                         bool& failed)
{
    ScriptingObjectPtr table = NewManagedCollection(classes.hashtable);
    if (table == nullptr || dictionary == nullptr)
        return table;
    for (const auto& entry : dictionary->entries)
    {
        ScriptingObjectPtr item = ToScripting(classes, *entry.second, failed);
        if (failed)
            return nullptr;
        if (item == nullptr)
            continue;
        void* arguments[] = {ScriptingStringFromEngineString(entry.first), item};
        if (!CallAdd(table, 2, arguments))
        {
            RaiseInvalidKeyValue(failed);
            return nullptr;
        }
    }
    return table;
}

ScriptingObjectPtr ToScripting(const NotificationConversionClasses& classes, const PlistValue& value, bool& failed)
{
    switch (value.kind)
    {
    case PlistValue::kDictionary:
        return DictionaryToScripting(classes, &value, failed);
    case PlistValue::kArray:
    case PlistValue::kData:
    {
        // Data becomes a list of boxed bytes, not a byte array.
        ScriptingObjectPtr list = NewManagedCollection(classes.arrayList);
        if (list == nullptr)
            return nullptr;
        const size_t count = value.kind == PlistValue::kArray ? value.items.size() : value.data.size();
        for (size_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr item = nullptr;
            if (value.kind == PlistValue::kArray)
            {
                item = ToScripting(classes, *value.items[i], failed);
                if (failed)
                    return nullptr;
            }
            else
            {
                uint8_t byte = value.data[i];
                item = ScriptingValueBox(classes.byte, &byte);
            }
            if (item == nullptr)
                continue;
            void* arguments[] = {item};
            if (!CallAdd(list, 1, arguments))
            {
                RaiseInvalidKeyValue(failed);
                return nullptr;
            }
        }
        return list;
    }
    case PlistValue::kString:
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromEngineString(value.text));
    case PlistValue::kDate:
    {
        uint64_t ticks = DateTimeTicksFromSeconds(value.date);
        return ScriptingValueBox(classes.dateTime, &ticks);
    }
    default:
        break;
    }
    switch (value.GetNumberType())
    {
    case 'c':
    {
        bool flag = value.kind == PlistValue::kBoolean ? value.boolean : value.integer != 0;
        return ScriptingValueBox(classes.boolean, &flag);
    }
    case 'd':
    {
        double real = value.kind == PlistValue::kReal ? value.real : static_cast<double>(value.integer);
        return ScriptingValueBox(classes.doubleClass, &real);
    }
    case 'f':
    {
        float real = static_cast<float>(value.kind == PlistValue::kReal ? value.real : static_cast<double>(value.integer));
        return ScriptingValueBox(classes.single, &real);
    }
    case 'i':
    {
        int32_t integer = static_cast<int32_t>(value.integer);
        return ScriptingValueBox(classes.int32, &integer);
    }
    case 'q':
    {
        int64_t integer = value.integer;
        return ScriptingValueBox(classes.int64, &integer);
    }
    default:
        return nullptr;
    }
}
}

std::unique_ptr<PlistValue> ScriptingToNSObject(ScriptingObjectPtr value, bool& failed)
{
    failed = false;
    return ToNSObject(LookUpConversionClasses(), value, 0, failed);
}

std::unique_ptr<PlistValue> IDictionaryToNSDictionary(ScriptingObjectPtr dictionary, bool& failed)
{
    failed = false;
    const NotificationConversionClasses classes = LookUpConversionClasses();
    if (dictionary == nullptr || !IsInstanceOf(dictionary, classes.dictionary))
    {
        RaiseInvalidKeyValue(failed);
        return nullptr;
    }
    return DictionaryToNS(classes, dictionary, 0, failed);
}

ScriptingObjectPtr NSObjectToScripting(const PlistValue& value, bool& failed)
{
    failed = false;
    return ToScripting(LookUpConversionClasses(), value, failed);
}

ScriptingObjectPtr NSDictionaryToHashtable(const PlistValue* dictionary, bool& failed)
{
    failed = false;
    return DictionaryToScripting(LookUpConversionClasses(), dictionary, failed);
}
