#pragma once
// A "unit" game object whose Animator plays a controller built from a
// description, torn down with the test.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace AnimatorTest
{
class PlayingUnitFixture : public ::testing::Test
{
protected:
    // Call from SetUp, under ASSERT_NO_FATAL_FAILURE.
    void StartPlaying(const ControllerDescription& description)
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Controller = NewBuiltController(description);
        ASSERT_NE(nullptr, m_Controller);
        m_Unit = SceneTest::MakeGameObject("unit");
        m_Animator = AddAnimatorPlaying(*m_Unit, m_Controller);
        ASSERT_NE(nullptr, m_Animator);
    }
    void TearDown() override
    {
        if (m_Unit != nullptr)
            SceneTest::DeleteHierarchyNow(m_Unit);
        if (m_Controller != nullptr)
            ReleaseController(m_Controller);
    }

    AnimatorController* m_Controller = nullptr;
    Orvix::GameObject* m_Unit = nullptr;
    Animator* m_Animator = nullptr;
};
}
