/*
 * Checks how script assets, the scripting manager and script behaviours are written and read back,
 * both directly and guided by a type tree. Small structs imitate data in other layouts: each
 * describes its fields in a Transfer method, from which a type tree and matching bytes are
 * generated and fed to the current classes. The asset tests use the settings fixture without
 * launching a player, while the behaviour tests launch one because they need live script
 * instances. Reading a script reference can replace a behaviour's managed instance, so pointers
 * into an instance are looked up again after a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Settings/SettingsTestSupport.h"

namespace transfer_tests
{
using namespace MonoTest;

// gtest takes the suite's name from this alias, so the tests are listed as ScriptAssetTransfer
// while using the settings fixture unchanged.
typedef SettingsObjectTest ScriptAssetTransfer;

TEST_F(ScriptAssetTransfer, TextKeepsValidUtf8AndDropsHighBytesOfAnythingElse)
{
    TextAsset* text = Create<TextAsset>(ClassID_TextAsset);
    ASSERT_NE(nullptr, text);
    struct Case
    {
        std::string bytes;
        bool keepBinary;
        std::string stored;
    };
    // In the third case the bytes ff, 7f and 80 go and "~" (7e) stays, so 7e is the highest byte
    // kept once the text is not valid UTF-8. Literals are split after an escape, as in "\xff" "b",
    // because "b" and "c" are hex digits and would otherwise extend it. The last case shows that
    // keepBinary stores the bytes untouched.
    const Case cases[] = {
        {"plain", false, "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac", false, "caf\xc3\xa9 \xe2\x82\xac"},
        {std::string("a\xff" "b\x7f\x80" "c~", 7), false, "abc~"},
        {std::string("\xc3", 1), false, ""},                   // a cut sequence
        {std::string("\xed\xa0\x80", 3), false, ""},           // a surrogate
        {std::string("a\xff" "b", 3), true, std::string("a\xff" "b", 3)},
    };
    for (const Case& c : cases)
    {
        // SetScript returns true even when bytes are dropped, so its result does not tell whether
        // the text was altered.
        EXPECT_TRUE(text->SetScript(EngineString(c.bytes.data(), c.bytes.size()), c.keepBinary));
        EXPECT_EQ(c.stored, std::string(text->GetScript().data(), text->GetScript().size())) << c.bytes;
    }
    EXPECT_STREQ("", text->GetScriptClassName().c_str());
}

TEST_F(ScriptAssetTransfer, ScriptAssetsRoundTripTheirFields)
{
    MonoScript* script = Create<MonoScript>(ClassID_MonoScript);
    ASSERT_NE(nullptr, script);
    script->SetName("Mover");
    script->SetScriptText(EngineString("class Mover {}"));
    script->SetPathName("Assets/Mover.cs");
    // The name, namespace and assembly set here come back below as the full name
    // "Game.Units.Mover", joined with a dot, and as the assembly name.
    script->Init("Mover", "Game.Units", "Assembly-CSharp.dll");
    script->m_ExecutionOrder = -7;
    script->m_PropertiesHash = StringToHash128("00112233445566778899aabbccddeeff");
    script->m_IsEditorScript = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*script, bytes, 0));
    TypeTree tree;
    // The tree describes the layout of the bytes just written; the guided pass needs both to read
    // them.
    ASSERT_TRUE(StoredTreeOf(*script, tree, false));

    // The same bytes are read twice into fresh objects: first directly, which relies on writer and
    // reader sharing one layout, then through the tree. Both ways must give the same fields.
    for (bool guided : {false, true})
    {
        MonoScript* read = Create<MonoScript>(ClassID_MonoScript);
        if (guided)
            ReadObjectGuided(*read, tree, bytes, 0);
        else
            ASSERT_TRUE(ReadObjectFromVector(*read, bytes, 0));
        EXPECT_STREQ("Mover", read->GetName());
        EXPECT_STREQ("Assets/Mover.cs", read->GetPathName().c_str());
        EXPECT_STREQ("Game.Units.Mover", read->GetFullName().c_str());
        EXPECT_STREQ("Assembly-CSharp.dll", read->m_AssemblyName.c_str());
        EXPECT_EQ(-7, read->m_ExecutionOrder);
        EXPECT_EQ(script->m_PropertiesHash, read->m_PropertiesHash);
        EXPECT_TRUE(read->m_IsEditorScript);
        EXPECT_STREQ("Mover", read->GetScriptClassName().c_str());
    }
    // The version in the tree's root is the one the current class writes. Data with a lower
    // version, such as that built from OldMonoScript, goes through conversion.
    EXPECT_EQ(4, tree.Root().GetNode().m_Version);
}

// Script assets as version 1 stored them: the assembly named by an identifier.
struct OldMonoScript
{
    EngineString name, script, pathName, className, namespaze, identifier;
    int32_t executionOrder = 0;
    Hash128 propertiesHash;
    bool isEditorScript = false;
    // The generated tree carries this type name, so the data presents itself as a MonoScript and
    // not as the test struct.
    static const char* GetTypeString() { return "MonoScript"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The version must be recorded with the data, as it tells the reader that the old assembly
        // identifier needs converting.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(pathName, "m_PathName");
        transfer.Transfer(executionOrder, "m_ExecutionOrder");
        transfer.Transfer(propertiesHash, "m_PropertiesHash");
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(namespaze, "m_Namespace");
        transfer.Transfer(isEditorScript, "m_IsEditorScript", kMetaFlagAlignBytes);
        // The current class reads back an assembly name, so this string is the only source from
        // which that name can be derived in the test.
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
    }
};

TEST_F(ScriptAssetTransfer, VersionOneScriptAssetsConvertTheirAssemblyIdentifier)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* namespaze;
    };
    // The two engine identifiers map to fixed assemblies and also replace the stored namespace
    // "Kept". Any other identifier is wrapped, so "CSharp" becomes "Assembly - CSharp.dll", and
    // the stored namespace stays.
    const Case cases[] = {
        {"Orvix Engine Special", "OrvixEngine.dll", "OrvixEngine"},
        {"Orvix Editor Special", "OrvixEditor.dll", "OrvixEditor"},
        {"CSharp", "Assembly - CSharp.dll", "Kept"},
    };
    for (const Case& c : cases)
    {
        OldMonoScript old;
        old.className = "Thing";
        old.namespaze = "Kept";
        old.identifier = c.identifier;
        TypeTree tree;
        // Tree and bytes are generated from the same value, so they agree on field order and
        // sizes; a tree from another layout would make the guided read misplace fields.
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        MonoScript* read = Create<MonoScript>(ClassID_MonoScript);
        ReadObjectGuided(*read, tree, bytes, 0);
        EXPECT_STREQ(c.assembly, read->m_AssemblyName.c_str()) << c.identifier;
        EXPECT_STREQ(c.namespaze, read->m_Namespace.c_str()) << c.identifier;
        EXPECT_STREQ("Thing", read->m_ClassName.c_str());
    }
}

// The scripting manager as version 1 stored it: engine entries and m_CustomDlls.
struct OldMonoManager
{
    // Left empty by the test below, but still written, so the stored layout has the script list in
    // front of the names.
    std::vector<PPtr<MonoScript> > scripts;
    std::vector<EngineString> assemblyNames;
    std::vector<EngineString> customDlls;
    static const char* GetTypeString() { return "MonoManager"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.TransferWithTypeString(scripts, "m_Scripts", "set", kNoTransferMetaFlags);
        transfer.Transfer(assemblyNames, "m_AssemblyNames");
        // The custom assemblies are a list of their own in version 1. The upgrade merges them into
        // the manager's single list of names.
        transfer.TransferWithTypeString(customDlls, "m_CustomDlls", "set", kNoTransferMetaFlags);
    }
};

// Copies the names in their stored order to standard strings, which gtest can compare and print.
// The order matters, because the upgrade test expects exact positions.
std::vector<std::string> Names(const MonoManager& manager)
{
    std::vector<std::string> names;
    for (const EngineString& name : manager.m_AssemblyNames)
        names.push_back(name.c_str());
    return names;
}

TEST_F(ScriptAssetTransfer, VersionOneScriptingManagerDataIsUpgraded)
{
    struct Case
    {
        std::vector<EngineString> names;
        std::vector<EngineString> custom;
        std::vector<std::string> expected;
    };
    // In the second case the first two stored names, Old.dll and Other.dll, give way to the engine
    // entries, and Game.dll keeps its third place. The custom Game.dll is already listed and adds
    // nothing, then Alpha.dll and Zed.dll follow in sorted order, although Zed.dll was stored
    // first.
    const Case cases[] = {
        // One name is kept as stored.
        {{"Engine.dll"}, {"Game.dll"}, {"Engine.dll", "Game.dll"}},
        // Two or more: the engine entries, then the custom names not yet listed, sorted.
        {{"Old.dll", "Other.dll", "Game.dll"},
         {"Zed.dll", "Game.dll", "Alpha.dll"},
         {"OrvixEngine.dll", "", "Game.dll", "Alpha.dll", "Zed.dll"}},
    };
    for (const Case& c : cases)
    {
        OldMonoManager old;
        old.assemblyNames = c.names;
        old.customDlls = c.custom;
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        // A fresh manager for each case keeps the names of one case from showing up in the next.
        MonoManager* manager = Create<MonoManager>(ClassID_MonoManager);
        ASSERT_NE(nullptr, manager);
        ReadObjectGuided(*manager, tree, bytes, 0);
        EXPECT_EQ(c.expected, Names(*manager));
    }

    // Version 2 is taken as stored, and writes no m_CustomDlls.
    MonoManager* current = Create<MonoManager>(ClassID_MonoManager);
    // Two names are used on purpose: in version 1 data, that many would have been overwritten by
    // the engine entries, so their survival shows that no upgrade ran.
    current->m_AssemblyNames.assign({EngineString("A.dll"), EngineString("B.dll")});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*current, bytes, 0));
    MonoManager* read = Create<MonoManager>(ClassID_MonoManager);
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes, 0));
    EXPECT_EQ((std::vector<std::string>{"A.dll", "B.dll"}), Names(*read));
    TypeTree tree;
    ASSERT_TRUE(StoredTreeOf(*current, tree, false));
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
}

TEST(ScriptBehaviourTransfer, AReadScriptReferenceRebuildsTheInstance)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Orvix::GameObject* go = NewGameObject("Source");
    MonoBehaviour* source = ObjectCast<MonoBehaviour>(AddScript(*go, "LifeCycle"));
    ASSERT_NE(nullptr, source);
    ASSERT_FALSE(source->GetScript().IsNull());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));

    Orvix::GameObject* other = NewGameObject("Copy");
    // The copy is made without AddScript, so it has no script of its own. The instance checked
    // below can then only come from reading the script reference.
    MonoBehaviour* copy = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
    // The ID is assigned before the copy joins the game object and before the read creates its
    // managed instance, which must lead back to this very object.
    Object::AssignNewInstanceID(copy);
    other->AddComponentInternal(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_EQ(source->GetScript(), copy->GetScript());
    ASSERT_NE(nullptr, copy->GetInstance());
    EXPECT_EQ(TestClass("LifeCycle"), ScriptingObjectGetClass(copy->GetInstance()));
    // The link must work both ways: the behaviour holds the instance, and the instance resolves to
    // the copy, not to the source whose data was read.
    EXPECT_EQ(copy, ScriptingObjectToObject(copy->GetInstance()));

    TypeTree tree;
    ASSERT_TRUE(StoredTreeOf(*source, tree, false));
    std::vector<std::string> fields;
    // Children gives the first child and Next its sibling, so only the top-level fields are
    // collected, in stored order. Fields nested inside them are not visited.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name"}), fields);
}
// A behaviour as another writer stored it: the script reference under the
// type name `ScriptType` gives, then one int script field.
template<class ScriptType>
struct StoredBehaviour
{
    ScriptType script;
    // The name is chosen at run time so that a test can store the value under a former name. Only
    // the pointer is kept, so the string must outlive the struct.
    const char* fieldName;
    int32_t value;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The script comes before the value, because the class it names decides which script field
        // the value belongs to. The other behaviour fields, such as m_Enabled, are absent from the
        // tree.
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(value, fieldName);
    }
};

// Builds the reader by hand, since the table of renamed fields has to be set on it before the
// behaviour is read. Without a table, null is passed and stored names must match the script's own.
// The bytes and the cache are locals that outlive the reader, which is destroyed before them.
template<class ScriptType>
void ReadStoredBehaviour(MonoBehaviour& target, StoredBehaviour<ScriptType>& stored, const RenamedFieldTable* renamed = nullptr)
{
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, kMemDefault);
    reader.SetRenamedFieldTable(renamed);
    reader.BeginReading(cache);
    target.TransferTypeTreeRead(reader);
    reader.End();
}

// Finds the field in the behaviour's current class and adds its offset to the start of the managed
// instance. The result is null when the class has no such field or there is no instance. The
// field's type is not checked, so the name must belong to a 32-bit integer. The pointer is valid
// only while this instance stays in place, so it should be fetched again after a read.
int32_t* IntField(MonoBehaviour& behaviour, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(behaviour.GetClass(), name);
    if (field == nullptr || behaviour.GetInstance() == nullptr)
        return nullptr;
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(behaviour.GetInstance()) + ScriptingFieldGetOffset(field));
}

class GuidedBehaviourRead : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can assume a running
    // player.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    // Each call makes a new game object, so behaviours added in one test never share one.
    static MonoBehaviour* Add(const char* className)
    {
        return ObjectCast<MonoBehaviour>(AddScript(*NewGameObject(className), className));
    }
    CapturedConsole console;
};

// The script reference is found by its name whatever reference type it was stored as.
TEST_F(GuidedBehaviourRead, TheScriptReferenceIsTakenUnderAnyTypeName)
{
    MonoBehaviour* source = Add("BoolThenInt");
    ASSERT_NE(nullptr, source);
    // One target starts with another script and must change class, while the other already has the
    // right one. Both must end with the source's script and the stored value.
    for (const char* before : {"OneChar", "BoolThenInt"})
    {
        MonoBehaviour* target = Add(before);
        ASSERT_NE(nullptr, target);
        // The reference is typed as a pointer to Object, so the type name in the tree differs from
        // that of a MonoScript reference, though both hold the same instance ID.
        StoredBehaviour<PPtr<Object> > stored = {PPtr<Object>(source->GetScript().GetInstanceID()), "i", 42};
        ReadStoredBehaviour(*target, stored);
        EXPECT_EQ(source->GetScript(), target->GetScript()) << before;
        EXPECT_EQ(TestClass("BoolThenInt"), target->GetClass()) << before;
        ASSERT_NE(nullptr, IntField(*target, "i")) << before;
        EXPECT_EQ(42, *IntField(*target, "i")) << before;
    }
}

// Former names of a script's fields are registered under the script class's name.
TEST_F(GuidedBehaviourRead, AScriptFieldIsFoundUnderAFormerName)
{
    MonoBehaviour* target = Add("BoolThenInt");
    ASSERT_NE(nullptr, target);
    RenamedFieldTable renamed;
    // The arguments are the script class, the former name and the current name, so data stored as
    // "oldI" is to land in "i".
    renamed.Register("BoolThenInt", "oldI", "i");
    for (const char* storedName : {"oldI", "i"})
    {
        // The field is set to 7 before each read. Without that, the second pass would already hold
        // 42 from the first and could pass without reading anything.
        int32_t* field = IntField(*target, "i");
        ASSERT_NE(nullptr, field);
        *field = 7;
        StoredBehaviour<PPtr<MonoScript> > stored = {target->GetScript(), storedName, 42};
        ReadStoredBehaviour(*target, stored, &renamed);
        // The field is looked up anew, since the read may have replaced the instance that the
        // earlier pointer led into.
        EXPECT_EQ(42, *IntField(*target, "i")) << storedName;
    }
}

// Behaviours of scripts with other fields do not copy into each other: the
// destination keeps its own script.
TEST(ScriptBehaviourTransfer, CopyingBetweenScriptsOfOtherFieldsIsRefused)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Orvix::GameObject* go = NewGameObject("Scripts");
    MonoBehaviour* source = ObjectCast<MonoBehaviour>(AddScript(*go, "BoolThenInt"));
    MonoBehaviour* other = ObjectCast<MonoBehaviour>(AddScript(*go, "OneChar"));
    MonoBehaviour* same = ObjectCast<MonoBehaviour>(AddScript(*go, "BoolThenInt"));
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, same);
    // Taken before the copy, so that the comparison afterwards shows whether the refused copy
    // changed the script.
    const PPtr<MonoScript> otherScript = other->GetScript();
    EXPECT_FALSE(CopySerialized(*source, *other));
    EXPECT_EQ(1, console.Count("Source and Destination Types do not match")) << console.Text();
    EXPECT_EQ(otherScript, other->GetScript());
    EXPECT_EQ(TestClass("OneChar"), ScriptingObjectGetClass(other->GetInstance()));
    EXPECT_TRUE(CopySerialized(*source, *same));
    // The count is still 1, so the copy between two behaviours of the same script logged no
    // mismatch.
    EXPECT_EQ(1, console.Count("Source and Destination Types do not match")) << console.Text();
}
} // namespace transfer_tests
