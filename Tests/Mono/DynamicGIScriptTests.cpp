#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/SceneRendering/LightmapSettings.h"
#include "Tests/GI/ScopedLightmapSettings.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace dynamic_gi_script_tests
{
using namespace MonoTest;

class DynamicGIScriptTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        scoped.reset(new ScopedLightmapSettings());
        settings = scoped->Get();
        ASSERT_NE(nullptr, settings);
    }
    void TearDown() override
    {
        if (!HasGIRuntime())
            CreateGIRuntime();
        scoped.reset();
    }
    std::string Run(const char* group)
    {
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("DynamicGIChecks", group, invocation);
        EXPECT_NE(nullptr, report) << console.Text();
        return report != nullptr ? ToText(report) : std::string("no report");
    }

    std::unique_ptr<ScopedLightmapSettings> scoped;
    LightmapSettings* settings = nullptr;
};

TEST_F(DynamicGIScriptTest, WithoutRealtimeGIOnlyTheSettingsWork)
{
    DestroyGIRuntime();
    EXPECT_EQ("", Run("WithoutRuntime"));
    EXPECT_EQ(2.5f, settings->GetGISettings().m_IndirectOutputScale);
    EXPECT_EQ(0.5f, settings->GetGISettings().m_TemporalCoherenceThreshold);
}

TEST_F(DynamicGIScriptTest, WithRealtimeGITheRequestsReachIt)
{
    ASSERT_TRUE(HasGIRuntime());
    EXPECT_EQ("", Run("WithRuntime"));
}

TEST_F(DynamicGIScriptTest, TheDebugViewStateIsScriptable)
{
    EXPECT_EQ("", Run("DebugView"));
}
}
