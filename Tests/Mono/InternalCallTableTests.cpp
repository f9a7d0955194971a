#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "Runtime/Mono/InternalCalls.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace internal_call_table_tests
{
using namespace MonoTest;

// Reflection over the engine assembly: every extern method has a registered
// body, every registered body has its extern, and no name is registered twice.
TEST(InternalCallTable, EveryExternHasABodyAndEveryBodyAnExtern)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    std::set<std::string> externs;
    std::istringstream lines(CallStringProbe("Reflection", "EngineInternalCalls"));
    for (std::string line; std::getline(lines, line);)
        externs.insert(line);
    ASSERT_FALSE(externs.empty());

    const dynamic_array<const char*>& registered = GetRegisteredInternalCallNames();
    std::set<std::string> bodies;
    for (const char* name : registered)
        EXPECT_TRUE(bodies.insert(name).second) << "registered twice: " << name;

    for (const std::string& name : externs)
        EXPECT_EQ(1u, bodies.count(name)) << "extern without a body: " << name;
    for (const std::string& name : bodies)
        EXPECT_EQ(1u, externs.count(name)) << "body without an extern: " << name;
    EXPECT_EQ(1u, externs.count("OrvixEngine.Object::get_name"));
    EXPECT_EQ(1u, externs.count("OrvixEngine.MonoBehaviour::.ctor"));
}
} // namespace internal_call_table_tests
