/*
 * Checks how an override controller swaps clips of its source by name while sharing the source's
 * state machine constant. The fixture builds four clips, a source that plays the first three and
 * an override on that source; the tests then set overrides and compare the resulting clip names in
 * order. Further tests detach the source, send a change through a chain of overrides, and store
 * and reread an override. Objects are held by plain pointers, and users are destroyed before what
 * they use.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace override_controller_tests
{
// Never returns null, as a failed allocation aborts. The caller owns the object and has to pass it
// to Destroy.
template<class T>
T* MakeObject(const char* name)
{
    T* object = NewObjectWithLabel<T>(kMemAnimation);
    if (object == nullptr)
        abort();
    Object::AssignNewInstanceID(object);
    object->SetName(name);
    return object;
}

// The object system's delete path runs the cleanup.
template<class T>
void Destroy(T* object)
{
    DeleteObject(object);
}

// A reference that doesn't resolve becomes "null" instead of being skipped, so positions and
// length still match the clip list.
std::vector<std::string> Names(const AnimationClipVector& clips)
{
    std::vector<std::string> names;
    for (const PPtr<AnimationClip>& clip : clips)
        names.push_back(clip.Dereference() != nullptr ? clip->GetName() : "null");
    return names;
}

// Adapts an existing override controller to the transfer helpers without owning it.
struct OverrideField
{
    AnimatorOverrideController* controller;
    static const char* GetTypeString() { return "AnimatorOverrideController"; }
    template<class T>
    void Transfer(T& t)
    {
        controller->Transfer(t);
    }
};

// A source controller playing A, B and C, one more clip D, and an override
// controller on the source.
class OverrideControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        // The order matters, because tests pick clips by index: m_Clips[1] is B and m_Clips[3] is
        // D.
        for (const char* name : {"A", "B", "C", "D"})
            m_Clips.push_back(MakeObject<AnimationClip>(name));
        m_Source = MakeObject<AnimatorController>("Source");
        std::map<uint32_t, EngineString> paths;
        // If this fails, gtest skips the test body but still runs TearDown. The source exists by
        // then and m_Override is still null, which is why TearDown tests just that pointer.
        ASSERT_TRUE(m_Source->SetControllerConstant(controller_test_support::MakeFixture(m_Source->GetBlobAllocator(), paths), 0));
        AnimationClipVector clips(kMemAnimation);
        // D is left out, so when it turns up in a clip list it can only have come from an
        // override.
        for (int i = 0; i < 3; ++i)
            clips.push_back(PPtr<AnimationClip>(m_Clips[i]));
        m_Source->SetAnimationClips(clips);
        m_Source->OnCreatedOrLoaded(kAwakeDefault);
        m_Override = MakeObject<AnimatorOverrideController>("Override");
        m_Override->SetSourceController(m_Source);
    }
    void TearDown() override
    {
        // The override is a user of the source, and the source refers to the clips, so they go in
        // that order.
        if (m_Override != nullptr)
            Destroy(m_Override);
        Destroy(m_Source);
        for (AnimationClip* clip : m_Clips)
            Destroy(clip);
    }

    std::vector<AnimationClip*> m_Clips;
    AnimatorController* m_Source = nullptr;
    AnimatorOverrideController* m_Override = nullptr;
};

TEST_F(OverrideControllerTest, OverridePlaysInPlaceOfItsOriginal)
{
    // Requested before any override is set, so SetClipByName has to deal with a set that already
    // exists.
    AnimationSetBindings* before = m_Override->GetAnimationSet();
    ASSERT_NE(nullptr, before);
    m_Override->SetClipByName("B", m_Clips[3]);
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C"}), Names(m_Override->GetAnimationClips()));
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C"}), Names(m_Override->CopyAnimationClips()));
    EXPECT_EQ(m_Clips[3], m_Override->GetClipByName("B", true));
    EXPECT_NE(nullptr, m_Override->GetAnimationSet());
    // The override has no constant of its own: it hands out the very pointer the source holds.
    EXPECT_EQ(m_Source->GetControllerConstant(), m_Override->GetControllerConstant());

    // A null override keeps its entry but no longer replaces anything. GetAnimationClips falls
    // back to B, while CopyAnimationClips shows the null in the second place.
    m_Override->SetClipByName("B", nullptr);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(m_Override->GetAnimationClips()));
    EXPECT_EQ((std::vector<std::string>{"A", "null", "C"}), Names(m_Override->CopyAnimationClips()));
    // With false the answer is the override itself, here null; with true the original B stands in
    // for it.
    EXPECT_EQ(nullptr, m_Override->GetClipByName("B", false));
    EXPECT_EQ(m_Clips[1], m_Override->GetClipByName("B", true));
    EXPECT_EQ(1u, m_Override->GetOverrides().size()) << "one entry per original";
}

TEST_F(OverrideControllerTest, UnknownNamesChangeNothing)
{
    m_Override->SetClipByName("Nope", m_Clips[3]);
    EXPECT_TRUE(m_Override->GetOverrides().empty());
    EXPECT_EQ(nullptr, m_Override->GetClipByName("Nope", true));
    // A null name is accepted and finds nothing.
    EXPECT_EQ(nullptr, m_Override->FindOriginalClipByName(nullptr));
}

TEST_F(OverrideControllerTest, OverridesSurviveAMissingSource)
{
    m_Override->SetClipByName("B", m_Clips[3]);
    // Without a source there are no originals to list, so the clips are empty although the entry
    // from B to D remains. Setting the source again brings D back without another SetClipByName.
    m_Override->SetSourceController(nullptr);
    EXPECT_EQ(nullptr, m_Override->GetAnimationSet());
    EXPECT_TRUE(m_Override->GetAnimationClips().empty());
    EXPECT_EQ(1u, m_Override->GetOverrides().size()) << "kept while the source is unresolved";
    m_Override->SetSourceController(m_Source);
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C"}), Names(m_Override->GetAnimationClips()));
}

TEST_F(OverrideControllerTest, SourceChangeDropsTheSetAndChainsReachEveryOverride)
{
    AnimatorOverrideController* chained = MakeObject<AnimatorOverrideController>("Chained");
    chained->SetSourceController(m_Override);
    // Both sets have to exist before the notification, otherwise there would be nothing to drop.
    ASSERT_NE(nullptr, m_Override->GetAnimationSet());
    ASSERT_NE(nullptr, chained->GetAnimationSet());
    m_Source->NotifyUsers();
    // Both sets were dropped; the next request builds them again.
    AnimationClipVector effective = chained->GetAnimationClips();
    EXPECT_EQ(3u, effective.size());
    // Each controller lists just its direct user, so the source reaches `chained` through
    // m_Override. The notification must leave these links in place.
    EXPECT_EQ(1u, m_Source->GetUserList().size());
    EXPECT_EQ(1u, m_Override->GetUserList().size());
    // Destroyed here because TearDown doesn't know about it. Its destruction has to take it off
    // m_Override's user list.
    Destroy(chained);
    EXPECT_EQ(0u, m_Override->GetUserList().size());
}

TEST_F(OverrideControllerTest, StoredFormRoundTrips)
{
    m_Override->SetClipByName("A", m_Clips[3]);
    OverrideField field = {m_Override};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    AnimatorOverrideController* back = MakeObject<AnimatorOverrideController>("Back");
    OverrideField backField = {back};
    // The source and clips are still alive, so the references read back can resolve to the same
    // objects, as the comparison with m_Source requires.
    EXPECT_EQ(bytes.size(), ReadSequential(backField, bytes, 0));
    back->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(m_Source, back->GetSourceController());
    EXPECT_EQ((std::vector<std::string>{"D", "B", "C"}), Names(back->GetAnimationClips()));
    Destroy(back);
}
}
