/*
 * Calls managed test methods from C++ and checks their results, the refusals and the exact console
 * text. The usual path builds a ScriptingInvocation from a class and a method name, adds arguments
 * in order, asks Check whether the call fits, then invokes. Calls by name take a raw array of
 * argument pointers instead. A managed exception does not cross into C++: it leaves a null or
 * false result and, unless logging is off, a console entry. Console counts accumulate within a
 * test, so an expected number includes messages from earlier steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace invocation_tests
{
using namespace MonoTest;

class InvocationTest : public ::testing::Test
{
protected:
    // The fatal assertion matters: when the launch fails, googletest skips the test body, so no
    // test looks up classes without a running player.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    // Built with the fixture before SetUp runs, and googletest makes a new fixture for each test,
    // so tests don't share a capture object.
    CapturedConsole console;
};

TEST_F(InvocationTest, AStaticExceptionIsLoggedOnceWithFileAndLine)
{
    ScriptingInvocation invocation(TestClass("Probes"), "Throw");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, invocation.Invoke(&exception));
    EXPECT_NE(nullptr, exception);
    // The out parameter and the member must hold the same exception object, so a caller may read
    // either.
    EXPECT_EQ(exception, invocation.exception);
    EXPECT_EQ(1, console.Count("InvalidOperationException: thrown by the probe")) << console.Text();
    // The pattern stops after the colon, so editing the script may move the throwing line without
    // breaking this test.
    EXPECT_EQ(1, console.Count("TestScripts.Probes:Throw () (at Tests/Mono/Scripts/Probes.cs:")) << console.Text();
    EXPECT_EQ(1, console.Count("(Filename: Tests/Mono/Scripts/Probes.cs Line: ")) << console.Text();
}
} // namespace invocation_tests

namespace invocation_tests
{
using namespace MonoTest;

// Turns a boxed int into text so that a null result fails a comparison as "null" instead of being
// dereferenced. The second parameter is ignored.
std::string Unbox(ScriptingObjectPtr boxed, int)
{
    return boxed != nullptr ? std::to_string(*static_cast<int*>(ScriptingValueUnbox(boxed))) : "null";
}

TEST_F(InvocationTest, CallsOfTheWrongShapeAreRefusedBeforeTheRuntime)
{
    ClearRecordedEvents();
    ScriptingInvocation instanceWithoutObject(TestClass("Invoker"), "Try");
    instanceWithoutObject.AddFloat(1.0f);
    EXPECT_FALSE(instanceWithoutObject.Check());
    EXPECT_EQ(nullptr, instanceWithoutObject.CheckAndInvoke());
    // Two messages, because Check and CheckAndInvoke each report the refusal.
    EXPECT_EQ(2, console.Count("Failed to call instance function Try because the no object was provided")) << console.Text();

    ScriptingInvocation staticWithObject(TestClass("Probes"), "Echo");
    staticWithObject.object = reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("x"));
    staticWithObject.AddString("y");
    EXPECT_FALSE(staticWithObject.Check());
    EXPECT_EQ(1, console.Count("Failed to call static function Echo because an object was provided"));

    ScriptingInvocation none;
    EXPECT_FALSE(none.Check());
    EXPECT_EQ(1, console.Count("Failed to call function because it was null"));

    // Shape: one argument per parameter, objects of the parameter's class.
    ScriptingInvocation tooFew(TestClass("Probes"), "Add");
    tooFew.AddInt(1);
    EXPECT_FALSE(tooFew.Check());
    ScriptingInvocation wrongClass(TestClass("ObjectSemantics"), "NameOf");
    wrongClass.AddObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("not an engine object")));
    EXPECT_FALSE(wrongClass.Check());
    // The total is still four: two for the missing object, one for the unwanted object and one for
    // the null method.
    EXPECT_EQ(4, console.Count("Failed to call")) << "those two are refused quietly";
}

TEST_F(InvocationTest, ArgumentsOfEachKindArrive)
{
    ScriptingInvocation add(TestClass("Probes"), "Add");
    add.AddInt(2);
    add.AddInt(40);
    ASSERT_TRUE(add.Check());
    EXPECT_EQ("42", Unbox(add.Invoke(), 0));

    for (bool value : {true, false})
    {
        // A new invocation for each value, because arguments append: a reused one would hold two
        // for the second call.
        ScriptingInvocation isTrue(TestClass("Probes"), "IsTrue");
        isTrue.AddBoolean(value);
        EXPECT_EQ(value, isTrue.InvokeBoolean());
    }

    ScriptingInvocation echo(TestClass("Probes"), "Echo");
    echo.AddString("caf\xc3\xa9");
    EXPECT_EQ("caf\xc3\xa9", ToText(echo.Invoke()));
    ScriptingInvocation invalid(TestClass("Probes"), "Echo");
    invalid.AddString("bad \xff\xfe text");
    EXPECT_EQ("", ToText(invalid.Invoke())) << "text that is not UTF-8 arrives empty";
}

// Ten arguments arrive in order; an eleventh is refused with an error and so
// is the call, even though its first ten fit the method.
TEST_F(InvocationTest, TheArgumentBlockHoldsTenAndRefusesMore)
{
    ScriptingInvocation ten(TestClass("Probes"), "WeightedSum");
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        ten.AddInt(1);
    ASSERT_TRUE(ten.Check());
    // Ten ones sum to 55, which is 1 + 2 + ... + 10, so a dropped argument would lower the result.
    EXPECT_EQ("55", Unbox(ten.Invoke(), 0));
    EXPECT_EQ(0, console.Count("at most 10 arguments"));

    ScriptingInvocation eleven(TestClass("Probes"), "WeightedSum");
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        eleven.AddInt(i);
    eleven.AddString("one too many");
    eleven.AddInt(11);
    EXPECT_EQ(ScriptingArguments::kMaxArguments, eleven.GetArgumentCount());
    // One error for each refused addition, the string and the int after it; the count stays at
    // ten.
    EXPECT_EQ(2, console.Count("Failed to add an argument to function WeightedSum: it takes at most 10 arguments"))
        << console.Text();
    EXPECT_FALSE(eleven.Check());
    EXPECT_EQ(nullptr, eleven.CheckAndInvoke());

    // Clear must drop the remembered refusal as well as the arguments, or Check would go on
    // failing. Ten twos then give 2 * 55 = 110.
    eleven.arguments.Clear();
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        eleven.AddInt(2);
    EXPECT_TRUE(eleven.Check()) << "a cleared block takes arguments again";
    EXPECT_EQ("110", Unbox(eleven.Invoke(), 0));
}

TEST_F(InvocationTest, AMethodWithoutParametersTakesAMessageThatCarriesOne)
{
    ScriptingInvocation invocation(TestClass("Probes"), "FloatIntermediate");
    invocation.AddInt(7);
    EXPECT_FALSE(invocation.Check());
    // Trims the surplus argument, from one to zero, which turns the refused call into an accepted
    // one.
    invocation.AdjustArgumentCountToMethod();
    EXPECT_EQ(0, invocation.GetArgumentCount());
    EXPECT_TRUE(invocation.Check());
    ScriptingInvocation wider(TestClass("Probes"), "Add");
    wider.AddInt(1);
    wider.AdjustArgumentCountToMethod();
    EXPECT_EQ(1, wider.GetArgumentCount()) << "never raised";
}

TEST_F(InvocationTest, WithLoggingOffTheExceptionIsKeptAndNothingLogged)
{
    ScriptingInvocation invocation(TestClass("Probes"), "Throw");
    invocation.logException = false;
    // False here is what a throwing call yields, not a value the method returned; the exception
    // member tells the two apart.
    EXPECT_FALSE(invocation.InvokeBoolean());
    ASSERT_NE(nullptr, invocation.exception);
    EXPECT_EQ(0, console.Count("thrown by the probe"));

    // A prefix goes in front of the message; the trace stays as it is.
    LogScriptingException(invocation.exception, nullptr, "Prefix: ");
    // The newline at the end of the pattern proves that the message ends there and the trace
    // starts on its own line.
    EXPECT_EQ(1, console.Count("Prefix: InvalidOperationException: thrown by the probe\n")) << console.Text();
    EXPECT_EQ(1, console.Count("\nTestScripts.Probes:Throw () (at Tests/Mono/Scripts/Probes.cs:"));
}

TEST_F(InvocationTest, CallsByNameReportWhatTheyCannotFind)
{
    EXPECT_EQ(nullptr, CallStaticMethodByName("NoSuchClass", "Run", nullptr));
    EXPECT_EQ(1, console.Count("Couldn't call method Run because the class NoSuchClass or method couldn't be found."));
    EXPECT_EQ(nullptr, CallMethodByName(TestClass("Probes"), "NoSuchMethod", nullptr));
    EXPECT_EQ(1, console.Count("Couldn't call method NoSuchMethod in class Probes because it wasn't found."));

    // Each slot holds the address of an int, not its value, so both variables must outlive the
    // call.
    void* args[2];
    int a = 5, b = 6;
    args[0] = &a;
    args[1] = &b;
    EXPECT_EQ("11", Unbox(CallMethodByName(TestClass("Probes"), "Add", args), 0));
    // An exception of a call by name is logged; the result is null.
    EXPECT_EQ(nullptr, CallMethodByName(TestClass("Probes"), "Throw", nullptr));
    EXPECT_EQ(1, console.Count("InvalidOperationException: thrown by the probe"));
}

TEST_F(InvocationTest, AThreadTheRuntimeDoesNotKnowIsRefused)
{
    // Starts as true so that a false afterwards can only come from the thread. The join must
    // precede the read, since the lambda writes this local by reference.
    bool attached = true;
    std::thread other([&attached]() { attached = CheckScriptingThreadAttached(); });
    other.join();
    EXPECT_FALSE(attached);
    EXPECT_EQ(1, console.Count("Thread is not attached to scripting runtime"));
    EXPECT_TRUE(CheckScriptingThreadAttached()) << "the main thread is";
}
} // namespace invocation_tests
