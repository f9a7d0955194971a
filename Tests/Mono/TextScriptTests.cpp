/*
 * Runs the managed checks of fonts, text generation and text components, and compares the native
 * record sizes with those the Mono runtime computes. Most tests are one call of the fixture's
 * helper, which launches the player, calls the named check and hands back its report, empty on
 * success.
 */
#include <gtest/gtest.h>

#include <string>

#include <mono/metadata/class.h>

#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace text_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/TextChecks.cs; each returns
// its failed expectations, one per line.
class TextScriptTest : public ::testing::Test
{
protected:
    // Failures come back as text because gtest's ASSERT macros cannot be used in a function that
    // returns a value. Any non-empty result fails the caller's comparison with "", so a failed
    // launch or a null report cannot pass for success.
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("TextChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    // Declared before the console, so it is constructed first and destroyed last, and stays in
    // force for the whole test body.
    ScopedTextureLimit textureLimit;
    CapturedConsole console;
};

TEST_F(TextScriptTest, ADynamicFontRendersRequestedCharacters)
{
    EXPECT_EQ("", Run("DynamicFont")) << console.Text();
}

TEST_F(TextScriptTest, AFlippedGlyphSwapsTheCornersOffTheDiagonal)
{
    EXPECT_EQ("", Run("FlippedCorners")) << console.Text();
}

TEST_F(TextScriptTest, TheGeneratorFillsListsAndRefusesNullListsAndDisposedRecords)
{
    EXPECT_EQ("", Run("Generator")) << console.Text();
}

TEST_F(TextScriptTest, ListsStartWithTheirCapacitiesAndUnchangedInputStaysManaged)
{
    EXPECT_EQ("", Run("Caching")) << console.Text();
}

// The records cross by layout, so the runtime must lay them out at these sizes.
TEST_F(TextScriptTest, TheRecordsHaveTheSizesTheEngineCopies)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    const struct
    {
        const char* name;
        int size;
    } records[] = {{"UIVertex", 60}, {"UICharInfo", 12}, {"UILineInfo", 8}, {"CharacterInfo", 56}};
    for (const auto& record : records)
    {
        MonoClass* klass = reinterpret_cast<MonoClass*>(EngineClass(record.name));
        // A class that is not found ends the test, while a wrong size below only marks a failure,
        // so the remaining records are still measured.
        ASSERT_NE(nullptr, klass) << record.name;
        uint32_t alignment = 0;
        // The size is that of the unboxed value, without an object header. The alignment is only
        // an out parameter of the call and is not checked.
        EXPECT_EQ(record.size, mono_class_value_size(klass, &alignment)) << record.name;
    }
}

TEST_F(TextScriptTest, BestFitSearchesBetweenTheBounds)
{
    EXPECT_EQ("", Run("BestFit")) << console.Text();
}

TEST_F(TextScriptTest, PreferredSizesArePositiveAndGrowWithTheTextAndTheSize)
{
    EXPECT_EQ("", Run("PreferredSize")) << console.Text();
}

TEST_F(TextScriptTest, ARebuiltGlyphTextureRunsTheEventThenTheFontsCallbackOnce)
{
    EXPECT_EQ("", Run("TextureRebuilt")) << console.Text();
}

TEST_F(TextScriptTest, GUITextPropertiesRoundTripAndItsMaterialInstanceIsKept)
{
    EXPECT_EQ("", Run("GUITextProperties")) << console.Text();
}

TEST_F(TextScriptTest, TextMeshPropertiesRoundTripAndColoursClampToBytes)
{
    EXPECT_EQ("", Run("TextMeshProperties")) << console.Text();
}
}
