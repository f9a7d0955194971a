#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace url_codec_tests
{
// Each group of managed checks (Tests/Mono/Scripts/UrlCodecChecks.cs) runs in
// the player and returns its failed expectations, one per line.
class UrlCodecTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UrlCodecTest, ChecksHold)
{
    CapturedConsole console;
    ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = MonoTest::CallProbe("UrlCodecChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", MonoTest::ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, UrlCodecTest, ::testing::Values("Escaping", "Unescaping", "Printable"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
