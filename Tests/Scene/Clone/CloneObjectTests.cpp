/*
 * Tests that cloning an object or a game object hierarchy yields a complete, independent copy, and
 * that a clone which fails leaves nothing behind. Probe classes replace the factories of four
 * engine classes for the duration of a suite; they carry known serialized fields, log each wake-up
 * and can be made to fail at a chosen creation. The fixture installs and removes the probes and
 * deletes the roots and assets that tests hand it. A typical test builds originals, notes the
 * loaded object count, clones, then checks the copy, the original and the wake-up log.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace clone_object_tests
{
using namespace SceneTest;

namespace
{
// --- Test classes with full transfers ---------------------------------------------

struct AwakeRecord
{
    int instanceID;
    int classID;
    int mode;
};
// The log is shared by all probe classes and appended in wake-up order, so tests can check both
// the count and the sequence. The fixture empties it before each test; tests that build a
// hierarchy first clear it again, so that only the clone's wake-ups remain.
std::vector<AwakeRecord>& AwakeLog()
{
    static std::vector<AwakeRecord> log;
    return log;
}

// Counts down probe creations; the creation that finds it at 0 fails.
int g_FailCountdown = -1;
// Called by every probe factory before it allocates. With the countdown at 2, the first two
// creations lower it to 1 and 0, and the third finds 0 and fails, so the starting value is the
// zero-based index of the failing creation. Negative means no failure is armed.
bool ConsumeCreation()
{
    if (g_FailCountdown < 0)
        return true;
    if (g_FailCountdown == 0)
    {
        // Disarming on the failure itself makes it happen once: later clones in the same test
        // succeed, and a test can read -1 as proof that the chosen creation was reached.
        g_FailCountdown = -1;
        return false;
    }
    --g_FailCountdown;
    return true;
}

// The serialized fields every probe carries.
struct ProbeFields
{
    // The zero default matters to the script test, which takes a value of 0 as the sign that no
    // serialized data has been read into the copy yet.
    int32_t value = 0;
    float weight = 0.0f;
    EngineString note;
    std::vector<int32_t> numbers;
    PPtr<Object> target;
    PPtr<Object> other;

    // Shared by the three probe classes, whatever transfer type T they are run with, so they all
    // stream the same fields in the same order.
    template<class T>
    void TransferFields(T& t)
    {
        t.Transfer(value, "value");
        t.Transfer(weight, "weight");
        t.Transfer(note, "note");
        t.Transfer(numbers, "numbers");
        // One reference is transferred as strong and the other without a flag, so the remapping
        // checks cover both kinds.
        t.Transfer(target, "target", kMetaFlagStrongPPtr);
        t.Transfer(other, "other");
    }
};

// Plain components (MeshFilter, Rigidbody) of the tests.
class ProbeComponent : public Component
{
public:
    // The class ID is kept per object because this one C++ class serves two engine classes,
    // MeshFilter and Rigidbody.
    ProbeComponent(MemLabelIdentifier label, int classID) : Component(label), m_ClassID(classID) {}
    int GetClassIDVirtual() const override { return m_ClassID; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()
    ProbeFields fields;

private:
    int m_ClassID;
};

// Set by a test: the next probe component to wake clones this object from
// inside its wake-up, as a script's Awake may.
Object* g_CloneOnAwake = nullptr;
Object* g_CloneMadeOnAwake = nullptr;

// Logs the wake-up and, if a test asked for it, starts a second clone while the outer one is still
// waking its copies. The record is pushed first, so the outer probe comes before the nested copy
// in the log.
void ProbeComponent::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Component::OnCreatedOrLoaded(mode);
    AwakeRecord r = {GetInstanceID(), GetClassID(), mode};
    AwakeLog().push_back(r);
    if (Object* original = g_CloneOnAwake)
    {
        // Cleared before the nested clone so that it happens only once; otherwise each later probe
        // component to wake would clone the same object again.
        g_CloneOnAwake = nullptr;
        g_CloneMadeOnAwake = InstantiateObject(original);
    }
}

template<class T>
void ProbeComponent::Transfer(T& t)
{
    Component::Transfer(t);
    fields.TransferFields(t);
}
IMPLEMENT_OBJECT_SERIALIZE(ProbeComponent)

// The script component of the tests (a Behaviour, as scripts are).
class ProbeScript : public StandInBehaviour
{
public:
    // Scripts have one fixed class ID here, unlike ProbeComponent, so it goes straight to the base
    // class.
    explicit ProbeScript(MemLabelIdentifier label) : StandInBehaviour(label, ClassID_MonoBehaviour) {}
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override
    {
        StandInBehaviour::OnCreatedOrLoaded(mode);
        AwakeRecord r = {GetInstanceID(), GetClassID(), mode};
        AwakeLog().push_back(r);
    }
    DECLARE_OBJECT_SERIALIZE()
    ProbeFields fields;
    // Kept out of the transfer on purpose of the tests: a copy can only get its class through the
    // bridge's SetScript, so finding it on the copy shows that this call was made.
    ScriptingClassPtr scriptClass = nullptr; // given by the test bridge, not serialized
};

template<class T>
void ProbeScript::Transfer(T& t)
{
    Behaviour::Transfer(t);
    fields.TransferFields(t);
}
IMPLEMENT_OBJECT_SERIALIZE(ProbeScript)

// An asset (Material) of the tests.
class ProbeAsset : public NamedObject
{
public:
    explicit ProbeAsset(MemLabelIdentifier label) : NamedObject(label) {}
    int GetClassIDVirtual() const override { return ClassID_Material; }
    // Makes assets visible in the same log as components. Creating one with MakeAsset adds no
    // record, so an asset test sees the wake-up of the copy alone.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override
    {
        AwakeRecord r = {GetInstanceID(), GetClassID(), mode};
        AwakeLog().push_back(r);
    }
    DECLARE_OBJECT_SERIALIZE()
    ProbeFields fields;
};

template<class T>
void ProbeAsset::Transfer(T& t)
{
    NamedObject::Transfer(t);
    fields.TransferFields(t);
}
IMPLEMENT_OBJECT_SERIALIZE(ProbeAsset)

template<int ClassID>
Object* ProbeComponentFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    // Asked before any memory is taken, so a simulated failure has nothing to free. The class ID
    // is a template argument because the factory signature offers no other way to pass it, and
    // each instantiation is a separate function to put into a class record.
    if (!ConsumeCreation())
        return nullptr;
    void* memory = AllocateObjectMemory(sizeof(ProbeComponent), label);
    return memory ? new (memory) ProbeComponent(label, ClassID) : nullptr;
}
Object* ProbeScriptFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return ConsumeCreation() ? NewObjectWithLabel<ProbeScript>(label) : nullptr;
}
Object* ProbeAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return ConsumeCreation() ? NewObjectWithLabel<ProbeAsset>(label) : nullptr;
}

// The probes stand in for engine classes that every start-up of this process
// has registered already (a class registers once), so the suite swaps their
// factories in for its own run and puts the engine's back afterwards: the
// suites before and after it see the classes they expect.
struct FactorySwap
{
    // The record to patch, the factory and object size to put in, and the pair found there before.
    // Factory and size are swapped together, since the size has to describe the object that the
    // factory really builds.
    int classID;
    ObjectFactoryFunction probe;
    int probeSize;
    ObjectFactoryFunction saved;
    int savedSize;
};
FactorySwap g_Swaps[] = {
    {ClassID_MeshFilter, ProbeComponentFactory<ClassID_MeshFilter>, int(sizeof(ProbeComponent)), nullptr, 0},
    {ClassID_Rigidbody, ProbeComponentFactory<ClassID_Rigidbody>, int(sizeof(ProbeComponent)), nullptr, 0},
    {ClassID_MonoBehaviour, ProbeScriptFactory, int(sizeof(ProbeScript)), nullptr, 0},
    {ClassID_Material, ProbeAssetFactory, int(sizeof(ProbeAsset)), nullptr, 0},
};

ClassRecord* MutableRecord(int classID)
{
    // The lookup hands out a const record, while the swap has to write its factory and size; this
    // is the one place that casts the const away.
    return const_cast<ClassRecord*>(Object::GetClassRecord(classID));
}

// Classes without the scene suites' message handlers: probes are no
// recording components and take no scene messages.
void EnsureCloneClassesReady()
{
    static bool ready = false;
    if (ready)
        return;
    // Set before the work so the steps run once per process, however many suites install probes.
    // Classes are registered first, since the callbacks and the message handler table that follow
    // are about registered classes.
    ready = true;
    EnsureClassesRegistered();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

// Runs once per test suite and must be paired with RemoveProbes. A second install without a
// removal would save the probe factories as the engine's own, and the real ones would be lost.
void InstallProbes()
{
    EnsureCloneClassesReady();
    for (FactorySwap& swap : g_Swaps)
    {
        ClassRecord* record = MutableRecord(swap.classID);
        // A fatal assertion returns from this function at once, so the remaining classes keep
        // their own factories. RemoveProbes and the check in SetUp both allow for such a partial
        // install.
        ASSERT_NE(record, nullptr) << swap.classID;
        swap.saved = record->factory;
        swap.savedSize = record->size;
        record->factory = swap.probe;
        record->size = swap.probeSize;
    }
}

void RemoveProbes()
{
    for (FactorySwap& swap : g_Swaps)
    {
        ClassRecord* record = MutableRecord(swap.classID);
        // Restores only records that hold the probe now. A class that was never swapped still has
        // a null saved factory, which must not be written into its record.
        if (record != nullptr && record->factory == swap.probe)
        {
            record->factory = swap.saved;
            record->size = swap.savedSize;
        }
    }
}

// Hands out script classes to probe scripts and records every SetScript.
class RecordingBridge : public IScriptComponentBridge
{
public:
    struct Call
    {
        Component* component;
        ScriptingClassPtr klass;
        int valueAtCall;   // the component's serialized value when its script arrived
        bool attached;     // whether it sat on a game object already
    };

    // Answers the class a test gave to the original; a component that is not a probe script has
    // none.
    ScriptingClassPtr GetScriptClass(const Component& c) override
    {
        const ProbeScript* script = dynamic_cast<const ProbeScript*>(&c);
        return script != nullptr ? script->scriptClass : nullptr;
    }
    void SetScript(Component& c, Object*, ScriptingClassPtr klass) override
    {
        ProbeScript* script = dynamic_cast<ProbeScript*>(&c);
        // Captures the state before anything below changes it. A value of 0 here means the copy's
        // data was not read yet, and -1 marks a component that is no probe script.
        Call call = {&c, klass, script ? script->fields.value : -1, c.GetGameObjectPtr() != nullptr};
        calls.push_back(call);
        if (script != nullptr)
            script->scriptClass = klass;
        // Comes last because the component is gone afterwards. The recorded call then holds a
        // pointer to a deleted object, so tests that use this switch look only at the number of
        // calls.
        if (destroyOnSetScript)
            DeleteObject(&c);
    }

    std::vector<Call> calls;
    bool destroyOnSetScript = false;
};

int g_ScriptClassTagA;
// The address of a static variable gives a unique, non-null handle. The tests only pass it along
// and compare it, so no real script class is needed.
ScriptingClassPtr ScriptClassA() { return reinterpret_cast<ScriptingClassPtr>(&g_ScriptClassTagA); }

// --- Helpers ----------------------------------------------------------------------------

template<class T>
T* AddProbe(GameObject& go, int classID, int value)
{
    EngineString error;
    Component* c = ProduceAndAttachComponent(go, classID, nullptr, nullptr, &error);
    // The cast gives null both when nothing was created and when the object is not the expected
    // probe, so one check covers both. The failure is recorded without stopping the test, and the
    // caller receives null.
    T* probe = dynamic_cast<T*>(c);
    if (probe == nullptr)
        ADD_FAILURE() << "could not add class " << classID << ": " << error;
    else
        probe->fields.value = value;
    return probe;
}

ProbeAsset* MakeAsset(const char* name, int value)
{
    // Goes through the class factory, as a clone does. The static cast holds only while the probes
    // are installed, because Material then builds a ProbeAsset, and no failure may be armed at
    // this point.
    ProbeAsset* asset = static_cast<ProbeAsset*>(Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetName(name);
    asset->fields.value = value;
    return asset;
}

template<class T>
T* Find(int instanceID)
{
    return dynamic_cast<T*>(Object::IDToPointer(instanceID));
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // Quaternions q and -q describe the same rotation, so the sign of the dot product is dropped.
    // For unit quaternions the dot product is the cosine of half the angle between them, so the
    // tolerance of 1e-4 accepts differences up to about 0.028 radians.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

// Every game object and component of a hierarchy, parents first.
void CollectHierarchy(GameObject& go, std::vector<Object*>& out)
{
    out.push_back(&go);
    // The Transform is one of the components, so a game object with a Transform and one probe adds
    // three entries to the list. The order is fixed, which lets tests compare an original and its
    // copy index by index.
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
        out.push_back(&go.GetComponentAtIndex(i));
    Transform* t = go.GetTransformComponent();
    // A game object without a Transform has no children to visit; the null test comes before the
    // child count is read.
    for (size_t i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        CollectHierarchy(*t->GetChild(i).GetGameObjectPtr(), out);
}

class CloneTest : public ::testing::Test
{
protected:
    // These static functions are inherited by CloneFailureTest, so that suite installs and removes
    // the probes for itself. The removal in between keeps the saved factories correct.
    static void SetUpTestSuite() { InstallProbes(); }
    static void TearDownTestSuite() { RemoveProbes(); }
    void SetUp() override
    {
        for (const FactorySwap& swap : g_Swaps)
        {
            const ClassRecord* record = Object::GetClassRecord(swap.classID);
            // Stops a test early when its classes were not swapped. Without this, the clones would
            // be built from the engine's own factories and the casts to probe types would not
            // hold.
            ASSERT_TRUE(record != nullptr && record->factory == swap.probe) << "no probe for class " << swap.classID;
        }
        AwakeLog().clear();
        g_FailCountdown = -1;
    }
    void TearDown() override
    {
        g_FailCountdown = -1;
        // Comes before any deletion. The tests keep their bridge as a local variable, which is
        // already destroyed when TearDown runs, so nothing may reach it through the slot while
        // objects go away.
        UninstallService(GetScriptComponentBridgeSlot());
        for (size_t i = 0; i < m_Roots.size(); ++i)
        {
            // The stored pointer is compared, not followed, until the ID lookup confirms that the
            // same object is still loaded. A root that was already deleted is skipped.
            if (Object::IDToPointer(m_RootIDs[i]) == m_Roots[i])
                DeleteHierarchyNow(m_Roots[i]);
        }
        for (int id : m_Assets)
        {
            if (Object* o = Object::IDToPointer(id))
                DeleteObject(o);
        }
    }
    // Takes over the deletion of a hierarchy and passes the pointer through so that it can wrap a
    // creation. It reads the instance ID at once, so tests check a clone for null before handing
    // it over. Only top-level objects belong here, as their children are deleted with them.
    GameObject* Root(GameObject* go)
    {
        m_Roots.push_back(go);
        m_RootIDs.push_back(go->GetInstanceID());
        return go;
    }
    // Only the ID is kept, so an asset that is already gone is simply not found in TearDown.
    void OwnAsset(Object* o) { m_Assets.push_back(o->GetInstanceID()); }

    std::vector<GameObject*> m_Roots;
    // Parallel to m_Roots: entry i is the instance ID of root i, taken while the object was alive.
    std::vector<int> m_RootIDs;
    std::vector<int> m_Assets;
};

// --- Single objects -------------------------------------------------------------------------

TEST_F(CloneTest, AssetCopyIsNamedCloneCarriesEqualFieldsAndRemapsOnlyItself)
{
    ProbeAsset* outside = MakeAsset("Outside", 1);
    OwnAsset(outside);
    ProbeAsset* original = MakeAsset("Brick", 42);
    OwnAsset(original);
    original->fields.weight = 2.5f;
    original->fields.note = "rough surface";
    original->fields.numbers = {3, 1, 4, 1, 5};
    original->fields.target = PPtr<Object>(original);  // a self-reference
    original->fields.other = PPtr<Object>(outside);    // outside the copied set
    original->SetHideFlags(1);
    // Taken after both assets exist, so the difference afterwards is due to the clone alone. The
    // asset outside must not be copied just because a field refers to it.
    const size_t before = Object::GetLoadedObjectCount();

    Object* result = InstantiateObject(original);
    ASSERT_NE(result, nullptr);
    OwnAsset(result);
    ProbeAsset* copy = dynamic_cast<ProbeAsset*>(result);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_NE(copy->GetInstanceID(), original->GetInstanceID());
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 1); // the asset alone
    EXPECT_STREQ(copy->GetName(), "Brick(Clone)");
    EXPECT_STREQ(original->GetName(), "Brick");
    EXPECT_EQ(copy->fields.value, 42);
    // Exact comparison is right here: 2.5 has an exact float representation and a copy involves no
    // arithmetic.
    EXPECT_EQ(copy->fields.weight, 2.5f);
    EXPECT_EQ(copy->fields.note, "rough surface");
    EXPECT_EQ(copy->fields.numbers, (std::vector<int32_t>{3, 1, 4, 1, 5}));
    // The same original ID is judged by membership in the copied set: the self-reference now names
    // the copy, while the reference to the other asset keeps its ID.
    EXPECT_EQ(copy->fields.target.GetInstanceID(), copy->GetInstanceID());
    EXPECT_EQ(copy->fields.other.GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(original->fields.target.GetInstanceID(), original->GetInstanceID());
    // Hide flags are not taken over: the original has 1 and the copy starts at 0.
    EXPECT_EQ(copy->GetHideFlags(), 0);
    // Exactly one record shows that the original was not woken again and that the copy was not
    // woken twice.
    ASSERT_EQ(AwakeLog().size(), 1u);
    EXPECT_EQ(AwakeLog()[0].instanceID, copy->GetInstanceID());
    EXPECT_EQ(AwakeLog()[0].mode, kAwakeInstantiated);
}

// The suffix is appended to whatever name the source has, without looking for an earlier one, so
// Gem becomes Gem(Clone) and then Gem(Clone)(Clone). The second part covers null input for both
// entry points: the answer is null and the number of loaded objects does not change.
TEST_F(CloneTest, CloningACloneAppendsTheSuffixAgainAndNullClonesNothing)
{
    ProbeAsset* original = MakeAsset("Gem", 7);
    OwnAsset(original);
    Object* first = InstantiateObject(original);
    ASSERT_NE(first, nullptr);
    OwnAsset(first);
    Object* second = InstantiateObject(first);
    ASSERT_NE(second, nullptr);
    OwnAsset(second);
    EXPECT_STREQ(second->GetName(), "Gem(Clone)(Clone)");

    const size_t before = Object::GetLoadedObjectCount();
    EXPECT_EQ(InstantiateObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObjectAt(nullptr, Vector3f(1, 2, 3), Quaternionf::identity()), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}

// --- Hierarchies ----------------------------------------------------------------------------

// root [Transform, MeshFilter 10, Rigidbody 11, script 12]
//   childA [Transform, MeshFilter 20]
//     grandchild [Transform, MeshFilter 30]
//   childB [Transform, MeshFilter 40]
struct TestHierarchy
{
    GameObject* root;
    GameObject* childA;
    GameObject* grandchild;
    GameObject* childB;
    ProbeComponent* rootMesh;
    ProbeComponent* rootBody;
    ProbeScript* rootScript;
    ProbeComponent* meshA;
    ProbeComponent* meshGrand;
    ProbeComponent* meshB;
};

// Builds 14 objects: five for the root and three for each of the other game objects, counting
// Transforms. Each probe has a different value, so a copy with the data of the wrong component is
// noticed. With a parent given, the caller must own that parent's root for the clean-up.
TestHierarchy BuildHierarchy(Transform* parent = nullptr)
{
    TestHierarchy h;
    h.root = MakeGameObject("Ship", parent);
    h.childA = MakeGameObject("Hull", &h.root->GetTransform());
    h.grandchild = MakeGameObject("Mast", &h.childA->GetTransform());
    h.childB = MakeGameObject("Sail", &h.root->GetTransform());
    h.rootMesh = AddProbe<ProbeComponent>(*h.root, ClassID_MeshFilter, 10);
    h.rootBody = AddProbe<ProbeComponent>(*h.root, ClassID_Rigidbody, 11);
    h.rootScript = AddProbe<ProbeScript>(*h.root, ClassID_MonoBehaviour, 12);
    h.meshA = AddProbe<ProbeComponent>(*h.childA, ClassID_MeshFilter, 20);
    h.meshGrand = AddProbe<ProbeComponent>(*h.grandchild, ClassID_MeshFilter, 30);
    h.meshB = AddProbe<ProbeComponent>(*h.childB, ClassID_MeshFilter, 40);
    h.root->SetLayer(4);
    // Pose values other than the defaults, so a copy that lost its transform data cannot pass by
    // accident.
    h.childA->GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    h.childA->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    h.grandchild->GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    return h;
}

// Compares original and copy entry by entry, relying on CollectHierarchy visiting both trees in
// the same order.
TEST_F(CloneTest, HierarchyCopiesEveryObjectOnceAndRebuildsTheLinks)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    std::vector<Object*> originals;
    CollectHierarchy(*h.root, originals);
    const size_t before = Object::GetLoadedObjectCount();

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(h.root));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + originals.size());

    std::vector<Object*> copies;
    CollectHierarchy(*copy, copies);
    ASSERT_EQ(copies.size(), originals.size());
    std::set<Object*> distinct(copies.begin(), copies.end());
    // As many distinct pointers as entries means no object is reached twice, such as one component
    // listed on two game objects.
    EXPECT_EQ(distinct.size(), copies.size());
    for (size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_NE(copies[i], originals[i]);
        EXPECT_EQ(copies[i]->GetClassID(), originals[i]->GetClassID()) << i;
        // Game objects are skipped here, since only components have a back link to check.
        if (Component* c = CastToComponent(copies[i]))
        {
            // Back links point into the copied set, never at an original.
            ASSERT_NE(c->GetGameObjectPtr(), nullptr);
            EXPECT_EQ(distinct.count(c->GetGameObjectPtr()), 1u);
        }
    }

    // Names: the root alone gets the suffix; basic state follows the original.
    EXPECT_STREQ(copy->GetName(), "Ship(Clone)");
    EXPECT_EQ(copy->GetLayer(), 4u);
    Transform& t = copy->GetTransform();
    EXPECT_EQ(t.GetParent(), nullptr);
    ASSERT_EQ(t.GetChildrenCount(), 2u);
    EXPECT_STREQ(t.GetChild(0).GetGameObject().GetName(), "Hull");
    EXPECT_STREQ(t.GetChild(1).GetGameObject().GetName(), "Sail");
    EXPECT_EQ(t.GetChild(0).GetParent(), &t);
    EXPECT_EQ(t.GetChild(1).GetParent(), &t);
    Transform& hull = t.GetChild(0);
    ASSERT_EQ(hull.GetChildrenCount(), 1u);
    EXPECT_EQ(hull.GetChild(0).GetParent(), &hull);
    EXPECT_TRUE(CompareApproximately(hull.GetLocalPosition(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(CompareApproximately(hull.GetLocalScale(), Vector3f(2, 2, 2)));
    EXPECT_TRUE(SameRotation(hull.GetChild(0).GetLocalRotation(), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f)));

    // Serialized fields followed each component.
    ProbeComponent* meshGrandCopy = dynamic_cast<ProbeComponent*>(hull.GetChild(0).GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter));
    ASSERT_NE(meshGrandCopy, nullptr);
    EXPECT_EQ(meshGrandCopy->fields.value, 30);

    // The original is untouched.
    EXPECT_EQ(h.root->GetTransform().GetChildrenCount(), 2u);
    EXPECT_EQ(&h.childA->GetTransform().GetParent()->GetGameObject(), h.root);
    EXPECT_EQ(h.rootMesh->GetGameObjectPtr(), h.root);
    EXPECT_STREQ(h.root->GetName(), "Ship");
}

// Covers references in several directions. The root's mesh points to a component created after it,
// and the Mast's mesh points both to the Sail, created later, and to the script up the tree.
// Remapping must therefore not depend on the order in which objects are copied.
TEST_F(CloneTest, ReferencesInsideTheHierarchyFollowTheCopiesAndOthersStay)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    GameObject* bystander = Root(MakeGameObject("Bystander"));
    ProbeAsset* material = MakeAsset("Paint", 5);
    OwnAsset(material);

    h.rootMesh->fields.target = PPtr<Object>(h.rootBody);                  // sibling component
    h.rootMesh->fields.other = PPtr<Object>(material);                     // asset
    h.meshA->fields.target = PPtr<Object>(h.grandchild);                   // game object below
    h.meshA->fields.other = PPtr<Object>(bystander);                       // outside game object
    h.meshGrand->fields.target = PPtr<Object>(&h.childB->GetTransform()); // transform elsewhere in the set
    h.meshGrand->fields.other = PPtr<Object>(h.rootScript);                // script up the tree
    h.rootScript->fields.target = PPtr<Object>(h.root);                    // its own root

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(h.root));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    Transform& t = copy->GetTransform();
    GameObject& hullCopy = t.GetChild(0).GetGameObject();
    GameObject& sailCopy = t.GetChild(1).GetGameObject();
    GameObject& mastCopy = hullCopy.GetTransform().GetChild(0).GetGameObject();

    ProbeComponent* rootMesh = dynamic_cast<ProbeComponent*>(copy->QueryComponentExactClassID(ClassID_MeshFilter));
    ProbeComponent* rootBody = dynamic_cast<ProbeComponent*>(copy->QueryComponentExactClassID(ClassID_Rigidbody));
    ProbeScript* rootScript = dynamic_cast<ProbeScript*>(copy->QueryComponentExactClassID(ClassID_MonoBehaviour));
    ProbeComponent* meshA = dynamic_cast<ProbeComponent*>(hullCopy.QueryComponentExactClassID(ClassID_MeshFilter));
    ProbeComponent* meshGrand = dynamic_cast<ProbeComponent*>(mastCopy.QueryComponentExactClassID(ClassID_MeshFilter));
    ASSERT_TRUE(rootMesh && rootBody && rootScript && meshA && meshGrand);

    // Compared by instance ID, since that is what a reference stores: a field still naming the
    // original would differ from the copy's ID.
    EXPECT_EQ(rootMesh->fields.target.GetInstanceID(), rootBody->GetInstanceID());
    EXPECT_EQ(rootMesh->fields.other.GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(meshA->fields.target.GetInstanceID(), mastCopy.GetInstanceID());
    EXPECT_EQ(meshA->fields.other.GetInstanceID(), bystander->GetInstanceID());
    EXPECT_EQ(meshGrand->fields.target.GetInstanceID(), sailCopy.GetTransform().GetInstanceID());
    EXPECT_EQ(meshGrand->fields.other.GetInstanceID(), rootScript->GetInstanceID());
    EXPECT_EQ(rootScript->fields.target.GetInstanceID(), copy->GetInstanceID());

    // The originals keep their own references.
    EXPECT_EQ(h.rootMesh->fields.target.GetInstanceID(), h.rootBody->GetInstanceID());
    EXPECT_EQ(h.meshA->fields.target.GetInstanceID(), h.grandchild->GetInstanceID());
}

// Cloning a component means cloning its game object and everything below it. For the Hull that
// makes six new objects: two game objects, two Transforms and two meshes. The answer is the copy
// of the component that was passed in, not the game object.
TEST_F(CloneTest, CloningAComponentCopiesItsWholeGameObjectAndAnswersTheComponentCopy)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    std::vector<Object*> originals;
    CollectHierarchy(*h.childA, originals);
    const size_t before = Object::GetLoadedObjectCount();

    // The component of a child: the subtree from that child down is copied,
    // without the child's parent.
    ProbeComponent* copy = dynamic_cast<ProbeComponent*>(InstantiateObject(h.meshA));
    ASSERT_NE(copy, nullptr);
    GameObject* copyGO = copy->GetGameObjectPtr();
    ASSERT_NE(copyGO, nullptr);
    Root(copyGO);
    EXPECT_NE(copyGO, h.childA);
    EXPECT_STREQ(copyGO->GetName(), "Hull(Clone)");
    EXPECT_EQ(copy->fields.value, 20);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + originals.size());
    EXPECT_EQ(copyGO->GetTransform().GetParent(), nullptr);
    ASSERT_EQ(copyGO->GetTransform().GetChildrenCount(), 1u);
    EXPECT_STREQ(copyGO->GetTransform().GetChild(0).GetGameObject().GetName(), "Mast");
    // The original child stays under its parent.
    EXPECT_EQ(h.childA->GetTransform().GetParent(), &h.root->GetTransform());
}

// Both switches are set away from their defaults before the clone: a disabled script on an active
// root, and an inactive child. The copied root has to enter the active list while the copied child
// stays out of it.
TEST_F(CloneTest, ActiveStateAndBehaviourEnabledFollowTheOriginal)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    h.rootScript->SetEnabled(false);
    h.childB->SetActive(false);

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(h.root));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_TRUE(copy->IsActiveInHierarchy());
    EXPECT_TRUE(copy->IsInActiveList());
    GameObject& sailCopy = copy->GetTransform().GetChild(1).GetGameObject();
    EXPECT_FALSE(sailCopy.IsActive());
    EXPECT_FALSE(sailCopy.IsInActiveList());
    ProbeScript* script = dynamic_cast<ProbeScript*>(copy->QueryComponentExactClassID(ClassID_MonoBehaviour));
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->GetEnabled());
}

TEST_F(CloneTest, FieldsLongerThanOneStreamBlockCopyWhole)
{
    // Each object is streamed from the start of the shared blocks again: a
    // long one grows them, a short one after it must not see stale data.
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    // A thousand 32-bit integers are 4000 bytes, on top of a string of 700 characters. The Sail's
    // mesh is copied after this one and has a single number, so anything left over from the long
    // object would show up in its fields.
    for (int i = 0; i < 1000; ++i)
        h.rootMesh->fields.numbers.push_back(i * 7);
    h.rootMesh->fields.note.assign(700, 'x');
    h.meshB->fields.numbers = {9};

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(h.root));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    ProbeComponent* mesh = dynamic_cast<ProbeComponent*>(copy->QueryComponentExactClassID(ClassID_MeshFilter));
    ProbeComponent* meshB = dynamic_cast<ProbeComponent*>(
        copy->GetTransform().GetChild(1).GetGameObject().QueryComponentExactClassID(ClassID_MeshFilter));
    ASSERT_TRUE(mesh && meshB);
    EXPECT_EQ(mesh->fields.numbers, h.rootMesh->fields.numbers);
    EXPECT_EQ(mesh->fields.note, h.rootMesh->fields.note);
    EXPECT_EQ(meshB->fields.numbers, (std::vector<int32_t>{9}));
    EXPECT_EQ(meshB->fields.value, 40);
}

TEST_F(CloneTest, GameObjectWithoutTransformIsCopiedWithItsComponents)
{
    // Without a Transform there is nothing to place, so the position and rotation passed below
    // have no effect, and the copy must still succeed.
    GameObject* loose = Root(CreateGameObjectWithComponents("Loose", true, 0, nullptr));
    ASSERT_EQ(loose->GetTransformComponent(), nullptr);
    ProbeComponent* mesh = AddProbe<ProbeComponent>(*loose, ClassID_MeshFilter, 8);
    ASSERT_NE(mesh, nullptr);
    mesh->fields.target = PPtr<Object>(loose);

    GameObject* copy = ObjectCast<GameObject>(InstantiateObjectAt(loose, Vector3f(1, 2, 3), Quaternionf::identity()));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    EXPECT_STREQ(copy->GetName(), "Loose(Clone)");
    EXPECT_EQ(copy->GetTransformComponent(), nullptr);
    ASSERT_EQ(copy->GetComponentCount(), 1u);
    ProbeComponent* meshCopy = dynamic_cast<ProbeComponent*>(&copy->GetComponentAtIndex(0));
    ASSERT_NE(meshCopy, nullptr);
    EXPECT_EQ(meshCopy->fields.value, 8);
    EXPECT_EQ(meshCopy->fields.target.GetInstanceID(), copy->GetInstanceID());
}

// --- Placement ------------------------------------------------------------------------------

TEST_F(CloneTest, PositionAndRotationPlaceTheRootCopyEvenWhenTheOriginalHasAParent)
{
    GameObject* holder = Root(MakeGameObject("Holder"));
    // The parent is moved and turned so that world and local pose differ. If the requested pose
    // were applied relative to this parent, the copy would end up somewhere else.
    holder->GetTransform().SetPosition(Vector3f(100, 0, 0));
    holder->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.0f));
    TestHierarchy h = BuildHierarchy(&holder->GetTransform());

    const Vector3f position(5, -6, 7);
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.2f);
    // Cloning through a component places that component's game object.
    ProbeComponent* copyMesh = dynamic_cast<ProbeComponent*>(InstantiateObjectAt(h.rootMesh, position, rotation));
    ASSERT_NE(copyMesh, nullptr);
    GameObject* copy = copyMesh->GetGameObjectPtr();
    Root(copy);
    Transform& t = copy->GetTransform();
    EXPECT_EQ(t.GetParent(), nullptr);
    EXPECT_STREQ(copy->GetName(), "Ship(Clone)");
    EXPECT_TRUE(CompareApproximately(t.GetPosition(), position, 1e-4f));
    EXPECT_TRUE(SameRotation(t.GetRotation(), rotation));
    // Children keep their local pose below the placed root.
    Transform& hull = t.GetChild(0);
    EXPECT_TRUE(CompareApproximately(hull.GetLocalPosition(), Vector3f(1, 2, 3)));
    // The root has unit scale, so the Hull's world position is the root's position plus its
    // rotated offset. Turning (1, 2, 3) by 1.2 radians about Y gives about (3.16, 2, 0.16), and
    // adding (5, -6, 7) gives about (8.16, -4, 7.16).
    EXPECT_TRUE(CompareApproximately(hull.GetPosition(), position + rotation * Vector3f(1, 2, 3), 1e-4f));
    // The original did not move.
    EXPECT_EQ(h.root->GetTransform().GetParent(), &holder->GetTransform());
    EXPECT_TRUE(CompareApproximately(h.root->GetTransform().GetPosition(), Vector3f(100, 0, 0), 1e-4f));
}

// Checks that a Transform subclass keeps both its own layout fields and its links in the copy.
TEST_F(CloneTest, RectTransformCopyKeepsItsLayoutAndTheRebuiltLinks)
{
    GameObject* root = Root(MakeGameObject("Panel"));
    EngineString error;
    ASSERT_NE(ProduceAndAttachComponent(*root, ClassID_RectTransform, nullptr, nullptr, &error), nullptr) << error;
    GameObject* child = MakeGameObject("Button", &root->GetTransform());
    ASSERT_NE(ProduceAndAttachComponent(*child, ClassID_RectTransform, nullptr, nullptr, &error), nullptr) << error;
    // Fetched only after the RectTransforms were attached, because these take the place of the
    // plain Transforms the game objects started with. The parent check below confirms that the
    // link between the two survived that exchange.
    UI::RectTransform* rootRect = ObjectCast<UI::RectTransform>(root->GetTransformComponent());
    UI::RectTransform* childRect = ObjectCast<UI::RectTransform>(child->GetTransformComponent());
    ASSERT_TRUE(rootRect && childRect);
    ASSERT_EQ(childRect->GetParent(), rootRect);
    childRect->SetAnchorMin(Vector2f(0.25f, 0.5f));
    childRect->SetSizeDelta(Vector2f(30, 40));

    GameObject* copy = ObjectCast<GameObject>(InstantiateObjectAt(root, Vector3f(3, 4, 0), Quaternionf::identity()));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    UI::RectTransform* copyRect = ObjectCast<UI::RectTransform>(copy->GetTransformComponent());
    ASSERT_NE(copyRect, nullptr);
    EXPECT_EQ(copyRect->GetParent(), nullptr);
    ASSERT_EQ(copyRect->GetChildrenCount(), 1u);
    UI::RectTransform* copyChild = ObjectCast<UI::RectTransform>(&copyRect->GetChild(0));
    ASSERT_NE(copyChild, nullptr);
    EXPECT_NE(copyChild, childRect);
    EXPECT_EQ(copyChild->GetParent(), copyRect);
    EXPECT_EQ(copyChild->GetAnchorMin().x, 0.25f);
    EXPECT_EQ(copyChild->GetAnchorMin().y, 0.5f);
    EXPECT_EQ(copyChild->GetSizeDelta().x, 30.0f);
    EXPECT_EQ(copyChild->GetSizeDelta().y, 40.0f);
    EXPECT_TRUE(CompareApproximately(copyRect->GetPosition(), Vector3f(3, 4, 0), 1e-4f));
    // The original's links are untouched.
    EXPECT_EQ(rootRect->GetChildrenCount(), 1u);
    EXPECT_EQ(&rootRect->GetChild(0), childRect);
}

// --- Awake ----------------------------------------------------------------------------------

TEST_F(CloneTest, AWakeUpThatClonesAgainLeavesTheOuterCloneWhole)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    ProbeAsset* gem = MakeAsset("Gem", 9);
    OwnAsset(gem);
    // Arms the nested clone. The first probe component to wake is the copied Rigidbody, so the
    // asset is cloned while the other copies are still asleep.
    g_CloneOnAwake = gem;
    g_CloneMadeOnAwake = nullptr;
    AwakeLog().clear();

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(h.root));
    // Disarmed here as well, in case no probe component woke, so that later tests are not
    // affected.
    g_CloneOnAwake = nullptr;
    ASSERT_NE(copy, nullptr);
    Root(copy);
    ASSERT_NE(g_CloneMadeOnAwake, nullptr);
    OwnAsset(g_CloneMadeOnAwake);
    EXPECT_STREQ(g_CloneMadeOnAwake->GetName(), "Gem(Clone)");
    EXPECT_STREQ(copy->GetName(), "Ship(Clone)");

    // Every copy of the hierarchy woke once, the nested asset copy once.
    std::vector<Object*> copies;
    CollectHierarchy(*copy, copies);
    // A multiset keeps repeated IDs, so an object that woke twice gives a count of 2 and fails the
    // check.
    std::multiset<int> woken;
    for (const AwakeRecord& r : AwakeLog())
        woken.insert(r.instanceID);
    EXPECT_EQ(woken.count(g_CloneMadeOnAwake->GetInstanceID()), 1u);
    for (Object* o : copies)
    {
        // Game objects and Transforms are not probes and write no records, so they are left out.
        if (dynamic_cast<ProbeComponent*>(o) != nullptr || dynamic_cast<ProbeScript*>(o) != nullptr)
        {
            EXPECT_EQ(woken.count(o->GetInstanceID()), 1u) << o->GetName();
        }
    }
    EXPECT_EQ(AwakeLog().size(), 7u) << "six probes of the hierarchy and the nested asset";
}

// The first clone lets the working lists grow and its result is deleted; only the second clone is
// measured. Any allocation under a label other than those for objects and containers means that a
// working list was built anew.
TEST_F(CloneTest, AfterTheFirstCloneOnlyTheCopiesAllocate)
{
    GameObject* root = Root(MakeGameObject("Shot"));
    GameObject* child = MakeGameObject("Trail", &root->GetTransform());
    AddProbe<ProbeComponent>(*root, ClassID_MeshFilter, 1);
    AddProbe<ProbeComponent>(*child, ClassID_Rigidbody, 2);
    GameObject* first = ObjectCast<GameObject>(InstantiateObject(root));
    ASSERT_NE(first, nullptr);
    DeleteHierarchyNow(first);

    SetAllocationCounting(true);
    GameObject* copy = ObjectCast<GameObject>(InstantiateObjectAt(root, Vector3f(1, 0, 0), Quaternionf::identity()));
    // Switched off before the assertions, so that allocations made by the test framework are not
    // counted.
    SetAllocationCounting(false);
    ASSERT_NE(copy, nullptr);
    Root(copy);
    // The copies' own storage (objects, component and child lists, names)
    // is theirs, and the instance ID table may grow for them; the clone's
    // working lists are kept from the first call.
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        if (label != kMemBaseObject && label != kMemSTL)
        {
            EXPECT_EQ(0u, GetAllocationCount(label)) << GetMemoryLabelName(label);
        }
    }
    // Guards against an empty success: if counting had not been active, all the zero checks above
    // would pass too.
    EXPECT_GT(GetAllocationCount(kMemBaseObject), 0u);
}

// Runs the two halves of a clone separately: CloneObjectImpl creates and fills the copies, and
// AwakeClonedObjects wakes them using the same remap list. The state between the two calls can
// only be observed this way.
TEST_F(CloneTest, CopiesStayAsleepUntilAwakenedThenWakeInBucketOrder)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    AwakeLog().clear();

    TempRemapTable remap;
    GameObject* copy = ObjectCast<GameObject>(CloneObjectImpl(h.root, remap));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    // Registered, holding their data, but not awake.
    EXPECT_TRUE(AwakeLog().empty());
    EXPECT_FALSE(copy->IsInActiveList());
    EXPECT_EQ(Object::IDToPointer(copy->GetInstanceID()), copy);
    // The remap list is sorted by original instance ID.
    for (size_t i = 1; i < remap.size(); ++i)
        EXPECT_LT(remap[i - 1].original, remap[i].original);

    AwakeClonedObjects(remap);
    EXPECT_TRUE(copy->IsInActiveList());
    // Bodies (bucket 2), then game objects and components (5), scripts last (8);
    // within a bucket by the originals' instance IDs.
    ASSERT_EQ(AwakeLog().size(), 6u);
    for (const AwakeRecord& r : AwakeLog())
        EXPECT_EQ(r.mode, kAwakeInstantiated);
    EXPECT_EQ(AwakeLog()[0].classID, ClassID_Rigidbody);
    EXPECT_EQ(AwakeLog()[5].classID, ClassID_MonoBehaviour);
    int previousOriginal = 0;
    // Entries 1 to 4 are the four MeshFilters, between the Rigidbody at 0 and the script at 5.
    // Each logged ID belongs to a copy, so it is looked up in the remap list to find its original,
    // whose ID decides the order. The first of the four has no predecessor to compare with.
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ(AwakeLog()[i].classID, ClassID_MeshFilter);
        int original = 0;
        for (const ClonePair& p : remap)
        {
            if (p.copy == AwakeLog()[i].instanceID)
                original = p.original;
        }
        // Zero is the marker for not found, so a logged object that is missing from the remap list
        // fails here.
        ASSERT_NE(original, 0);
        if (i > 1)
        {
            EXPECT_GT(original, previousOriginal);
        }
        previousOriginal = original;
    }
}

// --- Scripts --------------------------------------------------------------------------------

TEST_F(CloneTest, ScriptCopyTakesTheOriginalsScriptBeforeItsDataIsRead)
{
    RecordingBridge bridge;
    GetScriptComponentBridgeSlot().Install(&bridge);
    GameObject* root = Root(MakeGameObject("Actor"));
    ProbeScript* script = AddProbe<ProbeScript>(*root, ClassID_MonoBehaviour, 77);
    ASSERT_NE(script, nullptr);
    script->scriptClass = ScriptClassA();
    // Drops whatever was recorded while the original was set up, so the single call expected below
    // comes from the clone.
    bridge.calls.clear();

    GameObject* copy = ObjectCast<GameObject>(InstantiateObject(root));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    ProbeScript* scriptCopy = dynamic_cast<ProbeScript*>(copy->QueryComponentExactClassID(ClassID_MonoBehaviour));
    ASSERT_NE(scriptCopy, nullptr);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].component, scriptCopy);
    EXPECT_EQ(bridge.calls[0].klass, ScriptClassA());
    EXPECT_EQ(bridge.calls[0].valueAtCall, 0); // no data read yet
    EXPECT_EQ(scriptCopy->fields.value, 77);   // read afterwards
    EXPECT_EQ(scriptCopy->scriptClass, ScriptClassA());
}

// --- Failed creation ------------------------------------------------------------------------

struct FailureCase
{
    const char* what;
    int failAt; // index of the probe creation that fails during the clone
};

// Google Test finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FailureCase. Failure messages then show the description instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class CloneFailureTest : public CloneTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Probe creations of a hierarchy clone, in order: root MeshFilter (0),
// Rigidbody (1), script (2), Hull MeshFilter (3), Mast MeshFilter (4), Sail MeshFilter (5).
TEST_P(CloneFailureTest, AFailedCopyLeavesNothingBehindAndTheOriginalIntact)
{
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    const size_t before = Object::GetLoadedObjectCount();
    // Both active lists are copied before the clone, so the comparison afterwards shows whether
    // the failed copy left an entry behind or disturbed the order.
    const std::vector<GameObject*> activeTagged = ActiveList(Orvix::kActiveTaggedGameObjects);
    const std::vector<GameObject*> activeUntagged = ActiveList(Orvix::kActiveUntaggedGameObjects);
    AwakeLog().clear();

    CapturedConsole console;
    // Armed only after BuildHierarchy, whose own probe creations would otherwise use up the
    // countdown. With 5, the creations of the first five probes lower it to 0 and the Sail's mesh
    // fails, when nearly the whole copy exists.
    g_FailCountdown = GetParam().failAt;
    Object* copy = InstantiateObjectAt(h.root, Vector3f(1, 1, 1), Quaternionf::identity());
    EXPECT_EQ(g_FailCountdown, -1) << "the failing creation was not reached";
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(console.Contains("Could not create a copy of")) << console.Text();
    // The objects created before the failure have to be gone again, wherever it happened, and no
    // copy may have been woken.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
    EXPECT_EQ(ActiveList(Orvix::kActiveTaggedGameObjects), activeTagged);
    EXPECT_EQ(ActiveList(Orvix::kActiveUntaggedGameObjects), activeUntagged);
    EXPECT_TRUE(AwakeLog().empty());

    // The original hierarchy is whole and still clones.
    std::vector<Object*> originals;
    CollectHierarchy(*h.root, originals);
    EXPECT_EQ(originals.size(), 14u);
    EXPECT_STREQ(h.root->GetName(), "Ship");
    EXPECT_EQ(h.meshB->GetGameObjectPtr(), h.childB);
    // Works without resetting anything, because the countdown disarmed itself when it fired. It
    // also shows that the abandoned attempt left no state that disturbs the next clone.
    GameObject* retry = ObjectCast<GameObject>(InstantiateObject(h.root));
    ASSERT_NE(retry, nullptr);
    Root(retry);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + originals.size());
}

// The cases cover a failure at the start, in the middle, deep in the tree and at the last probe.
// Test names may hold only letters, digits and underscores, so the name is built from the index,
// such as At4, and not from the description with its spaces.
INSTANTIATE_TEST_SUITE_P(FailurePoints, CloneFailureTest,
                         ::testing::Values(FailureCase{"first component of the root", 0},
                                           FailureCase{"script of the root", 2},
                                           FailureCase{"grandchild", 4},
                                           FailureCase{"last child", 5}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return "At" + std::to_string(info.param.failAt); });

// The same promise for a lone asset: the only creation of the clone fails, so the answer is null,
// the message names the original, and the original keeps its name without a suffix.
TEST_F(CloneTest, AFailedSingleObjectCopyAnswersNull)
{
    ProbeAsset* original = MakeAsset("Glass", 3);
    OwnAsset(original);
    const size_t before = Object::GetLoadedObjectCount();
    CapturedConsole console;
    g_FailCountdown = 0;
    EXPECT_EQ(InstantiateObject(original), nullptr);
    EXPECT_TRUE(console.Contains("Could not create a copy of 'Glass'")) << console.Text();
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
    EXPECT_STREQ(original->GetName(), "Glass");
    EXPECT_TRUE(AwakeLog().empty());
}

TEST_F(CloneTest, AScriptThatDestroysItsCopyAbandonsTheClone)
{
    RecordingBridge bridge;
    GetScriptComponentBridgeSlot().Install(&bridge);
    TestHierarchy h = BuildHierarchy();
    Root(h.root);
    // Gives the original a class to hand on, so that the clone calls SetScript for the copy and
    // reaches the deletion there.
    h.rootScript->scriptClass = ScriptClassA();
    const size_t before = Object::GetLoadedObjectCount();
    AwakeLog().clear();

    CapturedConsole console;
    bridge.calls.clear();
    // Switched on just for this one call. The copy of the script disappears in the middle of the
    // clone, so the clone has to notice that and give up instead of reading data into a deleted
    // object.
    bridge.destroyOnSetScript = true;
    EXPECT_EQ(InstantiateObject(h.rootScript), nullptr);
    bridge.destroyOnSetScript = false;
    EXPECT_EQ(bridge.calls.size(), 1u);
    // The object count is back at its earlier value although the bridge deleted only the script
    // copy, so the clone itself removed the rest.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
    EXPECT_TRUE(AwakeLog().empty());
    EXPECT_EQ(h.rootScript->GetGameObjectPtr(), h.root);
}
}
} // namespace clone_object_tests
