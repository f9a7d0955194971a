/*
 * Turns input values into preset text and back. The writer emits one line per input with its name,
 * identifier, type and comma-separated components; the reader walks the lines, finds the input of
 * the same name and passes on a value only when type and component count agree. Both hold a locale
 * guard for their whole run, so that a decimal comma in the process locale can't be mistaken for a
 * separator between values. The reader changes no input itself but leaves that to its callback.
 */
#include "Runtime/ProceduralMaterials/SubstancePreset.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace
{
// Number text in the "C" locale, whatever the process uses.
class CNumericLocale
{
public:
    // uselocale switches the calling thread only, so other threads keep their number format. If
    // newlocale fails, the thread's locale stays as it was.
    CNumericLocale() : m_C(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0)))
    {
        if (m_C)
            m_Old = uselocale(m_C);
    }
    ~CNumericLocale()
    {
        if (m_C)
        {
            // The old locale goes back before the other is freed, since a locale still in use must
            // not be freed.
            uselocale(m_Old);
            freelocale(m_C);
        }
    }

private:
    locale_t m_C;
    locale_t m_Old = static_cast<locale_t>(0);
};

// Value components of a preset line by script type; 0 writes and reads none.
int PresetComponents(int type, bool& integer)
{
    integer = IsSubstanceIntegerType(type);
    return SubstanceComponentCount(type);
}

// The values of `attribute="a,b,..."`: its first occurrence must be followed
// by =" and at least one more character. Each "," ends a value, even an
// empty one; text after the last "," counts only when not empty.
std::vector<std::string> AttributeValues(const std::string& line, const char* attribute)
{
    std::vector<std::string> values;
    size_t at = line.find(attribute);
    if (at == std::string::npos)
        return values;
    size_t start = at + std::char_traits<char>::length(attribute);
    if (line.size() < start + 3 || line[start] != '=' || line[start + 1] != '"')
        return values;
    std::string current;
    for (size_t i = start + 2; i < line.size() && line[i] != '"'; ++i)
    {
        // "1,,2" gives three values, the middle one empty, while "1,2," gives two, because nothing
        // follows the last comma.
        if (line[i] == ',')
        {
            values.push_back(current);
            current.clear();
        }
        else
            current += line[i];
    }
    if (!current.empty())
        values.push_back(current);
    return values;
}
} // namespace

std::string WriteSubstancePreset(const std::vector<SubstanceInput>& inputs)
{
    CNumericLocale locale;
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    char number[64];
    for (const SubstanceInput& input : inputs)
    {
        text += " <presetinput identifier=\"" + input.name + "\" uid=\"";
        // The identifier is printed as a signed number, so 0xFFFFFFFF appears as -1. The reader
        // matches by name and doesn't look at it.
        std::snprintf(number, sizeof(number), "%d", static_cast<int>(input.internalIdentifier));
        text += number;
        std::snprintf(number, sizeof(number), "%d", input.type);
        text += std::string("\" type=\"") + number + "\" value=\"";
        bool integer = false;
        int n = PresetComponents(input.type, integer);
        for (int c = 0; c < n; ++c)
        {
            if (integer)
                std::snprintf(number, sizeof(number), "%d", static_cast<int>(input.value.scalar[c]));
            else
                std::snprintf(number, sizeof(number), "%f", input.value.scalar[c]);
            text += (c ? "," : "") + std::string(number);
        }
        // An input without components still gets its line, with an empty value, which the reader
        // skips.
        text += "\"/>\n";
    }
    text += " </sbspreset>\n</sbspresets>\n";
    return text;
}

bool ReadSubstancePreset(const std::string& text, const std::vector<SubstanceInput>& inputs,
                         const std::function<void(const std::string& name, const SubstanceValue& value)>& apply)
{
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    if (line.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    CNumericLocale locale;
    size_t pos = end == std::string::npos ? text.size() : end + 1;
    // The condition tests the line handled last, so the loop ends after the closing sbspreset line
    // and ignores what follows it.
    while (pos < text.size() && line.find("/sbspreset") == std::string::npos)
    {
        end = text.find('\n', pos);
        line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.find("presetinput") == std::string::npos)
            continue;
        std::vector<std::string> identifier = AttributeValues(line, "identifier");
        // A name containing a comma splits into several values and an empty one gives none; either
        // way the line is skipped.
        if (identifier.size() != 1)
            continue;
        const SubstanceInput* input = FindSubstanceInput(inputs, identifier[0]);
        if (!input || identifier[0] == "$normalformat" || identifier[0] == "$outputsize")
            continue;
        std::vector<std::string> type = AttributeValues(line, "type");
        // A preset saved when the input had another type is not applied to it.
        if (type.size() != 1 || std::atoi(type[0].c_str()) != input->type || input->type == 5)
            continue;
        bool integer = false;
        int n = PresetComponents(input->type, integer);
        std::vector<std::string> values = AttributeValues(line, "value");
        if (n == 0 || static_cast<int>(values.size()) != n)
            continue;
        SubstanceValue value;
        // atof gives 0 for text that is no number, so such a component becomes 0 and the line
        // still counts.
        for (int c = 0; c < n; ++c)
            value.scalar[c] = static_cast<float>(std::atof(values[c].c_str()));
        // The value is passed on as read, neither rounded nor clamped. A line skipped later does
        // not undo this call.
        apply(input->name, value);
    }
    return true;
}
