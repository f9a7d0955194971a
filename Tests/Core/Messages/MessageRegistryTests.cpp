/*
 * Exercises the engine's message registry and its per-class handler table through GoogleTest. The
 * fixture rebuilds the table before each test, so a test starts with no handlers and an empty log.
 * Tests that dispatch first register handlers, then build the table, then send messages through
 * it. The handlers append tagged numbers to one shared vector, which lets a test check both which
 * handler ran and in what order. Descriptors live in a linked list, and creating the table turns
 * that list into message IDs.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace message_registry_tests
{
namespace
{
struct MessageCase
{
    const char* name;
    // Position of the name in byte-wise sorted order, or -1 for a message that gets no ID.
    int id;
    // 0 means no parameter. Otherwise it is a class ID such as 56 for ClassID_Collider, or a value
    // from 100000 upwards, where 100000 is kMessageParameterInt.
    int parameterType;
    // Bit mask. Bit 1 is kMessageSendsToScripts, so a value of 5 includes it while 2 and 4 do not.
    int options;
    // Null when the descriptor names no parameter class; the ID test then expects a null pointer
    // in the descriptor too, not an empty string.
    const char* parameterClassName;
};

// Every engine message in registration order, with the ID the registry assigns.
const MessageCase kMessages[] = {
    {"OnTriggerEnter", 58, 56, 1, nullptr},
    {"OnTriggerExit", 60, 56, 1, nullptr},
    {"OnTriggerStay", 62, 56, 1, nullptr},
    {"OnCollisionEnter", 17, 100004, 1, nullptr},
    {"OnCollisionExit", 19, 100004, 1, nullptr},
    {"OnCollisionStay", 21, 100004, 1, nullptr},
    {"OnCollisionEnter2D", 18, 100007, 1, nullptr},
    {"OnCollisionExit2D", 20, 100007, 1, nullptr},
    {"OnCollisionStay2D", 22, 100007, 1, nullptr},
    {"OnTriggerEnter2D", 59, 53, 1, nullptr},
    {"OnTriggerExit2D", 61, 53, 1, nullptr},
    {"OnTriggerStay2D", 63, 53, 1, nullptr},
    {"OnJointBreak", 40, 100002, 1, nullptr},
    {"OnTransformChanged", 55, 100000, 0, nullptr},
    {"OnBeforeTransformParentChanged", 9, 0, 1, nullptr},
    {"OnTransformParentChanged", 57, 0, 1, nullptr},
    {"OnTransformChildrenChanged", 56, 0, 1, nullptr},
    {"OnParticleCollision", 45, 1, 1, nullptr},
    {"OnDidModifyMeshValidity", 32, 0, 0, nullptr},
    {"OnDidModifyMeshDelete", 31, 43, 0, nullptr},
    {"OnDidModifyMeshBounds", 30, 0, 0, nullptr},
    {"OnDidModifyMesh", 29, 0, 0, nullptr},
    {"OnLayersChanged", 41, 0, 0, nullptr},
    {"OnDestroyedComponent", -1, 0, 2, nullptr},
    {"OnDidAddComponent", 25, 2, 0, nullptr},
    {"OnDidRemoveComponent", 34, 2, 0, nullptr},
    {"OnBecameVisible", 8, 0, 1, nullptr},
    {"OnBecameInvisible", 7, 0, 1, nullptr},
    {"OnWillRenderObject", 64, 0, 5, nullptr},
    {"OnPreCull", 49, 0, 5, nullptr},
    {"OnPostRender", 48, 0, 5, nullptr},
    {"OnPreRender", 50, 0, 5, nullptr},
    {"OnControllerColliderHit", 24, 100003, 1, nullptr},
    {"OnAnimatorMove", 2, 0, 5, nullptr},
    {"OnAnimatorMoveBuiltin", 3, 100006, 0, nullptr},
    {"OnAnimatorIK", 1, 100000, 5, nullptr},
    {"ForceRecreateCollider", 0, 0, 0, nullptr},
    {"OnServerInitialized", 53, 100000, 1, "NetworkPlayer"},
    {"OnPlayerConnected", 46, 100000, 1, "NetworkPlayer"},
    {"OnConnectedToServer", 23, 0, 1, nullptr},
    {"OnPlayerDisconnected", 47, 100000, 1, "NetworkPlayer"},
    {"OnDisconnectedFromServer", 37, 100000, 1, "NetworkDisconnection"},
    {"OnFailedToConnect", 38, 100000, 1, "NetworkConnectionError"},
    {"OnFailedToConnectToMasterServer", 39, 100000, 1, "NetworkConnectionError"},
    {"OnDisconnectedFromMasterServer", 36, 100000, 1, "NetworkDisconnection"},
    {"OnMasterServerEvent", 43, 100000, 1, "MasterServerEvent"},
    {"OnLevelWasLoaded", 42, 100000, 1, nullptr},
    {"OnApplicationPause", 5, 100001, 1, nullptr},
    {"OnApplicationFocus", 4, 100001, 1, nullptr},
    {"OnApplicationQuit", 6, 0, 1, nullptr},
    {"OnTerrainChanged", 54, 100000, 1, "TerrainChangedFlags"},
    {"OnDidModifyAnimatorController", 26, 0, 0, nullptr},
    {"OnDidModifyMotion", 33, 0, 0, nullptr},
    {"OnDidVelocityChange", 35, 100005, 4, nullptr},
    {"OnDidModifyAvatar", 28, 0, 0, nullptr},
    {"OnRectTransformRemoved", 52, 0, 1, nullptr},
    {"OnDidModifyAudioMixer", 27, 0, 0, nullptr},
    {"OnChangeAudioMixerFloat", 14, 100008, 0, nullptr},
    {"OnChangeAudioMixerMute", 15, 100009, 0, nullptr},
    {"OnChangeAudioMixerSolo", 16, 100009, 0, nullptr},
    {"OnChangeAudioMixerBypassGroupEffects", 12, 100009, 0, nullptr},
    {"OnChangeAudioMixerBypassSingleEffect", 13, 100009, 0, nullptr},
    {"OnRectTransformDimensionsChange", 51, 0, 1, nullptr},
    {"OnMovieEvent", 44, 100000, 1, nullptr},
    {"OnCanvasGroupChanged", 10, 0, 1, nullptr},
    {"OnCanvasHierarchyChanged", 11, 0, 0, nullptr},
};

// Shared by the handlers below and cleared in SetUp; without that, entries from an earlier test
// would break the exact comparisons.
std::vector<int> g_Handled;

// The thousands digit identifies the handler and the rest is the message ID. This one also adds
// the integer argument, so message 55 with argument 7 logs 1062, which shows that the data
// arrived.
void HandlerA(Object*, int messageID, MessageData& data) { g_Handled.push_back(1000 + messageID + data.GetInt()); }
void HandlerB(Object*, int messageID, MessageData&) { g_Handled.push_back(2000 + messageID); }
void Generic(Object*, int messageID, MessageData&) { g_Handled.push_back(3000 + messageID); }
// Splits messages by ID parity, so neighbouring IDs such as 4 and 5 give opposite answers.
bool CanHandleEven(Object*, int messageID) { return messageID % 2 == 0; }

class MessageRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Classes come first because the handler table works with class IDs and their inheritance.
        EnsureClassesRegistered();
        // Starts a fresh table, so handlers registered by an earlier test do not carry over.
        CreateMessageHandlerTable();
        g_Handled.clear();
    }

    static int ID(const MessageDescriptor& message) { return message.messageID; }
    static const MessageHandlerTable& Table() { return GetMessageHandlerTable(); }
};
}

// Walks the descriptor list and kMessages in step, so the test pins registration order as well as
// IDs. Adding, removing or renaming an engine message shifts the IDs of the names that sort after
// it, and the table above must be updated to match.
TEST_F(MessageRegistry, IDsFollowByteWiseNameOrder)
{
    const MessageDescriptor* d = MessageDescriptor::GetFirst();
    for (const MessageCase& expected : kMessages)
    {
        SCOPED_TRACE(expected.name);
        // Must be an ASSERT: if the list is shorter than kMessages, the test has to stop before
        // the pointer is dereferenced.
        ASSERT_NE(nullptr, d);
        EXPECT_STREQ(expected.name, d->name);
        EXPECT_EQ(expected.id, d->messageID);
        EXPECT_EQ(expected.parameterType, d->parameterType);
        EXPECT_EQ(expected.options, d->options);
        if (expected.parameterClassName)
            EXPECT_STREQ(expected.parameterClassName, d->parameterClassName);
        else
            EXPECT_EQ(nullptr, d->parameterClassName);
        EXPECT_EQ(expected.id, Table().GetMessageID(expected.name));
        // Lookup by ID only makes sense for a registered message, so the row with -1 skips it.
        if (expected.id >= 0)
        {
            EXPECT_STREQ(expected.name, Table().GetMessageName(expected.id));
            EXPECT_EQ(expected.parameterType, Table().GetParameterType(expected.id));
        }
        d = d->GetNext();
    }
    // Reaching null here proves that the list holds no descriptor beyond those in kMessages.
    EXPECT_EQ(nullptr, d);
    // kMessages has 66 rows, and the one with ID -1 is not counted, which leaves IDs 0 to 64.
    EXPECT_EQ(65, Table().GetMessageCount());
    EXPECT_EQ(0, ID(kForceRecreateCollider));
    EXPECT_EQ(64, ID(kOnWillRenderObject));
    EXPECT_EQ(-1, ID(kOnDestroyedComponent));
}

TEST_F(MessageRegistry, NothingIsSupportedBeforeTheTableIsBuilt)
{
    // Registration alone does not change what IsSupported answers; the handler becomes visible
    // once the table is built.
    RegisterMessageHandler(ClassID_BoxCollider, kForceRecreateCollider, HandlerA, 0);
    EXPECT_FALSE(Table().IsSupported(ClassID_BoxCollider, ID(kForceRecreateCollider)));
    BuildMessageHandlerTable();
    EXPECT_TRUE(Table().IsSupported(ClassID_BoxCollider, ID(kForceRecreateCollider)));
}

TEST_F(MessageRegistry, ParameterTypeMismatchIsReportedAndLeftUnsupported)
{
    // The three registrations cover a wrong type, the exact type, and 0. A handler that declares 0
    // is accepted even though the message carries a collider.
    RegisterMessageHandler(ClassID_BoxCollider, kOnTriggerEnter, HandlerA, kMessageParameterInt);
    RegisterMessageHandler(ClassID_BoxCollider, kOnTriggerExit, HandlerA, ClassID_Collider);
    RegisterMessageHandler(ClassID_BoxCollider, kOnTriggerStay, HandlerA, 0);
    // Capturing can begin after the registrations because the parameter check reports while the
    // table is being built.
    CapturedConsole console;
    BuildMessageHandlerTable();
    EXPECT_TRUE(console.Contains("The message: OnTriggerEnter in the class with classID: 65 uses a parameter type that is "
                                 "different from the message's parameter type: 100000 != 56."))
        << console.Text();
    EXPECT_FALSE(Table().IsSupported(ClassID_BoxCollider, ID(kOnTriggerEnter)));
    EXPECT_TRUE(Table().IsSupported(ClassID_BoxCollider, ID(kOnTriggerExit)));
    EXPECT_TRUE(Table().IsSupported(ClassID_BoxCollider, ID(kOnTriggerStay)));
    EXPECT_FALSE(console.Contains("OnTriggerExit in the class"));
}

TEST_F(MessageRegistry, HandlersAreInheritedAndTheNearestWins)
{
    // Collider and BoxCollider handle the same message, so BoxCollider should use its own handler
    // while SphereCollider inherits the one from Collider.
    RegisterMessageHandler(ClassID_Collider, kForceRecreateCollider, HandlerA, 0);
    RegisterMessageHandler(ClassID_BoxCollider, kForceRecreateCollider, HandlerB, 0);
    RegisterMessageHandler(ClassID_Component, kOnDidAddComponent, HandlerA, ClassID_Component);
    RegisterMessageHandler(ClassID_Behaviour, kOnDidAddComponent, HandlerB, ClassID_Component);
    BuildMessageHandlerTable();

    const int recreate = ID(kForceRecreateCollider);
    EXPECT_TRUE(Table().IsSupported(ClassID_SphereCollider, recreate));
    EXPECT_TRUE(Table().IsSupported(ClassID_BoxCollider, recreate));
    // Inheritance runs only down the class tree, so a class outside the Collider branch gains
    // nothing.
    EXPECT_FALSE(Table().IsSupported(ClassID_Rigidbody, recreate));
    EXPECT_FALSE(Table().IsSupported(ClassID_Mesh, ID(kOnDidAddComponent)));

    MessageData data;
    Table().HandleMessage(*Table().GetClassEntry(ClassID_SphereCollider), nullptr, recreate, data);
    Table().HandleMessage(*Table().GetClassEntry(ClassID_BoxCollider), nullptr, recreate, data);
    const int added = ID(kOnDidAddComponent);
    Table().HandleMessage(*Table().GetClassEntry(ClassID_Camera), nullptr, added, data);    // via Behaviour
    Table().HandleMessage(*Table().GetClassEntry(ClassID_Transform), nullptr, added, data); // via Component
    // With recreate at 0 and added at 25, the log reads 1000, 2000, 2025, 1025. The empty
    // MessageData contributes 0 to the HandlerA entries.
    EXPECT_EQ((std::vector<int>{1000 + recreate, 2000 + recreate, 2000 + added, 1000 + added}), g_Handled);
}

TEST_F(MessageRegistry, ScriptClassTakesEveryScriptMessage)
{
    RegisterGenericMessageHandler(ClassID_MonoBehaviour, Generic, CanHandleEven);
    // OnTransformChanged has no script option, so MonoBehaviour can support it only by inheriting
    // this handler from Behaviour.
    RegisterMessageHandler(ClassID_Behaviour, kOnTransformChanged, HandlerA, kMessageParameterInt);
    BuildMessageHandlerTable();

    for (const MessageCase& m : kMessages)
    {
        if (m.id < 0)
            continue;
        SCOPED_TRACE(m.name);
        // Options 5 & 1 is non-zero, so OnWillRenderObject is expected; OnDidVelocityChange has
        // options 4 and is not. OnTransformChanged has options 0 and qualifies through the
        // inherited handler.
        bool expected = (m.options & kMessageSendsToScripts) != 0 || m.id == ID(kOnTransformChanged);
        EXPECT_EQ(expected, Table().IsSupported(ClassID_MonoBehaviour, m.id));
    }
    EXPECT_TRUE(Table().IsSupported(ClassID_MonoBehaviour, ID(kOnTriggerEnter)));
    EXPECT_TRUE(Table().IsSupported(ClassID_MonoBehaviour, ID(kOnApplicationPause)));
    EXPECT_FALSE(Table().IsSupported(ClassID_MonoBehaviour, ID(kOnDidAddComponent)));
    // The generic handler belongs to MonoBehaviour and does not spread up to its base class.
    EXPECT_FALSE(Table().IsSupported(ClassID_Behaviour, ID(kOnTriggerEnter)));

    // The generic handler answers through its can-handle function.
    const int pause = ID(kOnApplicationPause);   // 5
    const int focus = ID(kOnApplicationFocus);   // 4
    EXPECT_TRUE(Table().WillHandle(ClassID_MonoBehaviour, nullptr, focus));
    EXPECT_FALSE(Table().WillHandle(ClassID_MonoBehaviour, nullptr, pause));
    // ID 55 is odd, so CanHandleEven would refuse it. The answer is true because an ordinary
    // handler serves this message, not the generic one.
    EXPECT_TRUE(Table().WillHandle(ClassID_MonoBehaviour, nullptr, ID(kOnTransformChanged)));
    EXPECT_FALSE(Table().WillHandle(ClassID_MonoBehaviour, nullptr, ID(kOnDidAddComponent)));

    MessageData data;
    data.SetInt(7);
    const ClassMessageHandlers& script = *Table().GetClassEntry(ClassID_MonoBehaviour);
    // HandleMessage does not ask the can-handle function: Generic runs for pause although
    // WillHandle has just returned false. Callers that care must ask first.
    Table().HandleMessage(script, nullptr, pause, data);
    Table().HandleMessage(script, nullptr, ID(kOnTransformChanged), data);
    EXPECT_EQ((std::vector<int>{3000 + pause, 1000 + ID(kOnTransformChanged) + 7}), g_Handled);
}

TEST_F(MessageRegistry, UnregisteredMessageHasNoIDAndNoHandlers)
{
    // Capturing starts before the registration because this report is made by
    // RegisterMessageHandler itself, not by the build.
    CapturedConsole console;
    RegisterMessageHandler(ClassID_Transform, kOnDestroyedComponent, HandlerA, 0);
    EXPECT_TRUE(console.Contains("OnDestroyedComponent")) << console.Text();
    BuildMessageHandlerTable();
    EXPECT_EQ(-1, Table().GetMessageID("OnDestroyedComponent"));
    // The ID passed here is -1, so IsSupported must accept it for each class and answer false.
    for (int classID = 0; classID < Table().GetClassCount(); ++classID)
        EXPECT_FALSE(Table().IsSupported(classID, ID(kOnDestroyedComponent)));
}

TEST_F(MessageRegistry, ConflictingDefinitionsAreReportedAndTheFirstStands)
{
    CapturedConsole console;
    {
        // Constructing a descriptor links it into the global list, and the inner scope limits how
        // long these four stay there. The first three each differ from the engine's definition in
        // one respect: parameter type, options, or parameter class name.
        MessageDescriptor otherParameter("OnTriggerEnter", kMessageSendsToScripts, kMessageParameterInt);
        MessageDescriptor otherOptions("OnBecameVisible", 0, kMessageParameterNone);
        MessageDescriptor otherClassName("OnPlayerConnected", kMessageSendsToScripts, kMessageParameterInt, "NetworkViewID");
        MessageDescriptor newMessage("OnZzzTestOnly", 0, kMessageParameterNone);
        // The table from SetUp predates these descriptors, so IDs must be assigned again for them
        // to count.
        CreateMessageHandlerTable();

        EXPECT_TRUE(console.Contains("There are conflicting definitions of the message: OnTriggerEnter. The parameter of "
                                     "one message has to be the same across all definitions of that message."))
            << console.Text();
        EXPECT_TRUE(console.Contains("There are conflicting options of the message: OnBecameVisible"));
        EXPECT_TRUE(console.Contains("There are conflicting definitions of the message: OnPlayerConnected."));
        // The engine's definition keeps its collider type, 56, despite the later one asking for an
        // integer.
        EXPECT_EQ(56, Table().GetParameterType(ID(kOnTriggerEnter)));
        EXPECT_EQ(kMessageSendsToScripts, Table().GetDescriptor(ID(kOnBecameVisible)).options);
        EXPECT_EQ(ID(kOnTriggerEnter), otherParameter.messageID); // same name, same ID
        EXPECT_EQ(65, newMessage.messageID);                      // sorts last
        EXPECT_EQ(66, Table().GetMessageCount());
        // The new name sorts after OnWillRenderObject, so existing IDs do not move.
        EXPECT_EQ(64, ID(kOnWillRenderObject));
    }
    CreateMessageHandlerTable(); // the temporary descriptors left the list
    EXPECT_EQ(65, Table().GetMessageCount());
    EXPECT_EQ(-1, Table().GetMessageID("OnZzzTestOnly"));
}

TEST_F(MessageRegistry, ArgumentRecordCarriesTypedValues)
{
    MessageData none;
    EXPECT_EQ(kMessageParameterNone, none.type);
    EXPECT_EQ(nullptr, none.GetObject());
    MessageData data;
    data.SetBool(true);
    EXPECT_EQ(kMessageParameterBool, data.type);
    EXPECT_TRUE(data.GetBool());
    // Each setter replaces the type tag along with the value, so one record can be reused for
    // different kinds of argument.
    data.SetFloat(0.25f);
    EXPECT_EQ(kMessageParameterFloat, data.type);
    // 0.25 is exactly representable in binary, which makes an exact comparison valid.
    EXPECT_EQ(0.25f, data.GetFloat());
    // Only a distinct non-null address is needed; the pointer is stored and compared, never
    // dereferenced.
    Object* fake = reinterpret_cast<Object*>(&data);
    data.SetObject(fake, ClassID_Collider);
    EXPECT_EQ(ClassID_Collider, data.type);
    EXPECT_EQ(fake, data.GetObject());
}
} // namespace message_registry_tests
