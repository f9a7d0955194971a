#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace input_field_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/InputFieldChecks.cs.
class InputFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("InputFieldChecks", method); }

    CapturedConsole console;
};

TEST_F(InputFieldTest, ContentTypesApplyTheirPresetsAndOtherChangesFallBackToUserDefined)
{
    EXPECT_EQ("", Probe("DefaultsAndPresets")) << console.Text();
}

TEST_F(InputFieldTest, EachCharacterFilterAdmitsAndRejectsByItsNeighbours)
{
    EXPECT_EQ("", Probe("Validation")) << console.Text();
}

TEST_F(InputFieldTest, ReplacingTheTextKeepsBothPositionsInsideItAndEditingMovesBySelectionAndWord)
{
    EXPECT_EQ("", Probe("ReplacingTheText")) << console.Text();
}
}  // namespace input_field_tests
