#include <gtest/gtest.h>
#include <map>
#include <set>

#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace script_component_tests
{
using namespace Lifecycle;

namespace
{
// Script records are plain objects; the bridge keeps what a script knows.
class FakeScriptBridge : public IScriptComponentBridge
{
public:
    ~FakeScriptBridge() override
    {
        for (auto& entry : recordOfClass)
            DestroySingleObject(entry.second);
    }
    Object* AddRecord(ScriptingClassPtr klass, int checkCode = 0, bool editor = false)
    {
        Object* record = Object::CreateByClassID(ClassID_MonoScript, 0, kMemBaseObject, kCreateObjectDefault);
        recordOfClass[klass] = record;
        classOfRecord[record] = klass;
        checkCodes[record] = checkCode;
        if (editor)
            editorRecords.insert(record);
        return record;
    }

    ScriptingClassPtr GetScriptClass(const Component& c) override
    {
        auto it = scriptOf.find(&c);
        return it != scriptOf.end() ? it->second : nullptr;
    }
    bool IsScriptComponentBeingDestroyed(const Component& c) override { return beingDestroyed.count(&c) != 0; }
    Object* FindScriptRecordForClass(ScriptingClassPtr klass) override
    {
        auto it = recordOfClass.find(klass);
        return it != recordOfClass.end() ? it->second : nullptr;
    }
    Object* FindScriptRecordByClassName(const char* name) override
    {
        for (auto& entry : recordOfClass)
        {
            if (ScriptingClassGetName(entry.first) == std::string(name))
                return entry.second;
        }
        return nullptr;
    }
    Object* CreateScriptRecordForClass(ScriptingClassPtr klass) override
    {
        created.push_back(klass);
        return AddRecord(klass);
    }
    ScriptingClassPtr GetScriptRecordClass(Object* record) override { return classOfRecord[record]; }
    int GetScriptCheckCode(Object* record) override { return checkCodes[record]; }
    bool IsEditorScript(Object* record) override { return editorRecords.count(record) != 0; }
    void SetScript(Component& c, Object* record, ScriptingClassPtr klass) override
    {
        ScriptingClassPtr script = record != nullptr ? classOfRecord[record] : klass;
        scriptOf[&c] = script;
        if (script == destroyOnSetScript)
        {
            GameObject& go = c.GetGameObject();
            go.RemoveComponentAtIndex(static_cast<size_t>(go.GetComponentIndex(&c)));
            scriptOf.erase(&c);
            DestroySingleObject(&c);
        }
    }
    ScriptingClassPtr GetSingleInstanceRestriction(ScriptingClassPtr klass) override
    {
        auto it = restriction.find(klass);
        return it != restriction.end() ? it->second : nullptr;
    }
    void GetRequiredComponentTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) override
    {
        for (ScriptingClassPtr t : requires[klass])
            out.push_back(t);
    }
    ScriptingClassPtr GetManagedClassForClassID(int classID) override
    {
        auto it = managedClass.find(classID);
        return it != managedClass.end() ? it->second : nullptr;
    }
    ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr type) override { return reinterpret_cast<ScriptingClassPtr>(type); }
    ScriptingObjectPtr ObjectToScriptingObject(Object* object) override { return reinterpret_cast<ScriptingObjectPtr>(object); }

    std::map<ScriptingClassPtr, Object*> recordOfClass;
    std::map<Object*, ScriptingClassPtr> classOfRecord;
    std::map<Object*, int> checkCodes;
    std::set<Object*> editorRecords;
    std::map<const Component*, ScriptingClassPtr> scriptOf;
    std::set<const Component*> beingDestroyed;
    std::map<ScriptingClassPtr, ScriptingClassPtr> restriction;
    std::map<ScriptingClassPtr, std::vector<ScriptingClassPtr> > requires;
    std::map<int, ScriptingClassPtr> managedClass;
    std::vector<ScriptingClassPtr> created;
    ScriptingClassPtr destroyOnSetScript = nullptr;
};

class ScriptComponentTest : public LifecycleTest
{
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        SetScriptingRuntime(&m_Runtime);
        GetScriptComponentBridgeSlot().Install(&m_Bridge);
        m_MonoBehaviour = m_Runtime.AddClass("OrvixEngine", "MonoBehaviour");
        m_Rigidbody = m_Runtime.AddClass("OrvixEngine", "Rigidbody");
        m_Collider = m_Runtime.AddClass("OrvixEngine", "Collider");
        m_MeshFilter = m_Runtime.AddClass("OrvixEngine", "MeshFilter");
        m_Base = m_Runtime.AddClass("Game", "Base", m_MonoBehaviour);
        m_Player = m_Runtime.AddClass("Game", "Player", m_Base);
        m_Helper = m_Runtime.AddClass("Game", "Helper", m_MonoBehaviour);
        m_Needy = m_Runtime.AddClass("Game", "Needy", m_MonoBehaviour);
        m_Unrecorded = m_Runtime.AddClass("Game", "Unrecorded", m_MonoBehaviour);
        for (ScriptingClassPtr k : {m_Base, m_Player, m_Helper, m_Needy})
            m_Bridge.AddRecord(k);
        m_Bridge.restriction[m_Player] = m_Base;
        m_Bridge.restriction[m_Base] = m_Base;
        m_Bridge.requires[m_Needy] = {nullptr, m_Rigidbody, m_Helper, m_Unrecorded};
        m_Bridge.managedClass[ClassID_Rigidbody] = m_Rigidbody;
    }
    void TearDown() override
    {
        LifecycleTest::TearDown();
        UninstallService(GetScriptComponentBridgeSlot());
        SetScriptingRuntime(nullptr);
    }
    std::vector<std::string> ScriptNames(const GameObject& go)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            ScriptingClassPtr script = m_Bridge.GetScriptClass(go.GetComponentAtIndex(i));
            names.push_back(script != nullptr ? ScriptingClassGetName(script) : go.GetComponentAtIndex(i).GetClassName());
        }
        return names;
    }

    LifecycleFakeRuntime m_Runtime;
    FakeScriptBridge m_Bridge;
    ScriptingClassPtr m_MonoBehaviour, m_Rigidbody, m_Collider, m_MeshFilter, m_Base, m_Player, m_Helper, m_Needy, m_Unrecorded;
};

TEST_F(ScriptComponentTest, ScriptRequirementsAreAddedFirstEngineClassesAndScriptsAlike)
{
    GameObject* go = Root("G");
    Component* needy = Add(*go, "Needy");
    ASSERT_NE(needy, nullptr);
    EXPECT_EQ(ScriptNames(*go), (std::vector<std::string>{"Transform", "Rigidbody", "Helper", "Needy"}));
    EXPECT_EQ(m_Bridge.GetScriptClass(*needy), m_Needy);
    EXPECT_EQ(ObjectToString(needy), "G (Game.Needy)");

    // A second Needy finds its requirements satisfied.
    EngineString error;
    ASSERT_NE(AddComponent(*go, ClassID_MonoBehaviour, m_Needy, &error), nullptr) << error.c_str();
    EXPECT_EQ(go->GetComponentCount(), 5u);
}

TEST_F(ScriptComponentTest, UnusableScriptsAreRefusedWithTheirReason)
{
    struct Case
    {
        int checkCode;
        bool editor;
        const char* message;
    };
    const Case cases[] = {
        {-2, true, "Can't add script behaviour S because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
        {-5, false, "Can't add script behaviour S. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour S. The script class can't be abstract!"},
        {-1, false, "Script S has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {-3, false, "Can't add script behaviour S. The scripts file name does not match the name of the class defined in the script!"},
        {-6, false, "Can't add script behaviour S. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour S. The script needs to derive from MonoBehaviour!"},
    };
    GameObject* go = Root("G");
    for (const Case& c : cases)
    {
        ScriptingClassPtr script = m_Runtime.AddClass("Game", "S", m_MonoBehaviour);
        m_Bridge.AddRecord(script, c.checkCode, c.editor);
        EngineString error;
        EXPECT_EQ(AddComponent(*go, ClassID_MonoBehaviour, script, &error), nullptr);
        EXPECT_STREQ(error.c_str(), c.message);
    }
    EXPECT_EQ(go->GetComponentCount(), 1u);
}

TEST_F(ScriptComponentTest, SingleInstanceClassesRefuseASecondOne)
{
    GameObject* go = Root("G");
    ASSERT_NE(Add(*go, "Base"), nullptr);
    EngineString error;
    EXPECT_EQ(AddComponentByName(*go, "Player", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'Player' to G because a 'Base' is already added to the game object!");

    GameObject* other = Root("H");
    ASSERT_NE(Add(*other, "Player"), nullptr);
    EXPECT_EQ(AddComponentByName(*other, "Base", &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add 'Base' to H because a 'Player' is already added to the game object!\nA GameObject can only contain one 'Base' component");

    Object* baseRecord = m_Bridge.FindScriptRecordForClass(m_Base);
    EXPECT_EQ(GetComponentWithScript(*other, ClassID_MonoBehaviour, baseRecord), &other->GetComponentAtIndex(1));
    EXPECT_EQ(GetComponentWithScript(*other, ClassID_MonoBehaviour, m_Bridge.FindScriptRecordForClass(m_Helper)), nullptr);
    EXPECT_EQ(GetComponentWithScript(*other, ClassID_Transform, nullptr), &other->GetTransform());
}

TEST_F(ScriptComponentTest, ScriptDependentsKeepWhatTheyRequire)
{
    GameObject* go = Root("G");
    ASSERT_NE(Add(*go, "Needy"), nullptr);
    Component* body = go->QueryComponentExactClassID(ClassID_Rigidbody);
    Component* helper = &go->GetComponentAtIndex(2);
    EngineString error;
    EXPECT_FALSE(CanRemoveComponent(*body, -1, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Rigidbody because Needy (Script) depends on it");
    EXPECT_FALSE(CanRemoveComponent(*helper, -1, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Helper (Script) because Needy (Script) depends on it");
    // Replaced by a Rigidbody, the requirement stays met.
    EXPECT_TRUE(CanRemoveComponent(*body, ClassID_Rigidbody, &error));
    // A second Helper stands in for the first.
    ASSERT_NE(Add(*go, "Helper"), nullptr);
    EXPECT_TRUE(CanRemoveComponent(*helper, -1, &error));
}

TEST_F(ScriptComponentTest, ScriptThatDestroysItsComponentDuringSetUpYieldsNothing)
{
    GameObject* go = Root("G");
    m_Bridge.destroyOnSetScript = m_Helper;
    const size_t before = Object::GetLoadedObjectCount();
    ReportCapture capture;
    EngineString error;
    EXPECT_EQ(ProduceAndAttachComponent(*go, ClassID_MonoBehaviour, m_Helper, nullptr, &error), nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(capture.All().empty());
    EXPECT_EQ(go->GetComponentCount(), 1u);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}

TEST_F(ScriptComponentTest, ScriptBeingDestroyedIsNotDestroyedAgain)
{
    GameObject* go = Root("G");
    Component* base = Add(*go, "Base");
    m_Bridge.beingDestroyed.insert(base);
    ReportCapture capture;
    DestroyObjectWithChecks(base);
    const ReportedMessage* m = capture.Single();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.");
    EXPECT_EQ(m->line, 1354);
    EXPECT_TRUE(Exists(base->GetInstanceID()));
    m_Bridge.beingDestroyed.clear();
}

TEST_F(ScriptComponentTest, AddingByManagedTypeCoversScriptsEngineClassesAndMisuse)
{
    GameObject* go = Root("G");
    ScriptingClassPtr fresh = m_Runtime.AddClass("Game", "Fresh", m_MonoBehaviour);
    ScriptingObjectPtr added = AddComponentWithType(*go, reinterpret_cast<ScriptingObjectPtr>(fresh));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m_Bridge.created, std::vector<ScriptingClassPtr>{fresh});
    EXPECT_EQ(m_Bridge.GetScriptClass(*reinterpret_cast<Component*>(added)), fresh);

    ASSERT_NE(AddComponentWithType(*go, reinterpret_cast<ScriptingObjectPtr>(m_MeshFilter)), nullptr);
    EXPECT_NE(go->QueryComponentExactClassID(ClassID_MeshFilter), nullptr);

    ReportCapture capture;
    ScriptingClassPtr foreign = m_Runtime.AddClass("System", "Random");
    EXPECT_EQ(AddComponentWithType(*go, nullptr), nullptr);
    EXPECT_EQ(AddComponentWithType(*go, reinterpret_cast<ScriptingObjectPtr>(foreign)), nullptr);
    EXPECT_EQ(AddComponentWithType(*go, reinterpret_cast<ScriptingObjectPtr>(m_Collider)), nullptr);
    ASSERT_EQ(capture.All().size(), 3u);
    EXPECT_EQ(capture.All()[0].text, "AddComponent asking for invalid type");
    EXPECT_EQ(capture.All()[0].line, 56);
    EXPECT_EQ(capture.All()[0].mode, kLogModeWarning);
    EXPECT_EQ(capture.All()[1].text, "AddComponent asking for \"Random\" which is not a Orvix engine type.");
    EXPECT_EQ(capture.All()[1].line, 67);
    EXPECT_EQ(capture.All()[2].text,
              "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead.");
    EXPECT_EQ(capture.All()[2].line, 87);
    EXPECT_EQ(capture.All()[2].mode, kLogModeLog);
    EXPECT_EQ(capture.All()[2].context, go->GetInstanceID());
}
}
} // namespace script_component_tests
