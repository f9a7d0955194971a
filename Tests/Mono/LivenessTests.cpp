/*
 * Tests the walker that finds managed objects of a given class reachable from statics or from a
 * root. A probe builds a graph of Marker objects, a walk is begun with Collect as its callback,
 * and the walker hands over its finds in batches that land in a Reports. The state lives from
 * BeginLivenessWalk to EndLivenessWalk and remembers visited objects across the walks made with
 * it. The last test covers two runtime calls instead, with standard output redirected to a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "Runtime/Mono/Serialization/LivenessWalker.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Common/TestTempFolder.h"

namespace liveness_tests
{
using namespace MonoTest;

// Batch sizes are kept apart from the objects, so that a test can check how the finds were
// delivered as well as what was found.
struct Reports
{
    std::vector<int> batches;
    std::vector<ScriptingObjectPtr> objects;
};

// Matches the walker's callback signature; userData must be the Reports passed to
// BeginLivenessWalk. The pointers are copied out of the batch for use after the walk.
void Collect(ScriptingObjectPtr* objects, int count, void* userData)
{
    Reports* reports = static_cast<Reports*>(userData);
    reports->batches.push_back(count);
    reports->objects.insert(reports->objects.end(), objects, objects + count);
}

class LivenessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    static void Build(int big)
    {
        ScriptingInvocation invocation;
        invocation.AddInt(big);
        CallProbe("LivenessGraph", "Build", invocation);
    }
    // Reads the int field id straight from each object's memory at the field's offset. The set
    // drops duplicates, so a set as large as the input shows that no id came twice.
    static std::set<int> Ids(const std::vector<ScriptingObjectPtr>& objects)
    {
        std::set<int> ids;
        ScriptingFieldPtr id = ScriptingClassGetField(TestClass("Marker"), "id");
        for (ScriptingObjectPtr object : objects)
            ids.insert(*reinterpret_cast<int*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(id)));
        return ids;
    }
    CapturedConsole console;
};

TEST_F(LivenessTest, TheStaticsReportEachReachableObjectOnceInBatchesOf64)
{
    Build(130);
    Reports reports;
    ScriptingLivenessState* state = BeginLivenessWalk(TestClass("Marker"), 0, Collect, &reports);
    ASSERT_NE(nullptr, state);
    WalkFromStatics(state);
    EndLivenessWalk(state);
    // The shared marker once, the one held in a static value and in a field's value.
    EXPECT_EQ(133u, reports.objects.size());
    EXPECT_EQ(133u, Ids(reports.objects).size()) << "no object twice";
    // The 130 built markers and three further ones make 133, delivered as 64 + 64 + 5.
    EXPECT_EQ((std::vector<int>{64, 64, 5}), reports.batches);
    const std::set<int> ids = Ids(reports.objects);
    EXPECT_EQ(1u, ids.count(1));
    EXPECT_EQ(1u, ids.count(2));
    EXPECT_EQ(1u, ids.count(3));
    EXPECT_EQ(1u, ids.count(229));
}

TEST_F(LivenessTest, ARootReportsOnlyWhatEarlierWalksDidNotVisit)
{
    Build(3);
    ScriptingInvocation detached;
    ScriptingObjectPtr root = CallProbe("LivenessGraph", "Detached", detached);
    ASSERT_NE(nullptr, root);
    Reports reports;
    ScriptingLivenessState* state = BeginLivenessWalk(TestClass("Marker"), 0, Collect, &reports);
    WalkFromStatics(state);
    // The walk from the statics has to deliver its last, partly filled batch before it returns, or
    // the finds could not be split here: 3 built markers and three more give 6.
    const size_t fromStatics = reports.objects.size();
    WalkFromRoot(root, state);
    EndLivenessWalk(state);
    EXPECT_EQ(6u, fromStatics);
    // The shared marker the root also reaches was reported with the statics.
    const std::vector<ScriptingObjectPtr> rootFinds(reports.objects.begin() + fromStatics, reports.objects.end());
    EXPECT_EQ((std::set<int>{10, 11, 12}), Ids(rootFinds));
}

TEST_F(LivenessTest, ALargeArrayKeepsTheWorkStackSmall)
{
    ScriptingInvocation many;
    many.AddInt(1000);
    ScriptingObjectPtr array = CallProbe("LivenessGraph", "ManyReferences", many);
    ASSERT_NE(nullptr, array);
    Reports reports;
    ScriptingLivenessState* state = BeginLivenessWalk(TestClass("Marker"), 0, Collect, &reports);
    WalkFromRoot(array, state);
    // The peak is read before the walk is ended, while the state still exists. A limit of 70 for
    // 1000 references shows that the elements are not all stacked at once.
    const size_t peak = GetLivenessWalkPeakStackDepth(state);
    EndLivenessWalk(state);
    EXPECT_EQ(1000u, reports.objects.size());
    EXPECT_LE(peak, 70u);
}
// What `write` puts on the process's standard output, read back from a file
// that stands in for it meanwhile.
template<class Write>
std::string StandardOutputOf(Write write)
{
    std::string path = TestTempRoot() + "/orvix-stdout-XXXXXX";
    const int file = mkstemp(&path[0]);
    if (file < 0)
        return "no file";
    // Text already buffered must go to the real output first, or it would end up in the file. The
    // second flush, before descriptor 1 is restored, likewise gets everything from write into the
    // file.
    fflush(stdout);
    const int saved = dup(1);
    dup2(file, 1);
    write();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path.c_str());
    return text.str();
}

TEST_F(LivenessTest, TheRuntimesOwnCallsNameItAndWriteToStandardOutput)
{
    EXPECT_EQ("mono", ToText(reinterpret_cast<ScriptingObjectPtr>(ManagedRuntime_CUSTOM_GetRuntimeName())));
    EXPECT_EQ("mono", ToText(reinterpret_cast<ScriptingObjectPtr>(ManagedRuntime_CUSTOM_GetRuntimeName())));
    EXPECT_EQ("line one\nZ\xc3\xbcrich",
              StandardOutputOf([] { ManagedRuntime_CUSTOM_WriteToStandardOutput(ScriptingStringNew("line one\nZ\xc3\xbcrich")); }));
    EXPECT_EQ("", StandardOutputOf([] { ManagedRuntime_CUSTOM_WriteToStandardOutput(nullptr); }));
}
} // namespace liveness_tests
