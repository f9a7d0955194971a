/*
 * Checks how an Animator takes, refuses and ends a target match. MatchTargetWindow is tried alone
 * on plain numbers; the other tests play a unit whose state does not loop and ask for a match over
 * the window 0.4 to 0.6. The time that PlayAt sets before a Match decides whether the match starts
 * at once, waits for its window or is dropped.
 */
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Animation/Animator/PlayingUnitFixture.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace animator_target_match_tests
{
TEST(AnimatorTargetMatchWindow, TheWindowFollowsTheStatesLoop)
{
    // The window repeats in each loop. At 2.5 it is open, so it begins now and ends at 2.6. At 2.7
    // that one is over and the next, 3.4 to 3.6, is taken. At 2.3 it still lies ahead and comes
    // back whole.
    const struct
    {
        float time, begin, finish;
    } cases[] = {{2.5f, 2.5f, 2.6f}, {2.7f, 3.4f, 3.6f}, {2.3f, 2.4f, 2.6f}, {0.4f, 0.4f, 0.6f}};
    for (const auto& c : cases)
    {
        float begin = 0.0f, finish = 0.0f;
        MatchTargetWindow(c.time, 0.4f, 0.6f, begin, finish);
        EXPECT_NEAR(c.begin, begin, 1e-5f) << c.time;
        EXPECT_NEAR(c.finish, finish, 1e-5f) << c.time;
    }
}

// A state "Idle" of one second that does not loop, and another, "Other".
class AnimatorTargetMatchTest : public AnimatorTest::PlayingUnitFixture
{
protected:
    void SetUp() override
    {
        ControllerDescription d = AnimatorTest::SingleStateDescription();
        d.layers[0].states.push_back(d.layers[0].states[0]);
        d.layers[0].states.back().name = "Other";
        // A fatal failure inside StartPlaying returns from that method only; the macro makes SetUp
        // return as well.
        ASSERT_NO_FATAL_FAILURE(StartPlaying(d));
    }
    void PlayAt(float normalizedTime)
    {
        m_Animator->GotoState(0, StringToHash("Idle"), normalizedTime, 0.0f);
        // A step of zero length enters the state without moving its time on from normalizedTime.
        m_Animator->Update(0.0f);
    }
    void Match(int target, const Quaternionf& rotation = Quaternionf::identity())
    {
        m_Animator->MatchTarget(Vector3f(1, 2, 3), rotation, target, Vector3f(1, 1, 1), 1.0f, 0.4f, 0.6f);
    }
};

TEST_F(AnimatorTargetMatchTest, AMatchStartsInsideItsWindowAndNotTwice)
{
    PlayAt(0.5f);
    Match(2, Quaternionf(0, 0, 0, 0));
    ASSERT_TRUE(m_Animator->IsMatchingTarget());
    // 0.5 lies inside the window, so the match starts there and not at 0.4.
    EXPECT_NEAR(0.5f, m_Animator->GetMatchStartTime(), 1e-5f);
    EXPECT_NEAR(0.6f, m_Animator->GetMatchTargetTime(), 1e-5f);
    EXPECT_EQ(2, m_Animator->GetMatchTargetIndex());
    EXPECT_EQ(1.0f, m_Animator->GetMatchRotation().w) << "a zero rotation is stored as the identity";
    Match(3);
    EXPECT_EQ(2, m_Animator->GetMatchTargetIndex()) << "a running match ignores a second one";

    CapturedConsole console;
    m_Animator->SetTarget(4, 0.9f);
    EXPECT_TRUE(console.Contains("Calling Animator::SetTarget while already Matching Target does not have any effect"));
    m_Animator->InterruptMatchTarget(false);
    EXPECT_FALSE(m_Animator->IsMatchingTarget());
}

TEST_F(AnimatorTargetMatchTest, APassedWindowOfAStateThatDoesNotLoopStartsNothing)
{
    // 0.7 is past 0.6 and the window will not come round again. At 0.2 it is still ahead, so the
    // match is accepted with a start of 0.4.
    PlayAt(0.7f);
    Match(1);
    EXPECT_FALSE(m_Animator->IsMatchingTarget());
    PlayAt(0.2f);
    Match(1);
    EXPECT_NEAR(0.4f, m_Animator->GetMatchStartTime(), 1e-5f);
}

TEST_F(AnimatorTargetMatchTest, TargetsAboveFiveAreRefusedAndNotStored)
{
    CapturedConsole console;
    Match(6);
    EXPECT_FALSE(m_Animator->IsMatchingTarget());
    // A valid target first: index 1 and time 0.25 must survive the refused call that follows.
    m_Animator->SetTarget(1, 0.25f);
    m_Animator->SetTarget(6, 0.75f);
    EXPECT_EQ(2, console.Count("Invalid Target Index")) << console.Text();
    EXPECT_EQ(1, m_Animator->GetMatchTargetIndex());
    EXPECT_EQ(0.25f, m_Animator->GetMatchTargetTime());
}

// A generic avatar has no body part to steer: a completed match ends at the next step.
TEST_F(AnimatorTargetMatchTest, ACompletedMatchOnAGenericAvatarEndsAtTheNextStep)
{
    PlayAt(0.5f);
    Match(0);
    // True marks the match as completed and leaves it to the next Update to end it; false, as used
    // above, ends it at once.
    m_Animator->InterruptMatchTarget(true);
    EXPECT_TRUE(m_Animator->IsMatchingTarget());
    m_Animator->Update(0.0f);
    EXPECT_FALSE(m_Animator->IsMatchingTarget());
    Match(1);
    EXPECT_TRUE(m_Animator->IsMatchingTarget()) << "a new match may start";
    // Leaving the matched state completes the match too.
    m_Animator->GotoState(0, StringToHash("Other"), 0.5f, 0.0f);
    // The new state also stands at 0.5, inside the window, so it is the change of state that ends
    // the match.
    m_Animator->Update(0.0f);
    EXPECT_FALSE(m_Animator->IsMatchingTarget());
}
}
