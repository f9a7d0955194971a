/*
 * Checks the text form of presets in both directions. Input builds the described inputs,
 * WriteSubstancePreset turns them into text, and the Read helper runs ReadSubstancePreset and
 * collects what it hands to the callback. Acceptance of the document and application of a line are
 * separate results: a line that does not fit is skipped while the document is still accepted. The
 * shared head and tail strings let a test place single lines inside a valid document.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/ProceduralMaterials/SubstancePreset.h"

namespace substancepreset_tests
{
namespace
{
// Both type fields get the same code, and at most three components are set; the fourth keeps its
// default.
SubstanceInput Input(const char* name, int type, unsigned uid, float a = 0, float b = 0, float c = 0)
{
    SubstanceInput input;
    input.name = name;
    input.type = type;
    input.internalType = type;
    input.internalIdentifier = uid;
    input.value.scalar[0] = a;
    input.value.scalar[1] = b;
    input.value.scalar[2] = c;
    return input;
}

// The head is compared byte for byte with the writer's output and also serves as input for the
// reader. The version attribute must stay on its first line, or the reader refuses the whole
// document.
const char* kHead = "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
const char* kTail = " </sbspreset>\n</sbspresets>\n";

TEST(SubstancePreset, WritesTheFixedLayout)
{
    // An empty list still produces a complete document, head and tail with nothing between.
    EXPECT_EQ(std::string(kHead) + kTail, WriteSubstancePreset({}));
    // The type decides how many components are written and how. Float types print six decimals,
    // integer types drop the fraction, so -3.7 gives -3 and 9.9 gives 9, and type 5 leaves the
    // value empty even though its first component is 1. The uid is printed as a signed number,
    // which turns 0x80000000 into -2147483648.
    std::vector<SubstanceInput> inputs = {Input("color", 2, 12, 1, 0.5f, 0), Input("seed", 4, 0x80000000u, -3.7f),
                                          Input("albedo", 5, 3, 1), Input("size", 8, 4, 9.9f, 8)};
    EXPECT_EQ(std::string(kHead) +
                  " <presetinput identifier=\"color\" uid=\"12\" type=\"2\" value=\"1.000000,0.500000,0.000000\"/>\n"
                  " <presetinput identifier=\"seed\" uid=\"-2147483648\" type=\"4\" value=\"-3\"/>\n"
                  " <presetinput identifier=\"albedo\" uid=\"3\" type=\"5\" value=\"\"/>\n"
                  " <presetinput identifier=\"size\" uid=\"4\" type=\"8\" value=\"9,8\"/>\n" + kTail,
              WriteSubstancePreset(inputs));
}

// Gathers the callback's calls in the order they arrive, so tests can check order as well as
// content. The return value of the reader is passed out only if the caller supplies a pointer.
std::vector<std::pair<std::string, SubstanceValue>> Read(const std::string& text, const std::vector<SubstanceInput>& inputs,
                                                         bool* accepted = nullptr)
{
    std::vector<std::pair<std::string, SubstanceValue>> applied;
    bool ok = ReadSubstancePreset(text, inputs, [&](const std::string& name, const SubstanceValue& v) {
        applied.emplace_back(name, v);
    });
    if (accepted)
        *accepted = ok;
    return applied;
}

TEST(SubstancePreset, ReadsBackWhatItWrites)
{
    // Four inputs go in and two come back. $outputsize and the image input albedo do not reach the
    // callback, while $randomseed does, so a leading dollar sign alone does not exclude a name.
    std::vector<SubstanceInput> inputs = {Input("color", 2, 12, 1, 0.5f, 0.25f), Input("$randomseed", 4, 1, 42),
                                          Input("$outputsize", 8, 2, 9, 9), Input("albedo", 5, 3)};
    std::string text = WriteSubstancePreset(inputs);
    bool accepted = false;
    auto applied = Read(text, inputs, &accepted);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(2u, applied.size());
    EXPECT_EQ("color", applied[0].first);
    EXPECT_EQ(0.25f, applied[0].second.scalar[2]);
    // Type 2 carries three components, so the fourth arrives as zero.
    EXPECT_EQ(0.0f, applied[0].second.scalar[3]);
    EXPECT_EQ("$randomseed", applied[1].first);
    EXPECT_EQ(42.0f, applied[1].second.scalar[0]);
}

TEST(SubstancePreset, ReadsNumbersInTheCLocaleWhateverTheProcessUses)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string is copied because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    std::string saved = old ? old : "C";
    // German number formatting uses a decimal comma, which would also clash with the comma between
    // components. If that locale is not installed the call returns null and changes nothing, and
    // the test goes on in the current locale.
    bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    std::vector<SubstanceInput> inputs = {Input("f", 0, 1, 0.5f)};
    std::string text = WriteSubstancePreset(inputs);
    auto applied = Read(text, inputs);
    // The locale belongs to the whole process. It is restored before the checks because a failing
    // ASSERT leaves the function at once and would pass the German setting on to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(std::string::npos, text.find("0.500000")) << (german ? "de_DE" : "C only");
    ASSERT_EQ(1u, applied.size());
    EXPECT_EQ(0.5f, applied[0].second.scalar[0]);
}

TEST(SubstancePreset, SkipsLinesThatDoNotFit)
{
    std::vector<SubstanceInput> inputs = {Input("count", 4, 1), Input("mytype", 4, 2), Input("v", 1, 3)};
    // A line applies when its input exists, the type agrees and there are enough values. Input v
    // has two components, so "3" is too short while "2.5,1" fits, and that row also shows that
    // attribute order is free and the uid may be absent. The name mytype contains the text "type"
    // ahead of the real attribute, and that line is expected to be skipped.
    struct Case
    {
        const char* what;
        const char* line;
        bool applies;
        float first;
    } cases[] = {
        {"trailing comma is one value", " <presetinput identifier=\"count\" uid=\"1\" type=\"4\" value=\"3,\"/>", true, 3},
        {"leading comma gives an empty value", " <presetinput identifier=\"count\" uid=\"1\" type=\"4\" value=\",3\"/>", false, 0},
        {"identifier holding 'type' first", " <presetinput identifier=\"mytype\" uid=\"2\" type=\"4\" value=\"3\"/>", false, 0},
        {"type mismatch", " <presetinput identifier=\"count\" uid=\"1\" type=\"0\" value=\"3\"/>", false, 0},
        {"too few values", " <presetinput identifier=\"v\" uid=\"3\" type=\"1\" value=\"3\"/>", false, 0},
        {"attributes in another order", " <presetinput value=\"2.5,1\" type=\"1\" identifier=\"v\"/>", true, 2.5f},
        {"unknown input", " <presetinput identifier=\"nope\" uid=\"9\" type=\"4\" value=\"3\"/>", false, 0},
        {"not a presetinput line", " <other identifier=\"count\" type=\"4\" value=\"3\"/>", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from false shows that the reader itself reports acceptance, also for the rows
        // where nothing is applied.
        bool accepted = false;
        auto applied = Read(std::string(kHead) + c.line + "\n" + kTail, inputs, &accepted);
        EXPECT_TRUE(accepted) << c.what;
        // This must be an ASSERT, since the check below indexes the first element.
        ASSERT_EQ(c.applies ? 1u : 0u, applied.size()) << c.what;
        if (c.applies)
        {
            EXPECT_EQ(c.first, applied[0].second.scalar[0]) << c.what;
        }
    }
}

TEST(SubstancePreset, RefusesDocumentsWithoutTheVersionInTheFirstLine)
{
    std::vector<SubstanceInput> inputs = {Input("count", 4, 1)};
    std::string body = " <presetinput identifier=\"count\" uid=\"1\" type=\"4\" value=\"3\"/>\n";
    // Starts as true so that the first refusal is visible as a change. The XML declaration moves
    // the head down to the second line, and that alone makes the reader refuse a document that is
    // otherwise complete.
    bool accepted = true;
    EXPECT_TRUE(Read(std::string("<?xml version=\"1.0\"?>\n") + kHead + body + kTail, inputs, &accepted).empty());
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Read("", inputs, &accepted).empty());
    EXPECT_FALSE(accepted);
    // Cut off before its end tag, the complete lines still apply.
    EXPECT_EQ(1u, Read(std::string(kHead) + body, inputs, &accepted).size());
    EXPECT_TRUE(accepted);
    // Lines after the end tag are not read.
    EXPECT_TRUE(Read(std::string(kHead) + kTail + body, inputs, &accepted).empty());
}
} // namespace
} // namespace substancepreset_tests
