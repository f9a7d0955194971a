/*
 * Checks the scripting helpers against a recording fake: raising exceptions, converting strings,
 * building arrays, finding classes and methods, running constructors and extracting exception
 * text. The main fixture installs its fake as the process-wide runtime, and each test then calls a
 * helper and compares the returned value with what the fake or the message log recorded. Derived
 * fixtures add a small class hierarchy or a data folder on top of that setup. Because the
 * installed runtime and the data folder are global state, every fixture puts them back in
 * TearDown. The closing tests rely on this, as they start with no runtime installed.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Scene/ScriptingHelpers/FakeScriptingRuntime.h"
#include "Tests/Scene/Tags/MessageLog.h"

namespace scripting_helpers_tests
{
namespace
{
// googletest builds a new fixture for each test, so counters, records and switches in the fake
// start from their defaults every time.
class ScriptingHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override { SetScriptingRuntime(&runtime); }
    void TearDown() override
    {
        // The global pointer is dropped while the fake still exists, because the runtime member is
        // destroyed along with the fixture.
        SetScriptingRuntime(nullptr);
        // These two checks apply to every test using the fixture: one catches buffers that were
        // not returned, the other buffers returned twice or never handed out.
        EXPECT_TRUE(runtime.liveBuffers.empty()) << "a runtime buffer was not freed";
        EXPECT_EQ(0, runtime.badFrees);
    }

    FakeScriptingRuntime runtime;
};

// --- Raising exceptions -------------------------------------------------------------

TEST_F(ScriptingHelpersTest, EachRaiseNamesItsExceptionClassAndImage)
{
    // Each row wraps its raise in a lambda because the functions differ in their leading
    // arguments; all rows format to the same message, "m 1".
    struct Case
    {
        const char* label;
        std::function<void()> raise;
        const char* namespaze;
        const char* name;
        bool engineImage;
    };
    const Case cases[] = {
        {"scripting", [] { RaiseScriptingException("My.Space", "MyException", "m %d", 1); }, "My.Space", "MyException", false},
        {"system", [] { RaiseSystemException("InvalidOperationException", "m %d", 1); }, "System", "InvalidOperationException", false},
        {"out of range", [] { RaiseOutOfRangeException("m %d", 1); }, "System", "IndexOutOfRangeException", false},
        {"null", [] { RaiseNullException("m %d", 1); }, "System", "NullReferenceException", false},
        {"argument", [] { RaiseArgumentException("m %d", 1); }, "System", "ArgumentException", false},
        {"security", [] { RaiseSecurityException("m %d", 1); }, "System.Security", "SecurityException", false},
        {"engine", [] { RaiseOrvixException("m %d", 1); }, "OrvixEngine", "OrvixException", true},
    };
    for (const Case& c : cases)
    {
        // Clears the previous row's record so that the count of one below refers to this row
        // alone.
        runtime.raised.clear();
        c.raise();
        ASSERT_EQ(1u, runtime.raised.size()) << c.label;
        const FakeException* raised = runtime.raised[0];
        EXPECT_EQ(c.namespaze, raised->namespaze) << c.label;
        EXPECT_EQ(c.name, raised->name) << c.label;
        EXPECT_EQ("m 1", raised->message) << c.label;
        // The fake's two image handles differ, so this tells a class taken from the core library
        // from one taken from the engine image.
        EXPECT_EQ(c.engineImage ? static_cast<void*>(runtime.engineImage) : static_cast<void*>(runtime.corlibImage),
                  raised->image)
            << c.label;
    }
}

TEST_F(ScriptingHelpersTest, ArgumentsAreFormattedOnceAndOutsideTextStaysLiteral)
{
    // The argument itself contains conversion sequences. A second formatting pass would read %d
    // and %s as conversions with no matching arguments, so the text must come through as it is.
    RaiseArgumentException("Tag: %s is not defined.", "100%d%s");
    ASSERT_EQ(1u, runtime.raised.size());
    EXPECT_EQ("Tag: 100%d%s is not defined.", runtime.raised[0]->message);
}

TEST_F(ScriptingHelpersTest, MessagesAreCutToTheBufferSize)
{
    struct Case
    {
        size_t length;
        size_t expected;
    };
    // The limit is 5119 characters, which with the terminator makes 5120 bytes: 5119 passes whole,
    // while 5120 loses its last character.
    const Case cases[] = {{300, 300}, {5119, 5119}, {5120, 5119}, {6000, 5119}};
    for (const Case& c : cases)
    {
        runtime.raised.clear();
        std::string text(c.length, 'x');
        // A different first character shows that the start of the text survives and the cut is
        // made at the end.
        text[0] = 'a';
        RaiseArgumentException("%s", text.c_str());
        ASSERT_EQ(1u, runtime.raised.size());
        EXPECT_EQ(c.expected, runtime.raised[0]->message.size()) << c.length;
        EXPECT_EQ(text.substr(0, c.expected), runtime.raised[0]->message) << c.length;
    }
}

// When the limit falls within a multi-byte character, that character is dropped whole, so the
// result may be shorter than 5119 bytes.
TEST_F(ScriptingHelpersTest, CutMessagesNeverEndInsideAUtf8Character)
{
    struct Case
    {
        size_t asciiPrefix;
        const char* tail;
        size_t expected;
    };
    const Case cases[] = {
        {5117, "\xC3\xA9", 5119},         // two-byte character fits exactly
        {5118, "\xC3\xA9", 5118},         // would be split after its lead byte
        {5117, "\xE2\x82\xAC", 5117},     // three-byte character split after two bytes
        {5116, "\xF0\x9F\x98\x80", 5116}, // four-byte character split after three bytes
        {5115, "\xF0\x9F\x98\x80", 5119}, // four-byte character fits exactly
    };
    for (const Case& c : cases)
    {
        runtime.raised.clear();
        // The trailing ASCII guarantees that each text exceeds the limit, even where the
        // multi-byte character fits. With a prefix of 5116 and a four-byte character, three bytes
        // would fit, so the cut goes back to 5116; with 5115 all four fit and the result is 5119.
        std::string text = std::string(c.asciiPrefix, 'x') + c.tail + "tail";
        RaiseNullException("%s", text.c_str());
        ASSERT_EQ(1u, runtime.raised.size());
        EXPECT_EQ(c.expected, runtime.raised[0]->message.size()) << c.asciiPrefix << " + " << strlen(c.tail);
        EXPECT_EQ(text.substr(0, c.expected), runtime.raised[0]->message);
    }
}

// The message is empty here, unlike the "(null)" text that the ThrowIfNull functions give.
TEST_F(ScriptingHelpersTest, MissingObjectRaisesAnEmptyNullReference)
{
    RaiseMissingObjectException();
    ASSERT_EQ(1u, runtime.raised.size());
    EXPECT_EQ("System", runtime.raised[0]->namespaze);
    EXPECT_EQ("NullReferenceException", runtime.raised[0]->name);
    EXPECT_EQ("", runtime.raised[0]->message);
}

TEST_F(ScriptingHelpersTest, ThrowIfNullRaisesOnlyForNull)
{
    // A local's address serves as an arbitrary non-null pointer; what it points to plays no part.
    int value = 3;
    EXPECT_EQ(&value, ThrowIfNullPointer(&value));
    EXPECT_EQ(5, ThrowIfNullInt(5));
    EXPECT_TRUE(runtime.raised.empty());

    // The value is handed back even after raising, since a raise does not unwind: the caller
    // receives null or 0 and has to stop by itself.
    EXPECT_EQ(nullptr, ThrowIfNullPointer(nullptr));
    EXPECT_EQ(0, ThrowIfNullInt(0));
    ASSERT_EQ(2u, runtime.raised.size());
    for (const FakeException* raised : runtime.raised)
    {
        EXPECT_EQ("NullReferenceException", raised->name);
        EXPECT_EQ("(null)", raised->message);
    }
}

// An internal-call body in the shape the helpers expect: raise, then return.
int CheckedIndex(int index, int count, bool* reachedEnd)
{
    if (index < 0 || index >= count)
    {
        // The raise only marks the exception as pending, so the explicit return is what keeps the
        // rest of the body from running with a bad index.
        RaiseOutOfRangeException("Index %d is out of range (count %d)", index, count);
        return 0;
    }
    *reachedEnd = true;
    return index;
}

TEST_F(ScriptingHelpersTest, RaiseLeavesTheExceptionPendingAndReturnsToTheCaller)
{
    // Stays false only if the early return was taken. Index 7 with count 3 fails the upper bound
    // check.
    bool reachedEnd = false;
    EXPECT_EQ(0, CheckedIndex(7, 3, &reachedEnd));
    EXPECT_FALSE(reachedEnd);
    ASSERT_EQ(1u, runtime.raised.size());
    EXPECT_EQ("Index 7 is out of range (count 3)", runtime.raised[0]->message);
}

// If CreateException gives null there is nothing to raise, so the class name and the formatted
// message go to the log as an error.
TEST_F(ScriptingHelpersTest, ExceptionTheRuntimeCannotCreateIsLoggedNotLost)
{
    MessageLog log;
    runtime.failCreateException = true;
    RaiseArgumentException("bad value %d", 42);
    EXPECT_TRUE(runtime.raised.empty());
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Could not create the managed exception System.ArgumentException: bad value 42", log.All()[0].text);
    EXPECT_EQ(kLogModeError, log.All()[0].mode);
}

// --- Strings ------------------------------------------------------------------------

TEST_F(ScriptingHelpersTest, ShortAsciiStringsTakeTheFastPath)
{
    // Covers the empty string, a short one, and 256 units, the longest that still avoids the
    // runtime conversion.
    for (size_t length : {size_t(0), size_t(3), size_t(256)})
    {
        std::string text(length, 'q');
        // Distinct letters reveal wrong order or a repeated character, which a run of one letter
        // would hide.
        if (length == 3)
            text = "abc";
        ScriptingStringPtr string = runtime.MakeString(text.c_str());
        EXPECT_EQ(text, ScriptingStringToUtf8(string).c_str()) << length;
    }
    // Zero conversions across all three lengths proves the text was copied directly from the
    // UTF-16 units.
    EXPECT_EQ(0, runtime.stringToUtf8Calls);
}

TEST_F(ScriptingHelpersTest, LongOrNonAsciiStringsUseTheRuntimeConversion)
{
    struct Case
    {
        std::string text;
        const char* label;
    };
    // One unit over the limit, or a single non-ASCII unit at any position, is enough to leave the
    // fast path. The third literal is split in two because the hex escape would otherwise swallow
    // the digits of "100".
    const Case cases[] = {
        {std::string(257, 'q'), "257 ASCII characters"},
        {"caf\xC3\xA9", "a character of 128 or above"},
        {"\xE2\x82\xAC" "100", "non-ASCII first"},
        {std::string(300, 'q') + "\xF0\x9F\x98\x80", "long with a surrogate pair"},
    };
    for (const Case& c : cases)
    {
        // The counter runs on across rows, so each row measures its own increase of exactly one.
        int callsBefore = runtime.stringToUtf8Calls;
        ScriptingStringPtr string = runtime.MakeString(c.text.c_str());
        EngineString converted = ScriptingStringToUtf8(string);
        EXPECT_EQ(c.text, std::string(converted.c_str(), converted.size())) << c.label;
        EXPECT_EQ(callsBefore + 1, runtime.stringToUtf8Calls) << c.label;
    }
    // TearDown checks that every runtime buffer was freed exactly once.
}

// Null is answered before the runtime is asked, whereas a failed conversion is attempted once and
// then yields empty text.
TEST_F(ScriptingHelpersTest, NullAndFailedConversionsGiveTheEmptyString)
{
    EXPECT_TRUE(ScriptingStringToUtf8(nullptr).empty());
    EXPECT_EQ(0, runtime.stringToUtf8Calls);

    runtime.failStringToUtf8 = true;
    // The accented letters are needed to get past the fast path; plain ASCII would never reach the
    // failing call.
    ScriptingStringPtr string = runtime.MakeString(u"\u00e9t\u00e9");
    EXPECT_TRUE(ScriptingStringToCpp(string).empty());
    EXPECT_EQ(1, runtime.stringToUtf8Calls);
}

TEST_F(ScriptingHelpersTest, NewStringsCarryExactlyTheGivenText)
{
    EXPECT_EQ("caf\xC3\xA9", FakeScriptingRuntime::Text(ScriptingStringNew("caf\xC3\xA9")));
    EXPECT_EQ("abc", FakeScriptingRuntime::Text(ScriptingStringNewLength("abcdef", 3)));

    // The length is given explicitly so that the NUL becomes part of the text. Getting three units
    // back shows that the string's size is passed on and no terminator is searched for.
    EngineString withNul("a\0b", 3);
    ScriptingStringPtr fromEngine = ScriptingStringFromEngineString(withNul);
    EXPECT_EQ(3u, FakeScriptingRuntime::As<FakeString>(fromEngine)->units.size());

    // This overload has no count and stops at the first zero unit, so 'z' must not appear in the
    // result.
    const uint16_t units[] = {'h', 0x00e9, 'y', 0, 'z'};
    EXPECT_EQ(u"h\u00e9y", FakeScriptingRuntime::As<FakeString>(ScriptingStringNewUtf16(units))->units);
}

TEST_F(ScriptingHelpersTest, StringsTheRuntimeCannotMakeBecomeTheManagedEmptyString)
{
    runtime.failNewString = true;
    // The fake can still supply its shared empty string while creation fails, and doing so does
    // not touch newStringCalls. The count of 4 below therefore belongs to the four helper calls
    // alone.
    ScriptingStringPtr empty = runtime.GetEmptyString();
    const uint16_t units[] = {'x', 0};
    EXPECT_EQ(empty, ScriptingStringNew("text"));
    EXPECT_EQ(empty, ScriptingStringNewLength("text", 4));
    EXPECT_EQ(empty, ScriptingStringFromEngineString(EngineString("text")));
    EXPECT_EQ(empty, ScriptingStringNewUtf16(units));
    EXPECT_EQ(4, runtime.newStringCalls);
}

// The largest ASCII unit is 127, and a zero unit counts as ASCII, so an embedded NUL does not end
// the scan.
TEST(ScriptingAsciiTest, IsAsciiUtf16)
{
    const uint16_t ascii[] = {'a', 0, 127};
    const uint16_t high[] = {'a', 128};
    EXPECT_TRUE(IsAsciiUtf16(nullptr, 0));
    EXPECT_TRUE(IsAsciiUtf16(ascii, 3));
    EXPECT_FALSE(IsAsciiUtf16(high, 2));
    EXPECT_TRUE(IsAsciiUtf16(high, 1)) << "only the first `count` units count";
}

TEST(ScriptingAsciiTest, CopyUtf16ToAsciiStopsAtTheFirstWideUnit)
{
    const uint16_t units[] = {'a', 'b', 0x20AC, 'c'};
    // The dashes mark bytes that were not written, which makes both the stopping point and the
    // absence of a terminator visible.
    char destination[5] = {'-', '-', '-', '-', '-'};
    EXPECT_FALSE(CopyUtf16ToAscii(destination, units, 4));
    EXPECT_EQ('a', destination[0]);
    EXPECT_EQ('b', destination[1]);
    EXPECT_EQ('-', destination[2]) << "nothing is written from the wide unit on";
    EXPECT_EQ('-', destination[3]);

    // Two units are within the ASCII prefix, so the copy succeeds. Callers have to add the
    // terminator themselves.
    EXPECT_TRUE(CopyUtf16ToAscii(destination, units, 2));
    EXPECT_EQ('-', destination[2]) << "no terminator is written";
}

// --- Arrays -------------------------------------------------------------------------

TEST_F(ScriptingHelpersTest, ArrayLengthOfNullIsZeroWithoutAskingTheRuntime)
{
    // Null is handled in the helper itself; the untouched counter shows that the handle never
    // reaches the runtime.
    EXPECT_EQ(0u, GetScriptingArrayLength(nullptr));
    EXPECT_EQ(0, runtime.arrayLengthCalls);

    FakeClass* element = runtime.AddClass("System", "Int32");
    ScriptingArrayPtr array = ScriptingArrayNew(FakeScriptingRuntime::Handle(element), 4, 5);
    EXPECT_EQ(5u, GetScriptingArrayLength(array));
    // For a valid array both forms agree.
    EXPECT_EQ(5u, GetScriptingArrayLengthUnchecked(array));
}

TEST_F(ScriptingHelpersTest, ArraysAreMadeOfTheElementClassWithTheirRankAndLengths)
{
    FakeClass* element = runtime.AddClass("OrvixEngine", "Vector3");
    ScriptingClassPtr klass = FakeScriptingRuntime::Handle(element);

    // The middle argument is the element size and the last the length: 12 and 7 must give lengths
    // {7}, with the size not mistaken for a dimension.
    FakeArray* one = FakeScriptingRuntime::As<FakeArray>(ScriptingArrayNew(klass, 12, 7));
    EXPECT_EQ(element, one->elementClass);
    EXPECT_EQ(std::vector<size_t>({7}), one->lengths);

    FakeArray* two = FakeScriptingRuntime::As<FakeArray>(ScriptingArrayNew2D(klass, 12, 3, 4));
    EXPECT_EQ(std::vector<size_t>({3, 4}), two->lengths);

    FakeArray* three = FakeScriptingRuntime::As<FakeArray>(ScriptingArrayNew3D(klass, 12, 2, 3, 5));
    EXPECT_EQ(std::vector<size_t>({2, 3, 5}), three->lengths);
    // Asking for the length of a multi-dimensional array gives the total over all dimensions, here
    // 2 * 3 * 5.
    EXPECT_EQ(30u, GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(three)));
}

// Writes through the helper and reads through the raw data pointer, so a wrong stride or base
// would put values in the wrong slots.
TEST_F(ScriptingHelpersTest, ElementPointersStepByTheElementSize)
{
    FakeClass* element = runtime.AddClass("System", "Int32");
    ScriptingArrayPtr array = ScriptingArrayNew(FakeScriptingRuntime::Handle(element), 4, 6);
    for (size_t i = 0; i < 6; ++i)
        *static_cast<int32_t*>(GetScriptingArrayElementPtr(array, i, sizeof(int32_t))) = static_cast<int32_t>(10 + i);

    const int32_t* data = static_cast<const int32_t*>(runtime.GetArrayData(array));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<int32_t>(10 + i), data[i]) << i;
    // The step is whatever size the caller passes, not one remembered by the array: index 3 with
    // size 12 lies 36 bytes in.
    EXPECT_EQ(static_cast<char*>(runtime.GetArrayData(array)) + 3 * 12, GetScriptingArrayElementPtr(array, 3, 12));
}

TEST_F(ScriptingHelpersTest, ObjectElementsAreStoredThroughTheRuntime)
{
    FakeClass* klass = runtime.AddClass("OrvixEngine", "Object");
    ScriptingArrayPtr array = ScriptingArrayNew(FakeScriptingRuntime::Handle(klass), sizeof(void*), 3);
    ScriptingObjectPtr object = runtime.MakeObject(klass, -12);

    // The store has to go through the runtime call and not through a plain pointer write, which
    // the counter confirms.
    ScriptingArraySetObject(array, 2, object);
    EXPECT_EQ(1, runtime.arraySetObjectCalls);
    EXPECT_EQ(object, ScriptingArrayGetObject(array, 2));
    // Slots that were not set read as null.
    EXPECT_EQ(nullptr, ScriptingArrayGetObject(array, 0));
    EXPECT_EQ(-12, GetInstanceIDFromScriptingObject(ScriptingArrayGetObject(array, 2)));
    // A null object has instance ID 0 and is not passed on to the runtime, whose fake would
    // dereference it.
    EXPECT_EQ(0, GetInstanceIDFromScriptingObject(nullptr));
}

// --- Classes ------------------------------------------------------------------------

TEST_F(ScriptingHelpersTest, EngineClassesAreLookedUpInTheEngineNamespace)
{
    FakeClass* transform = runtime.AddClass("OrvixEngine", "Transform");
    FakeClass* events = runtime.AddClass("OrvixEngine.Events", "EventBase");
    MessageLog log;

    EXPECT_EQ(FakeScriptingRuntime::Handle(transform), GetOrvixEngineClass("Transform", false));
    EXPECT_EQ(FakeScriptingRuntime::Handle(events),
              GetOrvixEngineClassInNamespace("EventBase", "OrvixEngine.Events", false));
    // EventBase exists, but in another namespace, so the short form misses it. Passing true marks
    // the class as optional and keeps the log empty.
    EXPECT_EQ(nullptr, GetOrvixEngineClass("EventBase", true));
    EXPECT_TRUE(log.All().empty());
}

TEST_F(ScriptingHelpersTest, MissingEngineClassLogsUnlessOptional)
{
    // The same missing name is asked for twice: null comes back both times, and only the
    // non-optional request leaves a message.
    MessageLog log;
    EXPECT_EQ(nullptr, GetOrvixEngineClass("Missing", true));
    EXPECT_TRUE(log.All().empty());

    EXPECT_EQ(nullptr, GetOrvixEngineClass("Missing", false));
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Mono Class Missing couldn't be found! This might lead to random crashes later on!", log.All()[0].text);
    EXPECT_EQ(kLogModeError, log.All()[0].mode);
}

// The tag sits above two flag bits. Bit 0 is set in both cases and bit 1 follows the last
// argument, so tag 4 with false stores 17 and tag 114 with true stores 459.
TEST_F(ScriptingHelpersTest, ClassTagHoldsTheValueAndBothFlagBits)
{
    FakeClass* klass = runtime.AddClass("OrvixEngine", "Transform");
    ScriptingClassSetTag(FakeScriptingRuntime::Handle(klass), 4, false);
    EXPECT_EQ(4u * 4 + 1, klass->userData);
    ScriptingClassSetTag(FakeScriptingRuntime::Handle(klass), 114, true);
    EXPECT_EQ(114u * 4 + 1 + 2, klass->userData);
}

TEST(ScriptingFieldTest, PublicFieldAttributes)
{
    // Access is held in the low three bits and must equal 6 exactly: 0x16 masked with 7 is 6,
    // while 7 itself does not qualify.
    EXPECT_TRUE(IsPublicFieldAttributes(6));
    EXPECT_TRUE(IsPublicFieldAttributes(0x16)) << "bits above the access mask do not matter";
    EXPECT_FALSE(IsPublicFieldAttributes(1)); // private
    EXPECT_FALSE(IsPublicFieldAttributes(7));
}

// --- Methods ------------------------------------------------------------------------

class ScriptingMethodTest : public ScriptingHelpersTest
{
protected:
    // Builds two classes whose methods are placed so that each search rule has a case to decide.
    // Registration order matters, as the fake reports methods in that order.
    void SetUp() override
    {
        ScriptingHelpersTest::SetUp();
        base = runtime.AddClass("Game", "Base");
        derived = runtime.AddClass("Game", "Derived", base);

        baseUpdate = runtime.AddMethod(base, "Update", 0);
        onlyInBase = runtime.AddMethod(base, "OnlyInBase", 1);
        // An abstract method is passed over in a search, unless it also carries the special-name
        // flag as the next one does.
        runtime.AddMethod(base, "Hidden", 0, kScriptingMethodAttributeAbstract);
        special = runtime.AddMethod(base, "Special", 0, kScriptingMethodAttributeAbstract | kScriptingMethodAttributeSpecialName);

        fooOne = runtime.AddMethod(derived, "Foo", 1);
        fooTwo = runtime.AddMethod(derived, "Foo", 2);
        staticFoo = runtime.AddMethod(derived, "StaticFoo", 0, kScriptingMethodAttributeStatic);
        // Takes two parameters while the base version takes none, so a search for a parameterless
        // Update must pass over this one and continue in the base class.
        runtime.AddMethod(derived, "Update", 2);
        // A name that is a prefix of "Foo", which exposes comparisons covering only part of the
        // name.
        runtime.AddMethod(derived, "Fo", 0);
    }

    FakeClass* base = nullptr;
    FakeClass* derived = nullptr;
    FakeMethod* baseUpdate = nullptr;
    FakeMethod* onlyInBase = nullptr;
    FakeMethod* special = nullptr;
    FakeMethod* fooOne = nullptr;
    FakeMethod* fooTwo = nullptr;
    FakeMethod* staticFoo = nullptr;
};

// A count of -1 accepts any number of parameters, so "Foo" gives the overload registered first.
// Each filter rejects a candidate and the search goes on, up into the base class unless a flag
// forbids it; "Update" with count 0 therefore ends at the base version.
TEST_F(ScriptingMethodTest, FindHonoursCountFlagsAndBaseClasses)
{
    struct Case
    {
        const char* name;
        int count;
        int flags;
        FakeMethod* expected;
    };
    const Case cases[] = {
        {"Foo", -1, 0, fooOne},
        {"Foo", 2, 0, fooTwo},
        {"Foo", 3, 0, nullptr},
        {"F", -1, 0, nullptr},
        {"OnlyInBase", -1, 0, onlyInBase},
        {"OnlyInBase", -1, kScriptingMethodDontSearchBaseClasses, nullptr},
        {"Update", 0, 0, baseUpdate},
        {"Update", -1, kScriptingMethodNoParameters, baseUpdate},
        {"StaticFoo", -1, kScriptingMethodInstanceOnly, nullptr},
        {"StaticFoo", -1, kScriptingMethodStaticOnly, staticFoo},
        {"Foo", -1, kScriptingMethodStaticOnly, nullptr},
        {"Foo", -1, kScriptingMethodInstanceOnly, fooOne},
        {"Hidden", -1, 0, nullptr},
        {"Special", -1, 0, special},
        {"Missing", -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        ScriptingMethod record;
        // Matters most for the rows that expect nothing: the record must end up null, not keep
        // this earlier method.
        record.method = FakeScriptingRuntime::Handle(staticFoo); // stale content must be cleared
        bool found = FindScriptingMethod(record, FakeScriptingRuntime::Handle(derived), c.name, c.count, c.flags);
        EXPECT_EQ(c.expected != nullptr, found) << c.name << " " << c.count << " " << c.flags;
        EXPECT_EQ(reinterpret_cast<ScriptingMethodPtr>(c.expected), record.method) << c.name << " " << c.count << " " << c.flags;
    }
}

TEST_F(ScriptingMethodTest, RecordCarriesTheInstanceFlagOfTheSignature)
{
    // The same record is reused for both searches, so the second one also shows the flag going
    // from true to false.
    ScriptingMethod record;
    ASSERT_TRUE(FindScriptingMethod(record, FakeScriptingRuntime::Handle(derived), "Foo", 1, 0));
    EXPECT_TRUE(record.isInstance);
    ASSERT_TRUE(FindScriptingMethod(record, FakeScriptingRuntime::Handle(derived), "StaticFoo", 0, 0));
    EXPECT_FALSE(record.isInstance);
}

TEST_F(ScriptingMethodTest, UnloadableSignatureGivesAnEmptyRecordAndLogsTheLoaderError)
{
    // Without a count the first method of that name is chosen before its signature is read, so the
    // failure ends the search and no other overload is tried.
    fooOne->signatureLoads = false;
    ScriptingMethod record;
    EXPECT_FALSE(FindScriptingMethod(record, FakeScriptingRuntime::Handle(derived), "Foo", -1, 0));
    EXPECT_EQ(nullptr, record.method);
    EXPECT_EQ(1, runtime.loaderExceptionLogs);

    // With a count the broken method is skipped and the next overload found.
    EXPECT_TRUE(FindScriptingMethod(record, FakeScriptingRuntime::Handle(derived), "Foo", 2, 0));
    EXPECT_EQ(FakeScriptingRuntime::Handle(fooTwo), record.method);

    // Building a record from a null method also resets the instance flag.
    MakeScriptingMethod(record, nullptr);
    EXPECT_EQ(nullptr, record.method);
    EXPECT_FALSE(record.isInstance);
}

TEST_F(ScriptingMethodTest, DefaultConstructorIsTheParameterlessOne)
{
    FakeClass* klass = runtime.AddClass("Game", "Spawner");
    // Placed before the constructors, so the search has to get past a method with an unreadable
    // signature. It logs one error for it and carries on.
    FakeMethod* broken = runtime.AddMethod(klass, "Broken", 0);
    broken->signatureLoads = false;
    // Shares the constructor name but takes a parameter, so it must be rejected by its count and
    // not run.
    runtime.AddMethod(klass, ".ctor", 1);
    FakeMethod* parameterless = runtime.AddMethod(klass, ".ctor", 0);
    ScriptingObjectPtr object = runtime.MakeObject(klass);

    MessageLog log;
    // An address used merely as a non-null marker; the helper has to overwrite it and must not
    // follow it.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&runtime); // stale
    RunDefaultConstructor(object, &exception);

    ASSERT_EQ(1u, runtime.invokedMethods.size());
    EXPECT_EQ(parameterless, runtime.invokedMethods[0]);
    EXPECT_EQ(object, runtime.invokedObjects[0]);
    EXPECT_EQ(nullptr, exception);
    ASSERT_EQ(1u, log.All().size());
    // Class and method names are joined with a dot, without the namespace.
    EXPECT_EQ("Error looking up signature for method Spawner.Broken", log.All()[0].text);
    EXPECT_EQ(kLogModeError, log.All()[0].mode);
}

TEST_F(ScriptingMethodTest, DefaultConstructorIsNotRunOnAnUnattachedThread)
{
    FakeClass* klass = runtime.AddClass("Game", "Spawner");
    runtime.AddMethod(klass, ".ctor", 0);
    // The class has a usable constructor, so the detached thread is the only reason it does not
    // run.
    runtime.threadAttached = false;

    MessageLog log;
    ScriptingExceptionPtr exception = nullptr;
    RunDefaultConstructor(runtime.MakeObject(klass), &exception);
    EXPECT_TRUE(runtime.invokedMethods.empty());
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Thread is not attached to scripting runtime", log.All()[0].text);
    EXPECT_EQ(0x40001, log.All()[0].mode);
}

TEST_F(ScriptingMethodTest, ClassWithoutDefaultConstructorClearsTheException)
{
    FakeClass* klass = runtime.AddClass("Game", "NoCtor");
    runtime.AddMethod(klass, ".ctor", 2);
    // No constructor matches, so nothing is invoked to reset this value; the helper has to clear
    // it by itself.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&runtime);
    RunDefaultConstructor(runtime.MakeObject(klass), &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(runtime.invokedMethods.empty());
}

TEST_F(ScriptingMethodTest, LoggedConstructorReportsWhatItThrew)
{
    FakeClass* klass = runtime.AddClass("Game", "Thrower");
    runtime.AddMethod(klass, ".ctor", 0);
    FakeClass* exceptionClass = runtime.AddClass("System", "InvalidOperationException");
    ScriptingExceptionPtr thrown = runtime.MakeException(exceptionClass, "boom");
    // The fake reports this exception for every invocation until the field is reset.
    runtime.invokeThrows = thrown;

    // A null object is ignored without an invocation or a log entry.
    RunDefaultConstructorLogged(nullptr);
    EXPECT_TRUE(runtime.invokedMethods.empty());

    RunDefaultConstructorLogged(runtime.MakeObject(klass));
    ASSERT_EQ(1u, runtime.loggedExceptions.size());
    EXPECT_EQ(FakeScriptingRuntime::As<FakeException>(thrown), runtime.loggedExceptions[0]);
    EXPECT_EQ(0, runtime.loggedExceptionContexts[0]);

    // Without an exception the count stays at the one entry from the call before.
    runtime.invokeThrows = nullptr;
    RunDefaultConstructorLogged(runtime.MakeObject(klass));
    EXPECT_EQ(1u, runtime.loggedExceptions.size()) << "nothing thrown, nothing logged";
}

// --- Exception text -----------------------------------------------------------------

TEST(ScriptingStackTraceTest, FileAndLineOfTheFirstFrame)
{
    struct Case
    {
        const char* trace;
        const char* currentDirectory;
        bool found;
        const char* file;
        int line;
    };
    // Backslashes come out as forward slashes, and the line number ends at the first non-digit, so
    // "12x" gives 12. The current directory is used to recognise a path with a drive letter as
    // belonging to the project.
    const Case cases[] = {
        {"Player:Jump () (at Assets/Scripts/Player.cs:42)\n", "/data", true, "Assets/Scripts/Player.cs", 42},
        {"Player:Jump ()\nGame:Update ()\n", "/data", false, "", 0},
        {"A:B () (at Assets\\Scripts\\A.cs:7)", "/data", true, "Assets/Scripts/A.cs", 7},
        {"A:B () (at Assets/A.cs:12x)", "/data", true, "Assets/A.cs", 12},
        // A library frame with a drive letter gives way to the first project frame.
        {"L:M () (at C:/lib/Lib.cs:10)\nN:O () (at D:/other/X.cs:11)\nA:B () (at Assets/A.cs:3)\n", "/data", true,
         "Assets/A.cs", 3},
        // ...unless it lies inside the current directory.
        {"L:M () (at C:/proj/Lib.cs:10)\nA:B () (at Assets/A.cs:3)\n", "C:/proj", true, "C:/proj/Lib.cs", 10},
        // ...or no later frame is without one.
        {"L:M () (at C:/lib/Lib.cs:10)\nN:O () (at D:/other/X.cs:11)\n", "/data", true, "C:/lib/Lib.cs", 10},
        // A frame without a colon does not borrow the next line's.
        {"A:B () (at <unknown>)\nC:D () (at Assets/C.cs:5)\n", "/data", false, "", 0},
    };
    for (const Case& c : cases)
    {
        // Stale values show that both outputs are written even when no location is found.
        EngineString file("stale");
        int line = -1;
        EXPECT_EQ(c.found, ExtractFileAndLineFromStackTrace(c.trace, c.currentDirectory, file, line)) << c.trace;
        EXPECT_STREQ(c.file, file.c_str()) << c.trace;
        EXPECT_EQ(c.line, line) << c.trace;
    }
}

// Adds what extraction needs: a non-empty data folder, since file and line are not filled in
// without one, and an exception to pass in. Each test chooses the text the runtime helper returns
// for it.
class ScriptingExceptionTextTest : public ScriptingHelpersTest
{
protected:
    void SetUp() override
    {
        ScriptingHelpersTest::SetUp();
        // Saved before it is replaced, because the data folder is shared by the whole process.
        savedDataFolder = GetDataFolder();
        SetDataFolder("/game/Data");
        exceptionClass = runtime.AddClass("System", "ArgumentException");
        exception = runtime.MakeException(exceptionClass, "bad");
    }
    void TearDown() override
    {
        // Restored ahead of the base TearDown, undoing the setup in reverse order.
        SetDataFolder(savedDataFolder.c_str());
        ScriptingHelpersTest::TearDown();
    }

    EngineString savedDataFolder;
    FakeClass* exceptionClass = nullptr;
    ScriptingExceptionPtr exception = nullptr;
};

TEST_F(ScriptingExceptionTextTest, FillsMessageTracesFileAndLine)
{
    runtime.exceptionMessage = runtime.MakeString("Value must be positive");
    // The raw trace names "Player.cs" while the processed one names "Assets/Player.cs", so the
    // file checked below shows that the location comes from the processed trace.
    runtime.exceptionStackTrace = runtime.MakeString("  at Player.Jump () [0x00000] in Player.cs:42");
    runtime.processedStackTrace = "Player:Jump () (at Assets/Player.cs:42)\n";

    ScriptingExceptionText text;
    // A non-zero value to show that extraction resets this field to 0.
    text.reserved = 9;
    ExtractScriptingExceptionText(exception, text);

    EXPECT_STREQ("Value must be positive", text.message.c_str());
    EXPECT_STREQ("  at Player.Jump () [0x00000] in Player.cs:42", text.rawStackTrace.c_str());
    // The postprocessor must run exactly once and receive the raw trace unchanged.
    ASSERT_EQ(1u, runtime.postprocessInputs.size());
    EXPECT_EQ("  at Player.Jump () [0x00000] in Player.cs:42", runtime.postprocessInputs[0]);
    EXPECT_STREQ("Player:Jump () (at Assets/Player.cs:42)\n", text.processedStackTrace.c_str());
    EXPECT_EQ(0, text.reserved);
    EXPECT_STREQ("Assets/Player.cs", text.file.c_str());
    EXPECT_EQ(42, text.line);
}

TEST_F(ScriptingExceptionTextTest, NoStackTraceMeansEmptyTracesAndNoFile)
{
    runtime.exceptionMessage = nullptr;
    // An empty trace, as opposed to a null one, skips postprocessing, while the null message
    // simply becomes empty text.
    runtime.exceptionStackTrace = runtime.MakeString("");

    ScriptingExceptionText text;
    // Old contents from an earlier use of the record must not survive when there is no trace to
    // replace them.
    text.file = "stale";
    text.line = 3;
    text.rawStackTrace = "stale";
    ExtractScriptingExceptionText(exception, text);

    EXPECT_TRUE(text.message.empty());
    EXPECT_TRUE(text.rawStackTrace.empty());
    EXPECT_TRUE(text.processedStackTrace.empty());
    EXPECT_TRUE(text.file.empty());
    EXPECT_EQ(0, text.line);
    EXPECT_TRUE(runtime.postprocessInputs.empty());
}

TEST_F(ScriptingExceptionTextTest, FileAndLineWaitForTheFileSystem)
{
    // With no data folder set, the location is left empty although the processed trace plainly
    // contains one. The trace itself is still delivered.
    SetDataFolder("");
    runtime.exceptionMessage = runtime.MakeString("m");
    runtime.exceptionStackTrace = runtime.MakeString("raw");
    runtime.processedStackTrace = "A:B () (at Assets/A.cs:8)";

    ScriptingExceptionText text;
    ExtractScriptingExceptionText(exception, text);
    EXPECT_STREQ("A:B () (at Assets/A.cs:8)", text.processedStackTrace.c_str());
    EXPECT_TRUE(text.file.empty());
    EXPECT_EQ(0, text.line);
}

TEST_F(ScriptingExceptionTextTest, ThrowingHelperLeavesTheRecordAndLogs)
{
    FakeClass* helperFailure = runtime.AddClass("System", "InvalidOperationException");
    // Made with its class set, because the log message below takes the class name from the thrown
    // exception.
    runtime.exceptionHelperThrows = runtime.MakeException(helperFailure);

    ScriptingExceptionText text;
    // When the helper fails the record must stay exactly as the caller left it, unlike the case
    // without a trace, which clears it.
    text.message = "kept";
    text.line = 17;
    MessageLog log;
    ExtractScriptingExceptionText(exception, text);

    EXPECT_STREQ("kept", text.message.c_str());
    EXPECT_EQ(17, text.line);
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class "
              "'InvalidOperationException' was thrown while processing the stack trace)",
              log.All()[0].text);
    EXPECT_EQ(kLogModeError, log.All()[0].mode);
}

// --- Without a runtime ----------------------------------------------------------------

TEST(ScriptingWithoutRuntimeTest, NothingIsCreatedOrRaised)
{
    // A precondition for everything below: it fails if an earlier test left its runtime installed.
    ASSERT_FALSE(IsScriptingRuntimeInstalled());
    MessageLog log;

    RaiseArgumentException("nobody listens %d", 1);
    RaiseMissingObjectException();
    // The null still comes back to the caller, so its own null handling works the same with or
    // without a runtime.
    EXPECT_EQ(nullptr, ThrowIfNullPointer(nullptr));
    EXPECT_TRUE(log.All().empty()) << "no runtime: nothing to raise into, nothing claimed";

    // Plain null here, since there is no runtime to supply a managed empty string.
    EXPECT_EQ(nullptr, ScriptingStringNew("text"));
    EXPECT_EQ(nullptr, ScriptingArrayNew(nullptr, 4, 3));
    EXPECT_EQ(0u, GetScriptingArrayLength(nullptr));
    EXPECT_TRUE(ScriptingStringToUtf8(nullptr).empty());
    EXPECT_EQ(nullptr, GetCurrentScriptingThread());
    ScriptingMethod record;
    EXPECT_FALSE(FindScriptingMethod(record, nullptr, "Update", -1, 0));

    // Another non-null marker: the exception variable is cleared even when there is no runtime to
    // run a constructor.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&record);
    RunDefaultConstructor(nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
}

TEST(ScriptingWithoutRuntimeTest, InstallingAndRemovingTheRuntime)
{
    // Lives on the stack, so it has to be uninstalled before the test ends or the global pointer
    // would outlive it.
    FakeScriptingRuntime fake;
    SetScriptingRuntime(&fake);
    EXPECT_TRUE(IsScriptingRuntimeInstalled());
    EXPECT_EQ(&fake, &GetScriptingRuntime());
    SetScriptingRuntime(nullptr);
    EXPECT_FALSE(IsScriptingRuntimeInstalled());
    // The accessor returns a reference in either state, so after removal it must refer to some
    // object other than the fake.
    EXPECT_NE(&fake, &GetScriptingRuntime());
}
}
} // namespace scripting_helpers_tests
