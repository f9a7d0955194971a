#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "Platform/Memory/PlatformString.h"

// XML property lists (the format of "Info.plist" and of the property list
// inside a provisioning profile): a tree of dictionaries, arrays, strings,
// data, dates, integers (64-bit), reals and booleans.
class PlistValue
{
public:
    enum Kind
    {
        kDictionary,
        kArray,
        kString,
        kData,
        kDate,
        kInteger,
        kReal,
        kBoolean
    };

    explicit PlistValue(Kind kind) : kind(kind) {}

    // The entry under the key of a dictionary; null when absent or not a dictionary.
    const PlistValue* Find(const char* key) const;
    // A boolean that is true.
    bool IsTrue() const { return kind == kBoolean && boolean; }
    // Entries of a dictionary, items of an array; 0 for the other kinds.
    size_t GetCount() const { return kind == kDictionary ? entries.size() : items.size(); }
    // A deep copy.
    std::unique_ptr<PlistValue> Clone() const;
    // The one-character type code of a number: `numberType` when set, else
    // "q" for integers, "d" for reals, "c" for booleans; 0 for the other kinds.
    char GetNumberType() const;

    Kind kind;
    PlatformString text;          // kString
    std::vector<uint8_t> data;  // kData
    double date = 0.0;          // kDate: seconds since 2001-01-01 00:00:00 UTC
    int64_t integer = 0;        // kInteger
    double real = 0.0;          // kReal
    bool boolean = false;       // kBoolean
    char numberType = 0;        // numbers made from script values: 'c', 'i', 'q', 'f' or 'd'; 0: by kind
    std::vector<std::pair<PlatformString, std::unique_ptr<PlistValue> > > entries; // kDictionary, in order
    std::vector<std::unique_ptr<PlistValue> > items;                            // kArray
};

// Bounds on what is read: larger or deeper lists are refused, not read in part.
enum
{
    kPlistMaxInputSize = 16 * 1024 * 1024,
    kPlistMaxDepth = 64,
    kPlistMaxValues = 200000
};

// The root value of the "<plist>" document; null for a document that is
// not a well-formed property list within the bounds, with the reason in
// `error` (never a piece of the document: profiles carry identifiers).
std::unique_ptr<PlistValue> ParseXMLPropertyList(const char* text, size_t size, PlatformString* error);
