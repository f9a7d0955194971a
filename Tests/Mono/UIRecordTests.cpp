/*
 * Checks what happens to the fields of UI records when they are stored and read back. A test makes
 * two instances of one managed class, puts values out of range into the first through a managed
 * method, and sends its fields through a sequential write and read into the second. Describe then
 * shows both sides as text, so the tests can tell a repair made on reading from a change to the
 * source. Where a repair is to be reported, the console message is counted too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace ui_record_tests
{
using namespace MonoTest;

// A script instance's fields as one root value, written and read the way a
// stored scene holds them.
struct StoredFields
{
    MonoBehaviour* behaviour;
    static const char* GetTypeString() { return "StoredFields"; }
    // One template serves both writing and reading, so the two directions pass over the same
    // fields of the live script instance in the same order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, behaviour->GetInstance(), behaviour->GetClass(), behaviour->GetScriptCache());
    }
};

// The UI library is listed with the test scripts, so its records are stored
// as a game's are. The managed side lives in Tests/Mono/Scripts/FontSettingsChecks.cs.
class UIRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts({"--assembly", "OrvixEngine.UI.dll"})) << console.Text();
    }
    // The game object is given the class name as its own name, so the messages counted below can
    // be matched with names such as 'StoredImage'. Callers assert that the result is not null
    // before they use it.
    MonoBehaviour* Script(const char* className)
    {
        return ObjectCast<MonoBehaviour>(AddScript(*NewGameObject(className), className));
    }
    static void StoreAndRead(MonoBehaviour* from, MonoBehaviour* to)
    {
        StoredFields source = {from};
        StoredFields target = {to};
        // The inner call runs first and turns the source's fields into bytes; the outer one reads
        // these into the target's existing instance, overwriting what it held.
        ReadSequential(target, WriteSequential(source, 0), 0);
    }
    static std::string Call(MonoBehaviour* behaviour, const char* method)
    {
        ScriptingInvocation invocation(behaviour->GetClass(), method);
        invocation.object = behaviour->GetInstance();
        ScriptingObjectPtr result = invocation.Invoke();
        // A null result becomes an empty string and never reaches ToText. Calls made for their
        // effect, such as Oversize, ignore the answer.
        return result != nullptr ? ToText(result) : std::string();
    }

    CapturedConsole console;
};

TEST_F(UIRecordTest, StoredFontSizesAreClampedWhenRead)
{
    MonoBehaviour* source = Script("FontSettingsHolder");
    MonoBehaviour* copy = Script("FontSettingsHolder");
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, copy);
    Call(source, "Oversize");
    EXPECT_EQ("500,5,999,1.5,True", Call(source, "Describe")) << "a plain store is not clamped";
    StoreAndRead(source, copy);
    // Only the first and third values exceed the limit: 500 and 999 are both read as 300, while 5,
    // 1.5 and True pass through unchanged.
    EXPECT_EQ("300,5,300,1.5,True", Call(copy, "Describe")) << console.Text();
    EXPECT_EQ("500,5,999,1.5,True", Call(source, "Describe")) << "storing leaves the record as it is";
    Call(source, "Undersize");
    StoreAndRead(source, copy);
    // The lower bound: the first size is now read as 0. The copy is reused, so this value has
    // replaced the 300 left by the first read.
    EXPECT_EQ("0,5,300,1.5,True", Call(copy, "Describe"));
}

TEST_F(UIRecordTest, FontSettingsAreZeroWhenMadeAndTakeTheirDefaultsFromTheDefaultRecord)
{
    EXPECT_EQ("", CallStringProbe("FontSettingsChecks", "Defaults")) << console.Text();
}
TEST_F(UIRecordTest, AStoredImageFillStartOutOfRangeReadsAsZeroNamingTheImage)
{
    MonoBehaviour* source = Script("StoredImage");
    MonoBehaviour* copy = Script("StoredImage");
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, copy);
    Call(source, "Spoil");
    // Shows that the bad 7 is really in the source, so the 0 found in the copy must come from
    // storing and reading.
    EXPECT_EQ("RadialHalf,7", Call(source, "Describe"));
    StoreAndRead(source, copy);
    EXPECT_EQ("RadialHalf,0", Call(copy, "Describe")) << console.Text();
    EXPECT_EQ(1, console.Count("Image 'StoredImage': stored fill start 7 is out of range")) << console.Text();
}

TEST_F(UIRecordTest, AStoredTextFontSizeOutOfRangeIsClampedNamingTheText)
{
    MonoBehaviour* source = Script("StoredText");
    MonoBehaviour* copy = Script("StoredText");
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, copy);
    StoreAndRead(source, copy);
    // A round trip with untouched sizes must log nothing. It also means that the single message
    // counted at the end belongs to the second read.
    EXPECT_EQ(0, console.Count("Text 'StoredText'")) << "sizes in range: " << console.Text();
    Call(source, "Spoil");
    StoreAndRead(source, copy);
    EXPECT_EQ("300,kept", Call(copy, "Describe")) << console.Text();
    EXPECT_EQ(1, console.Count("Text 'StoredText': stored font sizes outside 0 to 300 were clamped")) << console.Text();
}
} // namespace ui_record_tests
