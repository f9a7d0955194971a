/*
 * Tests the global user authorization state: which modes are granted, which are requested, the
 * operation waiting for an answer and the prompt object shown meanwhile. A test writes a request
 * straight into that state, then drives it with ReplyToUserAuthorization, which settles the modes
 * and the operation, or with UpdateUserAuthorizationDialog, which makes or removes the prompt to
 * match the requested modes. Because the state and the two counters outlive a single test, the
 * fixture resets the counters before each test and puts the state back afterwards.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/UserAuthorization.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace user_authorization_tests
{
using namespace Lifecycle;

namespace
{
int s_Completions = 0;
int s_Deleted = 0;

// Counts its own completion and deletion. IsDone stays false, so the operation never reports that
// it finished by itself. The protected destructor keeps tests from deleting it directly; they have
// to drop references through Release.
class RequestOperation : public AsyncOperation
{
public:
    RequestOperation() { AttachWaiter(&Completed, nullptr, nullptr, &Cleanup); }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

protected:
    ~RequestOperation() override { ++s_Deleted; }

private:
    static void Completed(Object*, void*) {}
    // The count is raised here and not in Completed, so s_Completions records that the waiter was
    // cleaned up.
    static void Cleanup(void*) { ++s_Completions; }
};

// Knows the prompt's script and nothing else.
class PromptBridge : public IScriptComponentBridge
{
public:
    // The bridge owns this record and destroys it in its destructor, so the record is valid only
    // as long as the bridge.
    PromptBridge() { m_Record = Object::CreateByClassID(ClassID_MonoScript, 0, kMemBaseObject, kCreateObjectDefault); }
    ~PromptBridge() override { DestroySingleObject(m_Record); }
    Object* FindScriptRecordByClassName(const char* name) override
    {
        return strcmp(name, "UserAuthorizationDialog") == 0 ? m_Record : nullptr;
    }
    ScriptingClassPtr GetScriptRecordClass(Object*) override { return PromptClass(); }
    static ScriptingClassPtr PromptClass()
    {
        // Only the address matters: it gives a non-null class handle that stays the same on each
        // call. There is no real class behind it, so it must not be dereferenced.
        static int marker;
        return reinterpret_cast<ScriptingClassPtr>(&marker);
    }

private:
    Object* m_Record;
};

class UserAuthorizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLifecycleReady();
        s_Completions = 0;
        s_Deleted = 0;
    }
    void TearDown() override
    {
        UserAuthorizationState& state = GetUserAuthorizationState();
        // With no mode requested, the update below removes a prompt the test left open. This has
        // to come before promptGameObjectID is cleared, since that id is what leads to the prompt.
        state.requestedModes = 0;
        UpdateUserAuthorizationDialog();
        state.grantedModes = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
        // A request the test never answered still holds the record's reference, so it is released
        // before the pointer is dropped.
        if (state.pending != nullptr)
            state.pending->Release();
        state.pending = nullptr;
        state.promptGameObjectID = 0;
        UninstallService(GetScriptComponentBridgeSlot());
    }
    // A request as the shell opens it: the record holds one reference.
    RequestOperation* OpenRequest(int modes)
    {
        RequestOperation* operation = new RequestOperation();
        operation->Retain(); // the test's own
        GetUserAuthorizationState().requestedModes = modes;
        GetUserAuthorizationState().pending = operation;
        return operation;
    }
    static GameObject* Prompt()
    {
        // Looked up by id on each call, so a destroyed prompt gives null and not a stale pointer.
        return ObjectCast<GameObject>(Object::IDToPointer(GetUserAuthorizationState().promptGameObjectID));
    }
};

TEST_F(UserAuthorizationTest, StartsWithBothModesGrantedAndNothingRequested)
{
    const UserAuthorizationState& state = GetUserAuthorizationState();
    EXPECT_EQ(state.grantedModes, 3);
    EXPECT_TRUE(HasUserAuthorization(kUserAuthorizationMicrophone));
    EXPECT_TRUE(HasUserAuthorization(kUserAuthorizationWebCam | kUserAuthorizationMicrophone));
    EXPECT_EQ(GetUserAuthorizationRequestMode(), 0);
    EXPECT_EQ(state.pending, nullptr);
    EXPECT_EQ(state.promptGameObjectID, 0);
}

TEST_F(UserAuthorizationTest, RepliesGrantOnlyWhatWasRequestedAndOnlyWhenAccepted)
{
    struct Case
    {
        int granted, requested;
        bool accepted;
        int grantedAfter;
    };
    // An accepted reply adds the requested bits to those already granted: 1 with 2 requested gives
    // 3. A refusal takes nothing away: 2 stays 2 when 1 is refused. No operation is pending in
    // these cases, so they also cover a reply without one.
    const Case cases[] = {
        {0, 1, true, 1}, {0, 2, true, 2}, {1, 2, true, 3},  {0, 3, false, 0},
        {2, 1, false, 2}, {0, 0, true, 0}, {1, 0, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.granted << " " << c.requested << " " << c.accepted);
        UserAuthorizationState& state = GetUserAuthorizationState();
        state.grantedModes = c.granted;
        state.requestedModes = c.requested;
        ReplyToUserAuthorization(c.accepted, false);
        EXPECT_EQ(state.grantedModes, c.grantedAfter);
        EXPECT_EQ(GetUserAuthorizationRequestMode(), 0);
    }
}

TEST_F(UserAuthorizationTest, AReplyCompletesAndReleasesThePendingOperationOnce)
{
    for (bool accepted : {true, false})
    {
        SCOPED_TRACE(accepted);
        // Both rounds run inside one test, so SetUp does not reset the counters between them.
        s_Completions = 0;
        s_Deleted = 0;
        GetUserAuthorizationState().grantedModes = 0;
        RequestOperation* operation = OpenRequest(kUserAuthorizationWebCam);
        ReplyToUserAuthorization(accepted, true);
        EXPECT_EQ(s_Completions, 1);
        EXPECT_EQ(operation->GetRefCount(), 1); // only the test's reference is left
        EXPECT_EQ(GetUserAuthorizationState().pending, nullptr);
        EXPECT_EQ(GetUserAuthorizationState().grantedModes, accepted ? 1 : 0);

        ReplyToUserAuthorization(true, false); // nothing pending any more
        EXPECT_EQ(s_Completions, 1);
        EXPECT_EQ(s_Deleted, 0);
        // The test's reference is the last one, so deletion happens here and not during either
        // reply.
        operation->Release();
        EXPECT_EQ(s_Deleted, 1);
    }
}

TEST_F(UserAuthorizationTest, ThePromptLivesWhileARequestIsOpen)
{
    ReportCapture reports;
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(GetUserAuthorizationState().promptGameObjectID, 0); // nothing requested: nothing made

    GetUserAuthorizationState().requestedModes = kUserAuthorizationMicrophone;
    // Without the prompt's script the game object still appears, and the failure is reported.
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    GameObject* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_STREQ(prompt->GetName(), "");
    EXPECT_EQ(prompt->GetHideFlags(), 1);
    ASSERT_EQ(prompt->GetComponentCount(), 1u);
    EXPECT_EQ(prompt->GetComponentAtIndex(0).GetClassID(), ClassID_Transform);
    EXPECT_EQ(prompt->GetComponentAtIndex(0).GetHideFlags(), 1);
    ASSERT_NE(reports.Single(), nullptr);
    EXPECT_NE(reports.Single()->text.find("'UserAuthorizationDialog'"), std::string::npos);
    EXPECT_EQ(reports.Single()->context, prompt->GetInstanceID());

    // Later passes keep the same prompt.
    const int id = prompt->GetInstanceID();
    UpdateUserAuthorizationDialog();
    EXPECT_EQ(GetUserAuthorizationState().promptGameObjectID, id);

    ReplyToUserAuthorization(true, false);
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(Prompt(), nullptr);
    // Prompt() would also be null if only the stored id had been cleared; looking up the saved id
    // shows that the object itself is gone.
    EXPECT_FALSE(Exists(id));
}

TEST_F(UserAuthorizationTest, ThePromptAnswersItsScriptComponent)
{
    PromptBridge bridge;
    GetScriptComponentBridgeSlot().Install(&bridge);
    GetUserAuthorizationState().requestedModes = kUserAuthorizationWebCam;
    Component* script = UpdateUserAuthorizationDialog();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetClassID(), ClassID_MonoBehaviour);
    GameObject* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(prompt->GetComponentCount(), 2u);
    EXPECT_EQ(&prompt->GetComponentAtIndex(1), script);
    EXPECT_EQ(script->GetHideFlags(), 1);
    // A second pass returns the component already there and does not add another.
    EXPECT_EQ(UpdateUserAuthorizationDialog(), script);
}
}
} // namespace user_authorization_tests
