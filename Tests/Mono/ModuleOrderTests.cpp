#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineModules.h"

namespace
{
std::vector<std::string> RegisteredModules()
{
    std::vector<std::string> names;
    for (int i = 0; i < GetRegisteredEngineModuleCount(); ++i)
        names.push_back(GetRegisteredEngineModuleName(i));
    return names;
}

// This program links every area: the scripting bridge must register after
// each area it builds on, the internal-call bindings after the bridge and
// every area they call, and the immediate-mode GUI has an entry of its own.
TEST(ModuleOrder, TheScriptingBridgeRegistersAfterTheAreasItServes)
{
    const std::vector<std::string> names = RegisteredModules();
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const long count = static_cast<long>(names.size());
    for (const char* area : {"Scene", "IMGUI", "Animation", "Physics", "Physics2D", "Audio"})
        ASSERT_LT(at(area), count) << area << " is not registered";
    ASSERT_LT(at("Mono"), count);
    ASSERT_GE(count, 3);
    EXPECT_EQ("ScriptBindings", names.back());
    // Global illumination delivers script messages through the bridge.
    EXPECT_EQ("GI", names[count - 2]);
    EXPECT_EQ("Mono", names[count - 3]);
    EXPECT_LT(at("Lighting"), at("IMGUI"));
    EXPECT_LT(at("IMGUI"), at("Animation"));
}
}
