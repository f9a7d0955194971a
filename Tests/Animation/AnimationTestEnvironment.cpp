#include <gtest/gtest.h>

#include "Tests/Animation/AnimationTestSupport.h"

namespace
{
// The class and message tables are built once per process, by whichever
// fixture asks first; suites that call the plain start-up would leave out the
// handlers the others register. Starting up here, before any test, puts every
// suite's handlers in, whatever order the tests run in.
class AnimationClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { AnimationTest::EnsureAnimationClassesReady(); }
};

::testing::Environment* const kAnimationClassesEnvironment =
    ::testing::AddGlobalTestEnvironment(new AnimationClassesEnvironment());
}
