/*
 * Runs CreatePrimitive against recording colliders, a recording physics module and recording
 * renderer services, and checks the order of what happened through one shared log. The suite
 * set-up overrides the registration of the collider classes before the scene classes are
 * registered, since the factory can only build recorders if the overrides are in place by then.
 * Each test then installs the two services, builds through Make and reads the log, and TearDown
 * deletes the game objects before it uninstalls the services.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/Primitives.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace primitives_tests
{
using namespace SceneTest;

namespace
{
// What the collider, physics and mesh services saw, in order.
std::vector<std::string>& Log()
{
    // One log serves the whole process, so SetUp clears it, and tests that build repeatedly clear
    // it again between builds.
    static std::vector<std::string> log;
    return log;
}

// The collider classes, made real enough to show when they are reset.
class RecordingCollider : public Component
{
public:
    RecordingCollider(MemLabelIdentifier label, int classID) : Component(label), m_ClassID(classID) {}
    int GetClassIDVirtual() const override { return m_ClassID; }
    void Reset() override { Log().push_back(std::string("reset:") + GetClassName()); }
    // The mode is written as a number, so a wake-up with mode 0 on a box collider gives
    // "awake:BoxCollider:0".
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { Log().push_back(std::string("awake:") + GetClassName() + ":" + std::to_string(mode)); }

private:
    // Held per object because this one C++ class stands in for four class IDs.
    int m_ClassID;
};

// An ID without a case of its own comes out as "MeshCollider", so another recorded collider class
// needs its own case here.
const char* ColliderName(int classID)
{
    switch (classID)
    {
    case ClassID_SphereCollider: return "SphereCollider";
    case ClassID_CapsuleCollider: return "CapsuleCollider";
    case ClassID_BoxCollider: return "BoxCollider";
    default: return "MeshCollider";
    }
}

// The factory signature carries no class ID, so the ID is a template argument: each instantiation
// is a separate function that can be registered for its own class. A failed allocation gives null
// instead of constructing in place.
template<int ClassID>
Object* NewRecordingCollider(MemLabelIdentifier label, ObjectCreationMode)
{
    void* memory = AllocateObjectMemory(sizeof(RecordingCollider), label);
    return memory != nullptr ? new (memory) RecordingCollider(label, ClassID) : nullptr;
}

template<int ClassID>
void RegisterRecordingCollider()
{
    // The base record has to exist before a class can be registered under it. Several of these
    // functions run in one process, so the check keeps the base from being registered again.
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID, ClassID_Collider, ColliderName(ClassID), sizeof(RecordingCollider), &NewRecordingCollider<ClassID>, false, true);
}

class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleColliderHeight(Object& collider, float height) override
    {
        // std::to_string prints a float with six decimals, so a height of 2 is logged as
        // "2.000000", the text the case table expects.
        Log().push_back(std::string("height:") + collider.GetClassName() + ":" + std::to_string(height));
    }
};

// Hands out one object per built-in resource name and records assignments.
class RecordingServices : public RendererServices
{
public:
    // Destroys the meshes and the material handed out. The fixture holds this object by value, so
    // this runs after TearDown, when the game objects that used them are already deleted.
    ~RecordingServices() override
    {
        for (auto& entry : resources)
            DestroySingleObject(entry.second);
        if (material != nullptr)
            DestroySingleObject(material);
    }
    Object* GetBuiltinMesh(const char* name) override
    {
        if (missing == name)
            return nullptr;
        // The index operator inserts a null entry on the first request, and the reference lets the
        // creation below fill that same entry. A second request for the same name returns the same
        // object.
        Object*& resource = resources[name];
        if (resource == nullptr)
        {
            resource = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
            names[resource] = name;
        }
        return resource;
    }
    void SetMeshFilterMesh(Component& filter, Object* mesh) override
    {
        // A null mesh is logged as "none". A mesh that GetBuiltinMesh did not make has no entry in
        // names, so its logged name would be blank.
        Log().push_back(std::string("mesh:") + filter.GetClassName() + ":" + (mesh != nullptr ? names[mesh] : "none"));
    }
    Object* GetDefaultMaterial() override
    {
        if (material == nullptr)
            material = Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault);
        return material;
    }
    void SetRendererMaterial(Component& renderer, int index, Object* m) override
    {
        // Only the exact object made by GetDefaultMaterial counts as "default"; null and any other
        // material are both logged as "other".
        Log().push_back(std::string("material:") + renderer.GetClassName() + ":" + std::to_string(index) + ":" +
                        (m != nullptr && m == material ? "default" : "other"));
    }

    std::map<std::string, Object*> resources;
    // The reverse of resources: lets a mesh pointer be logged under the name it was requested by.
    std::map<Object*, std::string> names;
    Object* material = nullptr;
    std::string missing;
};

class PrimitivesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // googletest runs this set-up again when tests are repeated in one process. Without the
        // flag, the second pass would find the recording BoxCollider registered and take it for
        // the real one.
        static bool overridden = false;
        if (!overridden)
        {
            overridden = true;
            // An override only takes before the class is first registered.
            s_RealColliders = Object::GetClassRecord(ClassID_BoxCollider) != nullptr;
            OverrideRegisterClassFunction(ClassID_SphereCollider, &RegisterRecordingCollider<ClassID_SphereCollider>);
            OverrideRegisterClassFunction(ClassID_CapsuleCollider, &RegisterRecordingCollider<ClassID_CapsuleCollider>);
            OverrideRegisterClassFunction(ClassID_BoxCollider, &RegisterRecordingCollider<ClassID_BoxCollider>);
            OverrideRegisterClassFunction(ClassID_MeshCollider, &RegisterRecordingCollider<ClassID_MeshCollider>);
        }
        // Has to follow the overrides, because this is where the classes get registered.
        EnsureSceneReady();
    }
    void SetUp() override
    {
        if (s_RealColliders)
            GTEST_SKIP() << "the real collider classes were registered before this suite's recording ones: run it in a process of its own";
        Log().clear();
        GetPhysicsModuleSlot().Install(&m_Physics);
        GetRendererServicesSlot().Install(&m_Services);
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp skipped the test, and in that case neither
        // service was installed.
        if (s_RealColliders)
            return;
        // The game objects go first, while the services are still alive and, in most tests, still
        // installed.
        for (GameObject* go : m_Made)
            DeleteHierarchyNow(go);
        UninstallService(GetRendererServicesSlot());
        UninstallService(GetPhysicsModuleSlot());
    }
    GameObject* Make(int type)
    {
        GameObject* go = CreatePrimitive(type);
        // Null is not remembered, because DeleteHierarchyNow dereferences its argument straight
        // away.
        if (go != nullptr)
            m_Made.push_back(go);
        return go;
    }
    // What happened from the mesh assignment on.
    static std::vector<std::string> FromMesh()
    {
        std::vector<std::string> tail;
        bool on = false;
        for (const std::string& e : Log())
        {
            // Once a mesh entry is seen the flag stays on. A log of "reset:BoxCollider",
            // "mesh:MeshFilter:Cube.fbx", "reset:BoxCollider" yields the last two entries.
            on = on || e.compare(0, 5, "mesh:") == 0;
            if (on)
                tail.push_back(e);
        }
        return tail;
    }

    static bool s_RealColliders;
    RecordingPhysics m_Physics;
    RecordingServices m_Services;
    std::vector<GameObject*> m_Made;
};
bool PrimitivesTest::s_RealColliders = false;

struct PrimitiveCase
{
    int type;
    const char* name;
    int colliderClassID;
    const char* mesh;
    std::vector<std::string> afterMesh; // collider set-up, then the material
};

TEST_F(PrimitivesTest, EachTypeBuildsItsGameObjectInOrder)
{
    const std::string material = "material:MeshRenderer:0:default";
    // After the mesh, a sphere only gets its material, capsule and cylinder have a height of 2 set
    // through physics, and box and mesh colliders are reset and woken so that they can take the
    // mesh into account.
    const PrimitiveCase cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID_SphereCollider, "New-Sphere.fbx", {material}},
        {kPrimitiveCapsule, "Capsule", ClassID_CapsuleCollider, "New-Capsule.fbx", {"height:CapsuleCollider:2.000000", material}},
        {kPrimitiveCylinder, "Cylinder", ClassID_CapsuleCollider, "New-Cylinder.fbx", {"height:CapsuleCollider:2.000000", material}},
        {kPrimitiveCube, "Cube", ClassID_BoxCollider, "Cube.fbx", {"reset:BoxCollider", "awake:BoxCollider:0", material}},
        {kPrimitivePlane, "Plane", ClassID_MeshCollider, "New-Plane.fbx", {"reset:MeshCollider", "awake:MeshCollider:0", material}},
        {kPrimitiveQuad, "Quad", ClassID_MeshCollider, "Quad.fbx", {"reset:MeshCollider", "awake:MeshCollider:0", material}},
    };
    for (const PrimitiveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // FromMesh starts at the first mesh entry in the log, so entries left from the previous
        // case would end up in this one's tail.
        Log().clear();
        GameObject* go = Make(c.type);
        ASSERT_NE(go, nullptr);
        EXPECT_STREQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        ASSERT_EQ(go->GetComponentCount(), 4u);
        // Position matters: the collider comes third, between the mesh filter and the renderer.
        const int expected[] = {ClassID_Transform, ClassID_MeshFilter, c.colliderClassID, ClassID_MeshRenderer};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(go->GetComponentAtIndex(i).GetClassID(), expected[i]) << "component " << i;

        std::vector<std::string> tail = {std::string("mesh:MeshFilter:") + c.mesh};
        tail.insert(tail.end(), c.afterMesh.begin(), c.afterMesh.end());
        EXPECT_EQ(FromMesh(), tail);
        // The collider was made before the mesh was known.
        EXPECT_NE(Log().front().find(ColliderName(c.colliderClassID)), std::string::npos);
    }
}

TEST_F(PrimitivesTest, TypesOutsideTheEnumerationCreateNothing)
{
    for (int type : {-1, 6, 100})
    {
        SCOPED_TRACE(type);
        // A null result alone would not reveal a game object that was created and then dropped;
        // the length of the active list would.
        const size_t before = ActiveList(Orvix::kActiveUntaggedGameObjects).size();
        Log().clear();
        EXPECT_EQ(Make(type), nullptr);
        EXPECT_EQ(ActiveList(Orvix::kActiveUntaggedGameObjects).size(), before);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(PrimitivesTest, AMissingBuiltinMeshLeavesTheFilterEmpty)
{
    // Has to be set before Make, since the mesh is looked up while the primitive is being built.
    m_Services.missing = "Cube.fbx";
    GameObject* go = Make(kPrimitiveCube);
    ASSERT_NE(go, nullptr);
    // A failed lookup does not cut the build short: the filter is given null, and the collider and
    // material steps still follow in their usual order.
    EXPECT_EQ(FromMesh(), (std::vector<std::string>{"mesh:MeshFilter:none", "reset:BoxCollider", "awake:BoxCollider:0",
                                                    "material:MeshRenderer:0:default"}));
}

TEST_F(PrimitivesTest, WithoutPhysicsOrResourcesTheComponentsStillExist)
{
    UninstallService(GetPhysicsModuleSlot());
    UninstallService(GetRendererServicesSlot());
    GameObject* go = Make(kPrimitiveCylinder);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Cylinder");
    ASSERT_EQ(go->GetComponentCount(), 4u);
    EXPECT_EQ(go->GetComponentAtIndex(2).GetClassID(), ClassID_CapsuleCollider);
    // The recorder still exists but is out of its slot, so a height entry here would mean physics
    // was called although it was uninstalled.
    for (const std::string& e : Log())
        EXPECT_EQ(e.find("height:"), std::string::npos) << e;
}
}
} // namespace primitives_tests
