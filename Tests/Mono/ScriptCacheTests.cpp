/*
 * Checks how a script class becomes a MonoScriptCache: which methods are bound to table entries,
 * which are refused with a message, what validity code the class gets and how long the cache
 * lives. The fixture's CacheOf creates or finds the cache, takes a reference and lists it, and
 * TearDown gives the references back. In a running player a class shares one cache, and its faults
 * are reported when that cache is built, so the message counts rely on it. The last tests follow
 * the result into behaviours and their game objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/ScriptingManager.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace script_cache_tests
{
using namespace MonoTest;

// A cache of a test class, held for the test's lifetime.
class ScriptCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    void TearDown() override
    {
        // The list has one entry for each Retain, so a cache that was asked for twice is released
        // twice.
        for (MonoScriptCache* cache : m_Caches)
            cache->Release();
    }
    MonoScriptCache* CacheOf(ScriptingClassPtr klass)
    {
        MonoScriptCache* cache = MonoScriptCache::Create(klass, nullptr);
        // Create leaves the caller without a reference of its own. Without this call the Release
        // in TearDown would give back one that the fixture never took.
        cache->Retain();
        m_Caches.push_back(cache);
        return cache;
    }
    MonoScriptCache* CacheOf(const char* testClass) { return CacheOf(TestClass(testClass)); }
    // Meant for valid script classes only: an invalid class has an empty table, and the index is
    // not checked here.
    static bool Bound(const MonoScriptCache& cache, int index) { return cache.methods[index].method != nullptr; }
    // The table starts with the fixed callbacks, followed by one entry per engine message in the
    // order of message IDs. A message with ID 5 is found at kMonoScriptMethodFixedCount + 5.
    static int MessageEntry(const MessageDescriptor& message) { return kMonoScriptMethodFixedCount + message.messageID; }

    CapturedConsole console;
    std::vector<MonoScriptCache*> m_Caches;
};

TEST_F(ScriptCacheTest, CallbacksWithWrongSignaturesAreReportedAndLeftUnbound)
{
    struct Case
    {
        const char* className;
        int entry;
        const char* message;
    };
    const Case cases[] = {
        // The first declared overload is the one checked.
        {"UpdateWithParameter", kUpdate, "Script error (UpdateWithParameter): Update() can not take parameters."},
        {"UpdateAsCoroutine", kUpdate, "Script error (UpdateAsCoroutine): Update() can not be a coroutine."},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = CacheOf(c.className);
        // A callback with a wrong signature does not spoil the class: it is still a valid
        // behaviour, and just the one entry stays empty.
        EXPECT_EQ(kScriptTypeMonoBehaviour, cache->scriptType) << c.className;
        EXPECT_FALSE(Bound(*cache, c.entry)) << c.className;
        EXPECT_EQ(1, console.Count(c.message)) << console.Text();
    }
}

// Every method of the class and its bases that carries the attribute names a
// remote call, not only the one a call by name would reach.
TEST_F(ScriptCacheTest, EveryMethodMarkedAsARemoteCallIsReported)
{
    // (class, remote call)
    const char* const cases[][2] = {
        {"RemoteCallTarget", "Names"},
        {"RemoteCallOverloads", "OverloadedRemoteCall"},
        {"RemoteCallOverride", "InheritedRemoteCall"},
    };
    for (const auto& c : cases)
    {
        // Names are looked up without their class, so the name must be unknown beforehand.
        // Otherwise the check after the cache is built would prove nothing.
        ASSERT_FALSE(IsScriptRPCName(c[1])) << c[1];
        // Building the cache is what registers the names. The result is not needed here, as the
        // fixture keeps and releases it.
        CacheOf(c[0]);
        EXPECT_TRUE(IsScriptRPCName(c[1])) << c[0];
    }
}

TEST_F(ScriptCacheTest, ACoroutineStartTakesTheCoroutineEntryQuietly)
{
    MonoScriptCache* cache = CacheOf("CoroutineStart");
    // A coroutine is an error for Update but a proper form of Start: it fills the coroutine entry,
    // leaves the plain one empty and logs nothing.
    EXPECT_TRUE(Bound(*cache, kCoroutineStart));
    EXPECT_FALSE(Bound(*cache, kStart));
    EXPECT_EQ(0, console.Count("Script error")) << console.Text();

    MonoScriptCache* plain = CacheOf("MainThenStart");
    EXPECT_TRUE(Bound(*plain, kCoroutineStart)) << "the start call's entries take any return type";
    EXPECT_TRUE(Bound(*plain, kStart));
    EXPECT_TRUE(Bound(*plain, kCoroutineMain));
}

TEST_F(ScriptCacheTest, MessageMethodsWithWrongSignaturesAreReportedAndLeftUnbound)
{
    struct Case
    {
        const char* className;
        const MessageDescriptor* message;
        const char* text;
    };
    // The expected text covers the whole report, line breaks included: the method, the reason and
    // the closing line.
    const Case cases[] = {
        {"CollisionWithWrongParameter", &kOnCollisionEnter,
         "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored."},
        {"MessageWithTwoParameters", &kOnTransformParentChanged,
         "Script error: OnTransformParentChanged\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {"ParameterOnPlainMessage", &kOnTransformChildrenChanged,
         "Script error: OnTransformChildrenChanged\nThe message may not have any parameters.\nThe message will be ignored."},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = CacheOf(c.className);
        // The table entry is found through the message's ID, since engine messages have no fixed
        // constants of the kUpdate sort.
        EXPECT_FALSE(Bound(*cache, MessageEntry(*c.message))) << c.className;
        EXPECT_EQ(1, console.Count(c.text)) << console.Text();
    }
    MonoScriptCache* listener = CacheOf("LevelListener");
    EXPECT_TRUE(Bound(*listener, MessageEntry(kOnLevelWasLoaded))) << "an int message takes System.Int32";
    EXPECT_TRUE(Bound(*listener, MessageEntry(kOnApplicationFocus))) << "a bool message takes System.Boolean";
}

TEST_F(ScriptCacheTest, ValidityCodesAndTheirMessages)
{
    struct Case
    {
        // Held as a class pointer and not as a name, so that a null class can be one of the cases.
        ScriptingClassPtr klass;
        int code;
    };
    const Case cases[] = {
        {TestClass("LifeCycle"), kScriptTypeMonoBehaviour},
        {TestClass("TestAsset"), kScriptTypeScriptableObject},
        {nullptr, kScriptTypeScriptMissing},
        {TestClass("AbstractScript"), kScriptTypeClassIsAbstract},
        {TestClass("GenericScript`1"), kScriptTypeClassIsGeneric},
        {TestClass("PlainClass"), kScriptTypeClassNotDerived},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = CacheOf(c.klass);
        // The name is read only for a real class, because the missing-script case has none to ask.
        EXPECT_EQ(c.code, cache->scriptType) << (c.klass ? ScriptingClassGetName(c.klass) : "null");
        // Compares both ways: a valid code must come with a method table and an invalid one
        // without.
        EXPECT_EQ(IsValidScriptType(c.code), !cache->methods.empty()) << "invalid classes get no method table";
    }
    // The codes are written as numbers, which ties each text to its value and not to the name of a
    // constant.
    EXPECT_STREQ("The referenced script on this Behaviour is missing!", GetValidityMessage(-7, "X").c_str());
    EXPECT_STREQ("The class named 'Foo' is abstract. The script class can't be abstract!", GetValidityMessage(-4, "Foo").c_str());
    EXPECT_STREQ("The class named 'Foo' is generic. Generic MonoBehaviours are not supported!",
                 GetValidityMessage(-6, "Foo").c_str());
    // An empty class name is shown as 'Unknown', and a code that is not an error, such as 3, gives
    // an empty text.
    EXPECT_STREQ("The class named 'Unknown' is not yet initialized!", GetValidityMessage(-1, "").c_str());
    EXPECT_STREQ("", GetValidityMessage(3, "Foo").c_str());
}

TEST_F(ScriptCacheTest, OneClassSharesOneCacheAndReportsItsFaultsOnce)
{
    MonoScriptCache* first = CacheOf("UpdateWithParameter");
    MonoScriptCache* second = CacheOf("UpdateWithParameter");
    EXPECT_EQ(first, second);
    // The second request found the existing cache, so the signatures were not checked and reported
    // again.
    EXPECT_EQ(1, console.Count("Update() can not take parameters."));
    // Every missing class shares the "ClassNotFound" key.
    EXPECT_EQ(CacheOf(ScriptingClassPtr(nullptr)), CacheOf(ScriptingClassPtr(nullptr)));
    EXPECT_EQ(MonoScriptCacheKey(nullptr), CacheOf(ScriptingClassPtr(nullptr))->key);
    EXPECT_NE(MonoScriptCacheKey(TestClass("LifeCycle")), MonoScriptCacheKey(nullptr));
}

TEST_F(ScriptCacheTest, TheLastReleaseDestroysTheCache)
{
    // Made without CacheOf, because the fixture would release the cache once more in TearDown,
    // after it is gone.
    MonoScriptCache* cache = MonoScriptCache::Create(TestClass("LifeCycle"), nullptr);
    cache->Retain(); // the registry and one user
    EXPECT_EQ(2, cache->GetReferenceCount());
    EXPECT_EQ(cache, GetMonoManager().FindScriptCache(cache->key));
    // Copied out first, since the cache is destroyed by the Release and its key could not be read
    // afterwards.
    const uint32_t key = cache->key;
    cache->Release();
    EXPECT_EQ(nullptr, GetMonoManager().FindScriptCache(key)) << "the registry let go of its unused cache";
}

// Objects read outside a running player (tools, data views) make caches with
// no registry to hold them: their holders' references are all there is.
TEST(ScriptCacheWithoutRegistry, HoldsOnlyItsHoldersReferences)
{
    // This is a plain test without the fixture because the player must not be running. With a
    // scripting manager present the cache would be shared and counted differently.
    ASSERT_EQ(nullptr, GetScriptingManagerPtr());
    MonoScriptCache* cache = MonoScriptCache::Create(ScriptingClassPtr(nullptr), nullptr);
    cache->Retain();
    EXPECT_EQ(1, cache->GetReferenceCount()) << "one release must free it";
    MonoScriptCache* other = MonoScriptCache::Create(ScriptingClassPtr(nullptr), nullptr);
    EXPECT_NE(cache, other) << "nothing shares without a registry";
    // Create gives no reference, so this cache also has to be retained before one Release can free
    // it.
    other->Retain();
    other->Release();
    cache->Release();
}

TEST_F(ScriptCacheTest, HandledMessageMasksFollowTheMessagesAScriptHas)
{
    struct Case
    {
        const char* className;
        uint32_t mask;
    };
    // A class with one of these messages has one bit set, here 2 or 256, and a class without any
    // has 0.
    const Case cases[] = {{"CollisionEnterOnly", 2}, {"CollisionExit2DOnly", 256}, {"LifeCycle", 0}};
    for (const Case& c : cases)
    {
        Orvix::GameObject* go = NewGameObject(c.className);
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(AddScript(*go, c.className));
        ASSERT_NE(nullptr, behaviour) << c.className;
        EXPECT_EQ(c.mask, behaviour->GetHandledMessageMask()) << c.className;
        // Masked with the script's bits, because the game object may also support messages for its
        // other components.
        EXPECT_EQ(c.mask, go->GetSupportedMessages() & c.mask) << "the game object advertises it";
    }
}

TEST_F(ScriptCacheTest, ABehaviourWhoseScriptClassIsMissingWarnsAndGetsNoInstance)
{
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemBaseObject);
    // The record is made by hand because no class stands behind it. It needs its ID before a PPtr
    // can refer to it, and its names before OnCreatedOrLoaded looks for the class.
    Object::AssignNewInstanceID(script);
    script->Init("NoSuchScript", "TestScripts", "TestScripts.dll");
    script->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_EQ(kScriptTypeScriptMissing, script->GetScriptType());

    Orvix::GameObject* go = NewGameObject("Missing");
    MonoBehaviour* behaviour = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
    Object::AssignNewInstanceID(behaviour);
    behaviour->SetScript(PPtr<MonoScript>(script));
    go->AddComponentInternal(behaviour);
    EXPECT_EQ(1, console.Count("The referenced script on this Behaviour is missing!")) << console.Text();
    // The component itself is still added to the game object; what it lacks is the managed
    // instance.
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    EXPECT_EQ(kScriptTypeScriptMissing, behaviour->GetScriptType());
    // The same script again only reports the missing class.
    behaviour->SetScript(PPtr<MonoScript>(script));
    // The count runs over the whole test: one from the first assignment and one from this.
    EXPECT_EQ(2, console.Count("The referenced script on this Behaviour is missing!"));
}
} // namespace script_cache_tests
