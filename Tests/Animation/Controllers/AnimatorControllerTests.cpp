/*
 * Checks a controller by writing it to bytes and reading those bytes into a second controller,
 * with the blob or the bytes damaged first in the refusal tests. Other tests drive the load step,
 * which builds the animation set and the clip links, and the cleanup, which messages the
 * registered users. A field wrapper hands the controller to the transfer helpers, and a smart
 * pointer sends it back through the object system's delete path. The message handler is queued
 * during static initialization, since the handler table is built once per process.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animator_controller_tests
{
using namespace trovel;

// Lets the transfer helpers, which work on a value with GetTypeString and Transfer, run the
// controller's own Transfer. It doesn't own the controller, so the ControllerPtr behind it has to
// outlive it.
struct ControllerField
{
    AnimatorController* controller;
    static const char* GetTypeString() { return "AnimatorController"; }
    template<class T>
    void Transfer(T& t)
    {
        controller->Transfer(t);
    }
};

// The default deleter of unique_ptr would use plain delete, which doesn't match objects made by
// NewObjectWithLabel.
template<class T>
struct ObjectDeleter
{
    // The object system's delete path runs the cleanup.
    void operator()(T* object) const { DeleteObject(object); }
};
typedef std::unique_ptr<AnimatorController, ObjectDeleter<AnimatorController> > ControllerPtr;

ControllerPtr MakeController(const char* name)
{
    AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    // Fatal gtest assertions need a void function, so a failed allocation ends the process here
    // and callers can use the result unchecked.
    if (controller == nullptr)
        abort();
    Object::AssignNewInstanceID(controller);
    controller->SetName(name);
    return ControllerPtr(controller);
}

ControllerPtr MakeFixtureController(const char* name)
{
    ControllerPtr controller = MakeController(name);
    std::map<uint32_t, EngineString> paths;
    // The blob comes from the controller's own allocator, so the controller has to exist first.
    // MakeFixture also fills `paths`, so SetTOS has to follow it.
    ControllerConstant* blob = controller_test_support::MakeFixture(controller->GetBlobAllocator(), paths);
    EXPECT_TRUE(controller->SetControllerConstant(blob, 0));
    controller->SetTOS(paths);
    return controller;
}

// A user of a controller: hears "OnDidModifyAnimatorController" and records
// what the controller still held at that moment.
class ControllerUser : public NamedObject
{
public:
    explicit ControllerUser(MemLabelIdentifier label) : NamedObject(label), node(this) {}
    // Has to be the class ID that RecordControllerChange is registered for; with another ID the
    // message would not find the recorder and `heard` would stay 0.
    int GetClassIDVirtual() const override { return ClassID_TextAsset; }

    ListenerListNode node;
    AnimatorController* controller = nullptr;
    int heard = 0;
    bool sawConstant = false;
};

void RecordControllerChange(Object* receiver, int, MessageData&)
{
    ControllerUser* user = static_cast<ControllerUser*>(receiver);
    ++user->heard;
    // Overwritten by each message, so it describes the latest one. The cleanup test therefore also
    // checks that `heard` is 1.
    user->sawConstant = user->controller != nullptr && user->controller->GetControllerConstant() != nullptr;
}

// Added before the one table build of the process.
void RegisterControllerChangeHandlers()
{
    RegisterMessageHandler(ClassID_TextAsset, kOnDidModifyAnimatorController, &RecordControllerChange, 0);
}
// push_back returns nothing, so the comma expression supplies the `true` that initializes the
// constant. The constant exists for this side effect.
const bool kControllerChangeHandlersAdded =
    (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterControllerChangeHandlers), true);

// Classes and message handlers as the player has them, and this suite's
// recording handler for its controller users (added to the built table).
class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
    }
};

TEST_F(AnimatorControllerTest, StoredControllerRoundTripsAndAnswersItsPaths)
{
    ControllerPtr source = MakeFixtureController("Fixture");
    // The cleanup test expects true after cleanup on a controller that never set this flag, so
    // false is the more telling value to carry through the bytes.
    source->SetMultiThreadedStateMachine(false);
    ControllerField field = {source.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);

    ControllerPtr back = MakeController("Back");
    ControllerField backField = {back.get()};
    // The reader's result has to equal the byte count: stored data left unread would show here.
    EXPECT_EQ(bytes.size(), ReadSequential(backField, bytes, 0));
    ASSERT_NE(nullptr, back->GetControllerConstant());
    EXPECT_EQ(2u, back->GetControllerConstant()->m_LayerCount);
    EXPECT_FALSE(back->GetMultiThreadedStateMachine());
    EXPECT_EQ(std::string("Base.Walk"), back->StringFromID(ControllerNameHash("Base.Walk")).c_str());
    EXPECT_EQ(std::string("Walk"), back->StringFromID(ControllerNameHash("Walk")).c_str());
    EXPECT_EQ(std::string(""), back->StringFromID(12345).c_str());
    // Writing the copy again also covers fields not checked above, including the name, which has
    // to change from "Back" to "Fixture".
    EXPECT_EQ(ToVector(bytes), ToVector(WriteSequential(backField, 0)));
}

TEST_F(AnimatorControllerTest, BadBlobIsRefusedNamingAssetAndField)
{
    ControllerPtr source = MakeFixtureController("Broken");
    // The blob is edited in place after SetControllerConstant accepted it, so the bad state index
    // reaches the bytes and is first met by the check on reading.
    ControllerConstant* blob = const_cast<ControllerConstant*>(source->GetControllerConstant());
    blob->m_StateMachineArray[0]->m_DefaultState = 7;
    ControllerField field = {source.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);

    CapturedConsole console;
    ControllerPtr back = MakeController("Back");
    // Same name as the stored one, so the expected message holds whether it is composed before or
    // after the name is read.
    back->SetName("Broken");
    ControllerField backField = {back.get()};
    ReadSequential(backField, bytes, 0);
    EXPECT_EQ(nullptr, back->GetControllerConstant());
    EXPECT_TRUE(console.Contains("AnimatorController 'Broken'")) << console.Text();
    EXPECT_TRUE(console.Contains("m_DefaultState")) << console.Text();
    // A refused blob leaves the controller without a constant, and the load step has to cope with
    // that and build no set.
    back->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(nullptr, back->GetAnimationSet());
}

TEST_F(AnimatorControllerTest, CountsBeyondTheDataAreRefused)
{
    ControllerPtr source = MakeFixtureController("Cut");
    ControllerField field = {source.get()};
    dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    // The layer count follows the name (4 + 3 + 1 padding) and the size.
    const size_t layerCount = 12;
    // Guards the offset: a longer name moves the count. Five letters, for instance, take 4 + 5 + 3
    // bytes and put it at 16.
    ASSERT_EQ(2, bytes[layerCount]);
    // Sets the top byte of the little-endian count, turning 2 into 0x40000002, or 1073741826
    // layers, far more than the data holds.
    bytes[layerCount + 3] = 0x40;
    CapturedConsole console;
    ControllerPtr back = MakeController("Cut");
    ControllerField backField = {back.get()};
    ReadSequential(backField, bytes, 0);
    EXPECT_EQ(nullptr, back->GetControllerConstant());
    EXPECT_TRUE(console.Contains("AnimatorController 'Cut'")) << console.Text();
}

TEST_F(AnimatorControllerTest, EmptyControllerNeverBuildsASet)
{
    ControllerPtr controller = MakeController("Empty");
    controller->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_EQ(nullptr, controller->GetControllerConstant());
    EXPECT_EQ(nullptr, controller->GetAnimationSet());
    EXPECT_TRUE(controller->GetDependencyList().empty());
}

TEST_F(AnimatorControllerTest, LoadingBuildsTheSetAndLinksEachClipOnce)
{
    // Held by a plain pointer because the test deletes the clip itself, while the controller still
    // links to it.
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
    Object::AssignNewInstanceID(clip);
    ControllerPtr controller = MakeFixtureController("Linked");
    AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(clip));
    clips.push_back(PPtr<AnimationClip>(0)); // missing: no link
    clips.push_back(PPtr<AnimationClip>(clip)); // listed twice: linked twice
    controller->SetAnimationClips(clips);
    controller->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    AnimationSetBindings* set = controller->GetAnimationSet();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(2u, controller->GetDependencyList().size());
    // A repeated load has to keep the existing set and must not add links again: the count stays 2
    // rather than growing to 4.
    controller->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(set, controller->GetAnimationSet());
    EXPECT_EQ(2u, controller->GetDependencyList().size());
    clip->MainThreadCleanup();
    DeleteObject(clip);
    EXPECT_TRUE(controller->GetDependencyList().empty());
}

TEST_F(AnimatorControllerTest, CleanupTellsEachUserOnceWhileTheControllerIsWhole)
{
    ControllerPtr controller = MakeFixtureController("Shared");
    ControllerUser* first = NewObjectWithLabel<ControllerUser>(kMemBaseObject);
    ControllerUser* second = NewObjectWithLabel<ControllerUser>(kMemBaseObject);
    for (ControllerUser* user : {first, second})
    {
        Object::AssignNewInstanceID(user);
        user->controller = controller.get();
        controller->GetUserList().AddNode(user->node);
    }
    // Called directly so that the controller can still be inspected afterwards. Its deleter runs
    // the cleanup again at the end of the test, so a second run has to be harmless.
    controller->MainThreadCleanup();
    for (ControllerUser* user : {first, second})
    {
        EXPECT_EQ(1, user->heard);
        // Fixes the order inside the cleanup: users are told before the blob is released. The
        // nodes are unlinked by the time it returns, so the users can be deleted while the
        // controller object still exists.
        EXPECT_TRUE(user->sawConstant);
        EXPECT_FALSE(user->node.IsLinked());
        DeleteObject(user);
    }
    EXPECT_EQ(nullptr, controller->GetControllerConstant());
    EXPECT_TRUE(controller->GetTOS().empty());
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
}
}
