/*
 * Checks the native helpers that inspect and create managed objects against test script classes of
 * known shape. The fixture launches the player first, because class lookups need the scripts
 * loaded. The tests go from fields to classes, then to methods and construction, and last to
 * boxes, handles, arrays and strings. Many expected values mirror the managed declarations, so a
 * change to the Fields class there has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace helpers_tests
{
using namespace MonoTest;

class RuntimeHelpersTest : public ::testing::Test
{
protected:
    // A failed launch is fatal in SetUp, and gtest then skips the test body, so no lookup runs
    // without the scripts.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    CapturedConsole console;
};

TEST_F(RuntimeHelpersTest, FieldsAreListedWithTheirNamesOffsetsAndFlags)
{
    ScriptingClassPtr fields = TestClass("Fields");
    dynamic_array<ScriptingFieldPtr> list(kMemTempAlloc);
    ScriptingClassGetFields(fields, list);
    std::vector<std::string> names;
    for (ScriptingFieldPtr field : list)
        names.push_back(ScriptingFieldGetName(field));
    // The comparison covers order as well as names, and the static field is listed among the
    // instance ones.
    EXPECT_EQ((std::vector<std::string>{"number", "text", "shared", "small", "list"}), names);
    ScriptingFieldPtr number = ScriptingClassGetField(fields, "number");
    ASSERT_NE(nullptr, number);
    EXPECT_TRUE(IsPublicFieldAttributes(static_cast<int>(ScriptingFieldGetFlags(number))));
    EXPECT_FALSE(IsPublicFieldAttributes(static_cast<int>(ScriptingFieldGetFlags(ScriptingClassGetField(fields, "text")))));
    EXPECT_NE(0u, ScriptingFieldGetFlags(ScriptingClassGetField(fields, "shared")) & kScriptingFieldAttributeStatic);
    // An object header is two pointers, 16 bytes on a 64-bit platform, so the first place a field
    // can take is offset 16.
    EXPECT_GE(ScriptingFieldGetOffset(number), 16) << "offsets count the object header";
    EXPECT_EQ(fields, ScriptingFieldGetParent(number));
    EXPECT_EQ(GetMonoManager().GetCommonClasses().systemInt32, ScriptingFieldGetTypeClass(number));
    // The text field isn't public but carries SerializeField, and number is the reverse, so the
    // two attribute checks cover both answers.
    EXPECT_TRUE(ScriptingFieldHasAttribute(fields, ScriptingClassGetField(fields, "text"), EngineClass("SerializeField")));
    EXPECT_FALSE(ScriptingFieldHasAttribute(fields, number, EngineClass("SerializeField")));

    // The generic list's size field; none for other classes.
    ScriptingClassPtr listClass = ScriptingFieldGetTypeClass(ScriptingClassGetField(fields, "list"));
    // The list class is reached through the field's type, which gives the constructed generic
    // class rather than its open definition.
    ScriptingFieldPtr size = GetListSizeField(listClass);
    ASSERT_NE(nullptr, size);
    EXPECT_STREQ("_size", ScriptingFieldGetName(size));
    EXPECT_EQ(nullptr, GetListSizeField(fields));

    EngineString message;
    // The message is built from the field alone: its type gives the enum's name and its parent
    // gives the class.
    FormatUnsupportedEnumMessage(message, ScriptingClassGetField(fields, "small"));
    EXPECT_STREQ("Unsupported enum type 'TestScripts.SmallEnum' used for field 'small' in class 'Fields'", message.c_str());
}

TEST_F(RuntimeHelpersTest, ClassQueries)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    ScriptingClassPtr smallEnum = TestClass("SmallEnum");
    EXPECT_TRUE(ScriptingClassIsEnum(smallEnum));
    EXPECT_TRUE(ScriptingClassIsValueType(smallEnum));
    // An enum's element type is the integer type beneath it, a byte here.
    EXPECT_EQ(common.systemByte, ScriptingClassGetElementType(smallEnum));
    // Mono reports a plain class as its own element class. The helper turns that into null, so a
    // result other than null means a real element type, as with the enum above and the array
    // below.
    EXPECT_EQ(nullptr, ScriptingClassGetElementType(TestClass("Fields"))) << "its own element class";
    EXPECT_EQ(common.systemSingle, ScriptingClassGetElementType(common.floatSingleArray));
    EXPECT_TRUE(ScriptingClassIsAbstract(TestClass("AbstractScript")));
    EXPECT_TRUE(ScriptingClassIsInterfaceOrGenericParameter(common.iEnumerator));
    EXPECT_FALSE(ScriptingClassIsInterfaceOrGenericParameter(TestClass("Fields")));
    EXPECT_STREQ("TestScripts", ScriptingClassGetImageName(TestClass("Fields")));
    // A round trip through System.Type must come back to the very same class pointer; null passes
    // through as null.
    EXPECT_EQ(TestClass("Fields"), ScriptingClassFromSystemType(ScriptingClassToSystemType(TestClass("Fields"))));
    EXPECT_EQ(nullptr, ScriptingClassFromSystemType(nullptr));
    EXPECT_EQ(TestClass("Marker"), ScriptingTypeGetClass(ScriptingClassGetType(TestClass("Marker"))));
    // These are the element type codes of CLI metadata: 0x12 stands for a class and 0x08 for a
    // 32-bit signed integer.
    EXPECT_EQ(0x12, ScriptingTypeGetKind(ScriptingClassGetType(TestClass("Marker")))) << "a class";
    EXPECT_EQ(0x08, ScriptingTypeGetKind(ScriptingClassGetType(common.systemInt32)));
    EXPECT_GT(ScriptingClassGetInstanceSize(TestClass("Marker")), ScriptingClassGetInstanceSize(common.systemObject));
}

TEST_F(RuntimeHelpersTest, MethodQueriesAndDefaultConstruction)
{
    ScriptingClassPtr fields = TestClass("Fields");
    ScriptingMethod twice;
    // Found by name and parameter count; the flag limits the search to instance methods.
    ASSERT_TRUE(FindScriptingMethod(twice, fields, "Twice", 1, kScriptingMethodInstanceOnly));
    EXPECT_TRUE(ScriptingMethodIsInstance(twice));
    EXPECT_EQ(1, ScriptingMethodGetParamCount(twice.method));
    EXPECT_EQ(GetMonoManager().GetCommonClasses().systemInt32, ScriptingTypeGetClass(ScriptingMethodGetReturnType(twice.method)));
    EXPECT_EQ(GetMonoManager().GetCommonClasses().systemInt32, ScriptingTypeGetClass(ScriptingMethodGetParamType(twice.method, 0)));
    // Index 0 is the only parameter, so 1 is past the end and gives null instead of reading beyond
    // the signature.
    EXPECT_EQ(nullptr, ScriptingMethodGetParamType(twice.method, 1));
    ScriptingClassPtr obsolete = GetMonoManager().GetScriptingClass("ObsoleteAttribute", "System", "mscorlib.dll");
    EXPECT_TRUE(ScriptingMethodHasAttribute(twice.method, obsolete));
    EXPECT_TRUE(ScriptingClassHasAttribute(fields, TestClass("TagAttribute")));
    EXPECT_FALSE(ScriptingClassHasAttribute(TestClass("Marker"), obsolete));

    dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
    ScriptingClassGetMethods(fields, methods);
    // A lower bound, unlike the exact field list, so adding methods to the script class doesn't
    // break the test.
    EXPECT_GE(methods.size(), 3u);

    // A new object without its constructor, then with it.
    ScriptingObjectPtr object = ScriptingObjectNew(fields);
    ScriptingMethod toString;
    ASSERT_TRUE(FindScriptingMethod(toString, GetMonoManager().GetCommonClasses().systemObject, "ToString", 0, 0));
    ScriptingMethod overridden;
    // Looks up System.Object's ToString in the object's actual class, as a virtual call would, and
    // so finds the override in Fields.
    ScriptingObjectGetVirtualMethod(overridden, object, toString.method);
    EXPECT_EQ(fields, ScriptingClassFromType(ScriptingClassGetType(fields)));
    ScriptingInvocation before(overridden);
    // An instance method needs its target, which is set apart from the method given to the
    // constructor.
    before.object = object;
    EXPECT_EQ("Fields", ToText(before.Invoke())) << "no constructor ran: the text field is null";
    // Runs on the object that already exists, so the second call sees the same instance with its
    // text field now set: "Fields" becomes "Fieldst".
    RunDefaultConstructorLogged(object);
    ScriptingInvocation after(overridden);
    after.object = object;
    EXPECT_EQ("Fieldst", ToText(after.Invoke()));
}

TEST_F(RuntimeHelpersTest, BoxesHandlesArraysAndStrings)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    int value = 42;
    // Boxing copies the integer into a managed object; unboxing gives a pointer to the value
    // inside that box, hence the cast and dereference.
    ScriptingObjectPtr boxed = ScriptingValueBox(common.systemInt32, &value);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(42, *static_cast<int*>(ScriptingValueUnbox(boxed)));

    // The handle keeps the box reachable for the collector until it is freed. Its target is
    // therefore read before the free, and 0 stands for no handle.
    const uint32_t handle = ScriptingGCHandleNew(boxed);
    EXPECT_NE(0u, handle);
    EXPECT_EQ(boxed, ScriptingGCHandleGetTarget(handle));
    ScriptingGCHandleFree(handle);
    EXPECT_EQ(nullptr, ScriptingGCHandleGetTarget(0));

    ScriptingArrayPtr grid = ScriptingArrayNew2D(common.systemInt32, 4, 3, 2);
    // 4 is the element size in bytes, followed by the two dimensions. The length counts elements
    // over both, 3 * 2 = 6.
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(6u, GetScriptingArrayLength(grid));
    EXPECT_EQ(common.systemInt32, ScriptingClassGetElementType(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(grid))));
    // Again 4 bytes per element, now with three elements, so index 2 used below is the last valid
    // one.
    ScriptingArrayPtr ints = ScriptingArrayNew(common.systemInt32, 4, 3);
    *static_cast<int*>(ScriptingArrayElementPtr4(ints, 2)) = 7;
    EXPECT_EQ(7u, ScriptingArrayReadElement4(ints, 2));
    EXPECT_EQ(4, ScriptingArrayElementSize(ScriptingArrayClassGet(common.systemInt32, 1)));
    EXPECT_EQ(0u, GetScriptingArrayLength(nullptr));

    // The argument picks a row in the table of common classes. Some rows hold methods, and those
    // yield null.
    ScriptingObjectPtr made = InstantiateCommonScriptingClass(kCommon_waitForEndOfFrame);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(common.waitForEndOfFrame, ScriptingObjectGetClass(made));
    EXPECT_EQ(nullptr, InstantiateCommonScriptingClass(kCommon_iEnumerator_MoveNext)) << "a method row makes nothing";

    // Long and non-ASCII strings take the runtime's conversion; both arrive whole.
    const std::string longText(300, 'x');
    EXPECT_EQ(longText, ScriptingStringToUtf8(ScriptingStringNew(longText.c_str())).c_str());
    // Three characters in five bytes, since each accented letter takes two in UTF-8; a conversion
    // going byte by byte would garble them.
    EXPECT_STREQ("\xc3\xa9t\xc3\xa9", ScriptingStringToUtf8(ScriptingStringNew("\xc3\xa9t\xc3\xa9")).c_str());
    EXPECT_EQ(3u, ScriptingRefGetStringLength(ScriptingStringNew("abc")));
    // The byte 0xff never occurs in valid UTF-8.
    EXPECT_STREQ("", ScriptingStringToUtf8(ScriptingStringNew("\xff")).c_str()) << "the runtime refuses it: empty";
}
} // namespace helpers_tests
