/*
 * Turns the text of an XML property list into a tree of PlistValue nodes by recursive descent.
 * ParseXMLPropertyList checks the input size and runs one PlistParser, whose methods share a
 * cursor that moves forward through the caller's buffer. ParseValue picks the kind from the
 * element name; containers call back into it one level deeper, scalars collect their text first
 * and convert it afterwards. The first failure records a reason and unwinds through false or null
 * returns, and the partly built tree is freed on the way. The PlistValue methods at the end work
 * on finished trees.
 */
#include "Platform/UIKit/Foundation/PropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Used for one document and then dropped: neither the cursor nor the error nor the value count is
// ever reset. It points into the caller's text without copying it, so that text must outlive the
// parser. The end is known by pointer alone, which is why every read of *m_At follows a check
// against m_End.
class PlistParser
{
public:
    PlistParser(const char* text, size_t size) : m_At(text), m_End(text + size) {}

    std::unique_ptr<PlistValue> ParseDocument();
    const char* GetError() const { return m_Error; }

private:
    // Keeps the first reason only. Callers further out may therefore call Fail again with a
    // broader message while unwinding without hiding the precise one. Returning false lets a
    // caller write "return Fail(...)" or "converted || Fail(...)".
    bool Fail(const char* reason)
    {
        if (m_Error == nullptr)
            m_Error = reason;
        return false;
    }
    bool StartsWith(const char* prefix) const
    {
        const size_t length = strlen(prefix);
        return static_cast<size_t>(m_End - m_At) >= length && memcmp(m_At, prefix, length) == 0;
    }
    void SkipSpace()
    {
        while (m_At < m_End && (*m_At == ' ' || *m_At == '\t' || *m_At == '\r' || *m_At == '\n'))
            ++m_At;
    }
    // Leaves the cursor just behind the terminator, or fails when the text ends first.
    bool SkipPast(const char* terminator)
    {
        const size_t length = strlen(terminator);
        for (; m_At + length <= m_End; ++m_At)
        {
            if (memcmp(m_At, terminator, length) == 0)
            {
                m_At += length;
                return true;
            }
        }
        return Fail("an unterminated declaration or comment");
    }
    // Space, comments, processing instructions and the document type.
    bool SkipMisc();
    // "<name ...>" or "<name .../>": the name and whether it closed itself.
    bool ReadStartTag(PlatformString& name, bool& empty);
    bool ReadEndTag(const char* name);
    // Character data up to the next '<', entities decoded.
    bool ReadText(PlatformString& out);
    std::unique_ptr<PlistValue> ParseValue(int depth);
    bool ParseDictionary(PlistValue& value, int depth);
    bool ParseArray(PlistValue& value, int depth);
    bool ParseScalar(PlistValue& value, const PlatformString& text);

    const char* m_At;
    const char* m_End;
    // Points to string literals only, so it needs no freeing and stays valid after the parser is
    // gone.
    const char* m_Error = nullptr;
    // Counts the values begun in the whole document, containers included and dictionary keys not.
    size_t m_Values = 0;
};

// Appends one code point as UTF-8 and refuses zero, the surrogate range and anything above
// 0x10FFFF. Each continuation byte carries six bits: 0x20AC takes the three-byte branch and gives
// 0xE0|0x2, 0x80|0x02, 0x80|0x2C, which is E2 82 AC.
bool AppendUTF8(PlatformString& out, unsigned long code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

int Base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Space inside the text is skipped; padding ends it.
bool DecodeBase64(const PlatformString& text, std::vector<uint8_t>& out)
{
    // `bits` holds the bits not yet written out and `count` says how many there are. "TWFu" has
    // the digits 19, 22, 5, 46: after two digits there are 12 bits with value 1238, so 1238 >> 4 =
    // 77 ('M') is written and the low four bits, 6, stay for the next digit.
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=')
        {
            padded = true;
            continue;
        }
        const int digit = Base64Digit(c);
        // Once a '=' was seen, only further '=' and space may follow; another digit makes the data
        // malformed.
        if (digit < 0 || padded)
            return false;
        bits = bits << 6 | static_cast<uint32_t>(digit);
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
            // Drops the bits just written. At most six are left before the next digit, so the
            // shift by six never overflows 32 bits.
            bits &= (1u << count) - 1u;
        }
    }
    // Bits left over here are the fill of the last digit and are dropped: "TWE=" gives two bytes
    // and leaves two bits.
    return true;
}

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 2001-01-01 00:00:00 UTC.
bool ParseDate(const PlatformString& text, double& out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    // Seven conversions are required, so a text that stops before the zone letter fails, as does
    // an empty one. Second 60 admits a leap second, which counts as the first second of the next
    // minute.
    if (sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &zone) != 7 ||
        zone != 'Z' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    // Days from the civil date (proleptic Gregorian), relative to 1970-01-01.
    const int y = year - (month <= 2 ? 1 : 0);
    // Years run from March here, so that a leap day comes last in its year; that is why January
    // and February were moved to the year before. Integer division rounds toward zero, and
    // subtracting 399 makes it round down for negative years: -1 falls in era -1 as year 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Five months from March on have 153 days together, and the formula spreads them as 31, 30,
    // 31, 30, 31. March becomes month 0 and January month 10, so 1 January is day (153 * 10 + 2) /
    // 5 = 306.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 2001-01-01 the year is 2000, so era 5 and day 306
    // give 730485 + 306 - 719468 = 11323 days, or 978307200 seconds, and the result is 0.
    const double days = static_cast<double>(era) * 146097.0 + dayOfEra - 719468.0;
    const double unixSeconds = days * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
    out = unixSeconds - 978307200.0;
    return true;
}
}

std::unique_ptr<PlistValue> PlistParser::ParseDocument()
{
    if (!SkipMisc())
        return nullptr;
    PlatformString name;
    bool empty = false;
    // A self-closed <plist/> is refused too, since it has no root value.
    if (!ReadStartTag(name, empty) || name != "plist" || empty)
    {
        Fail("no <plist> element");
        return nullptr;
    }
    std::unique_ptr<PlistValue> root = ParseValue(1);
    if (!root)
        return nullptr;
    // ReadEndTag skips space but not comments, so SkipMisc has to run first. A second value beside
    // the root fails here, because the closing tag is expected next.
    if (!SkipMisc() || !ReadEndTag("plist"))
        return nullptr;
    if (!SkipMisc())
        return nullptr;
    if (m_At != m_End)
    {
        Fail("text after the property list");
        return nullptr;
    }
    return root;
}

bool PlistParser::SkipMisc()
{
    for (;;)
    {
        SkipSpace();
        if (StartsWith("<?"))
        {
            if (!SkipPast("?>"))
                return false;
        }
        else if (StartsWith("<!--"))
        {
            if (!SkipPast("-->"))
                return false;
        }
        else if (StartsWith("<!DOCTYPE"))
        {
            if (!SkipPast(">"))
                return false;
        }
        else
            return true;
    }
}

// Stops right behind the '>', so character data keeps its leading space. A closing tag also fails
// here, as '/' is not a letter; callers that accept one test for "</" beforehand.
bool PlistParser::ReadStartTag(PlatformString& name, bool& empty)
{
    if (m_At >= m_End || *m_At != '<')
        return Fail("an element was expected");
    ++m_At;
    const char* start = m_At;
    while (m_At < m_End && ((*m_At >= 'a' && *m_At <= 'z') || (*m_At >= 'A' && *m_At <= 'Z')))
        ++m_At;
    if (m_At == start)
        return Fail("an element without a name");
    name.assign(start, m_At);
    // Attributes are skipped (a quoted '>' does not end the tag).
    char quote = 0;
    for (; m_At < m_End; ++m_At)
    {
        if (quote != 0)
        {
            if (*m_At == quote)
                quote = 0;
        }
        else if (*m_At == '"' || *m_At == '\'')
            quote = *m_At;
        else if (*m_At == '>')
        {
            // The character before '>' exists in any case, because '<' and at least one letter
            // were consumed.
            empty = m_At[-1] == '/';
            ++m_At;
            return true;
        }
    }
    return Fail("an unterminated element");
}

bool PlistParser::ReadEndTag(const char* name)
{
    SkipSpace();
    const PlatformString expected = PlatformString("</") + name;
    if (!StartsWith(expected.c_str()))
        return Fail("an element was not closed");
    m_At += expected.size();
    SkipSpace();
    // Checking for '>' after the name keeps "</dictionary>" from closing a "dict".
    if (m_At >= m_End || *m_At != '>')
        return Fail("an element was not closed");
    ++m_At;
    return true;
}

// Stops at any '<' without consuming it. A comment or a nested element inside a scalar or key
// therefore makes the ReadEndTag that follows fail.
bool PlistParser::ReadText(PlatformString& out)
{
    while (m_At < m_End && *m_At != '<')
    {
        if (*m_At != '&')
        {
            out += *m_At++;
            continue;
        }
        const char* semicolon = static_cast<const char*>(memchr(m_At, ';', static_cast<size_t>(m_End - m_At)));
        // The limit leaves room for 11 characters between '&' and ';', more than the longest plain
        // reference "#1114111" needs, and keeps a stray '&' from pairing with a distant semicolon.
        if (semicolon == nullptr || semicolon - m_At > 12)
            return Fail("a malformed character reference");
        const PlatformString entity(m_At + 1, semicolon);
        m_At = semicolon + 1;
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#')
        {
            const bool hex = entity[1] == 'x';
            // "&#x41;" has its digits at index 2 and is read in base 16 as 65, 'A'; "&#65;" has
            // them at index 1 and gives the same. The whole rest must be digits, so "&#x;" and
            // "&#6z;" are refused.
            const char* digits = entity.c_str() + (hex ? 2 : 1);
            char* end = nullptr;
            errno = 0;
            const unsigned long code = strtoul(digits, &end, hex ? 16 : 10);
            if (*digits == '\0' || *end != '\0' || errno != 0 || !AppendUTF8(out, code))
                return Fail("a malformed character reference");
        }
        else
            return Fail("an unknown entity");
    }
    return true;
}

// Reads one value with its closing tag. The root has depth 1 and each container passes depth + 1,
// so the depth check bounds the recursion and with it the stack a hostile nesting could use up.
// Null means failure, with the reason already recorded.
std::unique_ptr<PlistValue> PlistParser::ParseValue(int depth)
{
    if (depth > kPlistMaxDepth)
    {
        Fail("the property list nests too deeply");
        return nullptr;
    }
    if (++m_Values > kPlistMaxValues)
    {
        Fail("the property list holds too many values");
        return nullptr;
    }
    if (!SkipMisc())
        return nullptr;
    PlatformString name;
    bool empty = false;
    if (!ReadStartTag(name, empty))
        return nullptr;
    std::unique_ptr<PlistValue> value;
    if (name == "dict")
    {
        value.reset(new PlistValue(PlistValue::kDictionary));
        if (!empty && !ParseDictionary(*value, depth))
            return nullptr;
        return value;
    }
    if (name == "array")
    {
        value.reset(new PlistValue(PlistValue::kArray));
        if (!empty && !ParseArray(*value, depth))
            return nullptr;
        return value;
    }
    if (name == "true" || name == "false")
    {
        value.reset(new PlistValue(PlistValue::kBoolean));
        value->boolean = name == "true";
        if (!empty && !ReadEndTag(name.c_str()))
            return nullptr;
        return value;
    }
    const struct
    {
        const char* name;
        PlistValue::Kind kind;
    } scalars[] = {{"string", PlistValue::kString}, {"data", PlistValue::kData},   {"date", PlistValue::kDate},
                   {"integer", PlistValue::kInteger}, {"real", PlistValue::kReal}};
    for (const auto& scalar : scalars)
    {
        if (name != scalar.name)
            continue;
        value.reset(new PlistValue(scalar.kind));
        PlatformString text;
        // A self-closed scalar goes on with empty text: <string/> and <data/> become empty values,
        // while <integer/>, <real/> and <date/> are refused by ParseScalar.
        if (!empty && (!ReadText(text) || !ReadEndTag(scalar.name)))
            return nullptr;
        if (!ParseScalar(*value, text))
            return nullptr;
        return value;
    }
    Fail("an element that is not a property-list value");
    return nullptr;
}

bool PlistParser::ParseScalar(PlistValue& value, const PlatformString& text)
{
    switch (value.kind)
    {
    case PlistValue::kString:
        value.text = text;
        return true;
    case PlistValue::kData:
        return DecodeBase64(text, value.data) || Fail("malformed base64 data");
    case PlistValue::kDate:
        return ParseDate(text, value.date) || Fail("a malformed date");
    case PlistValue::kInteger:
    {
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an older error would otherwise
        // refuse a good number. With it, 9223372036854775808 is refused instead of being clamped
        // to the largest value.
        errno = 0;
        value.integer = strtoll(text.c_str(), &end, 10);
        // The test for empty text is needed because `end` then points at the terminating zero,
        // just as after a full conversion. Text behind the digits, even a space, is refused.
        return (!text.empty() && *end == '\0' && errno == 0) || Fail("a malformed integer");
    }
    case PlistValue::kReal:
    {
        char* end = nullptr;
        value.real = strtod(text.c_str(), &end);
        return (!text.empty() && *end == '\0') || Fail("a malformed real");
    }
    default:
        return Fail("an element that is not a property-list value");
    }
}

bool PlistParser::ParseDictionary(PlistValue& value, int depth)
{
    for (;;)
    {
        if (!SkipMisc())
            return false;
        if (StartsWith("</"))
            return ReadEndTag("dict");
        PlatformString name;
        bool empty = false;
        // When ReadStartTag itself failed, its own reason stands and this one is ignored.
        if (!ReadStartTag(name, empty) || name != "key")
            return Fail("a dictionary entry without a key");
        PlatformString key;
        if (!empty && (!ReadText(key) || !ReadEndTag("key")))
            return false;
        if (!SkipMisc())
            return false;
        // Tested here to name the real problem; ParseValue would also fail on the closing tag, but
        // as an element without a name.
        if (StartsWith("</"))
            return Fail("a dictionary key without a value");
        std::unique_ptr<PlistValue> entry = ParseValue(depth + 1);
        if (!entry)
            return false;
        // Duplicate keys are all kept in document order; Find returns the first of them.
        value.entries.emplace_back(key, std::move(entry));
    }
}

bool PlistParser::ParseArray(PlistValue& value, int depth)
{
    for (;;)
    {
        if (!SkipMisc())
            return false;
        if (StartsWith("</"))
            return ReadEndTag("array");
        std::unique_ptr<PlistValue> item = ParseValue(depth + 1);
        if (!item)
            return false;
        value.items.push_back(std::move(item));
    }
}

// A linear search, so the cost grows with the number of entries. The result still belongs to this
// dictionary and must not be deleted or used after the dictionary is gone.
const PlistValue* PlistValue::Find(const char* key) const
{
    if (kind != kDictionary || key == nullptr)
        return nullptr;
    for (const auto& entry : entries)
    {
        if (entry.first == key)
            return entry.second.get();
    }
    return nullptr;
}

// The text needs no terminating zero, as `size` alone marks its end. The tree holds copies of what
// it needs, so the text may be freed after the return. `error` may be null and is left untouched
// on success.
std::unique_ptr<PlistValue> ParseXMLPropertyList(const char* text, size_t size, PlatformString* error)
{
    if (text == nullptr || size > kPlistMaxInputSize)
    {
        if (error != nullptr)
            *error = "the property list is missing or too large";
        return nullptr;
    }
    PlistParser parser(text, size);
    std::unique_ptr<PlistValue> root = parser.ParseDocument();
    if (!root && error != nullptr)
        *error = parser.GetError() != nullptr ? parser.GetError() : "a malformed property list";
    return root;
}

// Copies field by field, so a new member of PlistValue has to be added here or clones lose it.
// Children are cloned recursively and must not be null.
std::unique_ptr<PlistValue> PlistValue::Clone() const
{
    std::unique_ptr<PlistValue> copy(new PlistValue(kind));
    copy->text = text;
    copy->data = data;
    copy->date = date;
    copy->integer = integer;
    copy->real = real;
    copy->boolean = boolean;
    copy->numberType = numberType;
    copy->entries.reserve(entries.size());
    for (const auto& entry : entries)
        copy->entries.emplace_back(entry.first, entry.second->Clone());
    copy->items.reserve(items.size());
    for (const auto& item : items)
        copy->items.push_back(item->Clone());
    return copy;
}

char PlistValue::GetNumberType() const
{
    // The kind is tested first, so a numberType set on a string or container has no effect.
    if (kind != kInteger && kind != kReal && kind != kBoolean)
        return 0;
    if (numberType != 0)
        return numberType;
    return kind == kInteger ? 'q' : kind == kReal ? 'd' : 'c';
}
