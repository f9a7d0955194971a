/*
 * Keeps one process-wide map from a pair of type names to a function that reads the stored type
 * and writes the expected one. TypeTreeReader::BeginTransfer looks a pair up when the two names
 * differ, and its caller runs the result while that field is still open, because the converters
 * read at the reader's current field. The map is created on demand and accessed without a lock.
 */
#include "Runtime/Serialization/Transfer/TypeTreeConverters.h"

#include <cstring>
#include <map>

namespace
{
// Orders by stored name, then by expected name. Comparing characters lets a name from a file's
// type tree match an equal literal at another address.
struct TypePairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        int c = strcmp(a.first, b.first);
        return c != 0 ? c < 0 : strcmp(a.second, b.second) < 0;
    }
};
// The keys are bare pointers, so both strings passed to RegisterConverter must outlive the entry.
typedef std::map<std::pair<const char*, const char*>, ConversionFunction*, TypePairLess> ConverterMap;

ConverterMap* gConverters = nullptr;

// Widening follows the stored type's signedness (the cast through the stored
// type sign- or zero-extends); narrowing keeps the low-order bytes.
template<class Stored, class Expected>
bool ConvertInteger(void* data, TypeTreeReader& reader)
{
    Stored stored;
    reader.ReadStoredValue(stored);
    // Stored SInt8 0xFF is -1 and widens to UInt64 0xFFFFFFFFFFFFFFFF, while stored UInt8 0xFF
    // widens to 255. Narrowing int 300 to UInt8 gives 44.
    Expected value = static_cast<Expected>(stored);
    memcpy(data, &value, sizeof(Expected));
    return true;
}

// A stored bool is read as its raw byte, which zero-extends.
template<class Expected>
bool ConvertFromBool(void* data, TypeTreeReader& reader)
{
    uint8_t stored;
    reader.ReadStoredValue(stored);
    Expected value = static_cast<Expected>(stored);
    memcpy(data, &value, sizeof(Expected));
    return true;
}

template<class Stored>
bool ConvertToBool(void* data, TypeTreeReader& reader)
{
    Stored stored;
    reader.ReadStoredValue(stored);
    // Tests the whole stored value instead of narrowing it: 256 has a zero low byte but still
    // reads as true.
    uint8_t value = stored != 0 ? 1 : 0;
    memcpy(data, &value, 1);
    return true;
}

bool ConvertBoolToBool(void* data, TypeTreeReader& reader)
{
    uint8_t stored;
    reader.ReadStoredValue(stored);
    memcpy(data, &stored, 1);
    return true;
}

// Also serves int to float, where large values round to the nearest float: 16777217 becomes
// 16777216.
template<class Stored, class Expected>
bool ConvertFloat(void* data, TypeTreeReader& reader)
{
    Stored stored;
    reader.ReadStoredValue(stored);
    Expected value = static_cast<Expected>(stored);
    memcpy(data, &value, sizeof(Expected));
    return true;
}

// One row per stored type, one column per expected type, in registration order.
#define ORVIX_INTEGER_ROW(Stored)                                                                     \
    {ConvertInteger<Stored, uint64_t>, ConvertInteger<Stored, int64_t>, ConvertInteger<Stored, int32_t>, \
     ConvertInteger<Stored, uint32_t>, ConvertInteger<Stored, uint16_t>, ConvertInteger<Stored, int16_t>, \
     ConvertInteger<Stored, uint8_t>, ConvertInteger<Stored, int8_t>, ConvertToBool<Stored>}

// Row names of kIntegerConverters. RegisterDefaultConverters pairs names and functions by index
// alone, so a reordering here must be repeated in the table.
const char* const kStoredIntegerTypes[8] = {"UInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
const char* const kExpectedIntegerTypes[9] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
ConversionFunction* const kIntegerConverters[8][9] = {
    ORVIX_INTEGER_ROW(uint64_t),
    ORVIX_INTEGER_ROW(int32_t),
    ORVIX_INTEGER_ROW(uint32_t),
    ORVIX_INTEGER_ROW(uint16_t),
    ORVIX_INTEGER_ROW(int16_t),
    ORVIX_INTEGER_ROW(uint8_t),
    ORVIX_INTEGER_ROW(int8_t),
    {ConvertFromBool<uint64_t>, ConvertFromBool<int64_t>, ConvertFromBool<int32_t>, ConvertFromBool<uint32_t>,
     ConvertFromBool<uint16_t>, ConvertFromBool<int16_t>, ConvertFromBool<uint8_t>, ConvertFromBool<int8_t>,
     ConvertBoolToBool},
};
#undef ORVIX_INTEGER_ROW

}

void InitializeConverters()
{
    // A map that already exists is kept, so earlier registrations survive unless the defaults name
    // the same pair.
    if (gConverters == nullptr)
        gConverters = new ConverterMap;
    RegisterDefaultConverters();
}

void CleanupConverters()
{
    delete gConverters;
    // With the pointer null, lookups find nothing and a later registration starts a fresh map.
    gConverters = nullptr;
}

void RegisterDefaultConverters()
{
    RegisterConverter("float", "double", ConvertFloat<float, double>);
    RegisterConverter("double", "float", ConvertFloat<double, float>);
    RegisterConverter("int", "float", ConvertFloat<int32_t, float>);
    // 8 x 9 integer pairs and the three above make 75 entries.
    for (int stored = 0; stored < 8; ++stored)
    {
        for (int expected = 0; expected < 9; ++expected)
            RegisterConverter(kStoredIntegerTypes[stored], kExpectedIntegerTypes[expected], kIntegerConverters[stored][expected]);
    }
}

ConversionFunction* FindConverter(const char* storedType, const char* expectedType)
{
    if (gConverters == nullptr || storedType == nullptr || expectedType == nullptr)
        return nullptr;
    // Uses find, since operator[] would insert a null entry for each missed pair.
    ConverterMap::const_iterator it = gConverters->find(std::make_pair(storedType, expectedType));
    return it != gConverters->end() ? it->second : nullptr;
}

void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction* converter)
{
    if (gConverters == nullptr)
        gConverters = new ConverterMap;
    (*gConverters)[std::make_pair(storedType, expectedType)] = converter;
}

void ClearConverters()
{
    if (gConverters != nullptr)
        gConverters->clear();
}

int GetConverterCount()
{
    return gConverters != nullptr ? static_cast<int>(gConverters->size()) : 0;
}
