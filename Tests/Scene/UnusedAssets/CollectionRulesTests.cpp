/*
 * Pins which objects a sweep for unused assets keeps and which it unloads. Tests build small
 * reference graphs from fixture helpers, save instance IDs, run Collect, and then look the IDs up,
 * because pointers to unloaded objects can no longer be used. Marking starts at roots such as
 * scene objects, flagged assets and managers in the context table, and follows references from
 * there, except through classes that are kept but not scanned. PrefabTest adds a persistent
 * hierarchy of six objects that must survive or go as one.
 */
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Tests/Scene/UnusedAssets/UnusedAssetsTestSupport.h"

namespace collection_rules_tests
{
using namespace UnusedAssetsTest;

namespace
{
class CollectionRulesTest : public UnusedAssetsFixture
{
protected:
    // Returns the sweep's count, which tests compare with the number of objects they expect to be
    // unloaded. The console capture is a local, so it lasts until the sweep has returned.
    int Collect()
    {
        CapturedConsole quiet;
        return CollectUnusedAssets(1);
    }
};

TEST_F(CollectionRulesTest, ATextureUsedOnlyByARenderersMaterialLivesUntilTheRendererGoes)
{
    GameObject* go = MakeGameObject("renderer");
    TestComponent* renderer = AddComponent(*go, ClassID_MeshRenderer);
    TestAsset* material = MakeAsset(ClassID_Material);
    Object* texture = MakeByClass(ClassID_Texture2D);
    ASSERT_EQ(ClassID_Texture2D, texture->GetClassID());
    material->references.Add(texture);
    renderer->references.Add(material);
    // A material without a user, as a control: the first sweep must unload this one and nothing
    // else. Only its ID is kept, since the object will be gone.
    const int unusedMaterial = MakeAsset(ClassID_Material)->GetInstanceID();
    const int materialID = material->GetInstanceID();
    const int textureID = texture->GetInstanceID();

    EXPECT_EQ(1, Collect());
    EXPECT_FALSE(IsAlive(unusedMaterial));
    EXPECT_TRUE(IsAlive(materialID));
    EXPECT_TRUE(IsAlive(textureID));
    EXPECT_TRUE(IsAlive(go->GetInstanceID()));
    EXPECT_TRUE(IsAlive(renderer->GetInstanceID()));

    // Deleting the game object takes the renderer away, which was the only link to the material.
    // The next sweep then finds two objects, the material and the texture behind it.
    SceneTest::DeleteHierarchyNow(go);
    EXPECT_EQ(2, Collect());
    EXPECT_FALSE(IsAlive(materialID));
    EXPECT_FALSE(IsAlive(textureID));
}

TEST_F(CollectionRulesTest, ChainsAndCyclesOfAssetsAreFollowedToTheEnd)
{
    // The holder sits on a scene game object, so a is reached from a root, then b through a and c
    // through b.
    GameObject* go = MakeGameObject("holder");
    TestComponent* holder = AddComponent(*go);
    TestAsset* a = MakeAsset();
    TestAsset* b = MakeAsset();
    TestAsset* c = MakeAsset();
    holder->references.Add(a);
    a->references.Add(b);
    b->references.Add(c);
    // Following this link leads back to an object already reached, so marking has to notice that
    // or it would not end.
    c->references.Add(a); // a cycle back
    c->references.Add(nullptr);
    // A null entry and an ID without an object must both be skipped without stopping the walk or
    // adding to the count.
    c->references.ids.push_back(987654); // nothing registered under it
    TestAsset* island1 = MakeAsset();
    TestAsset* island2 = MakeAsset();
    island1->references.Add(island2);
    // The two refer to each other, but being referenced is not enough: the chain has to start at a
    // root. Both are unloaded, which makes the count 2.
    island2->references.Add(island1); // a cycle nothing reaches

    const int islandIDs[] = {island1->GetInstanceID(), island2->GetInstanceID()};
    EXPECT_EQ(2, Collect());
    for (Object* kept : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c)})
        EXPECT_TRUE(IsAlive(kept->GetInstanceID())) << kept->GetInstanceID();
    for (int id : islandIDs)
        EXPECT_FALSE(IsAlive(id));
}

// Which objects are roots, which are candidates and which are left alone;
// a root's references are followed.
struct RootCase
{
    const char* label;
    bool persistent;
    // Sets the hide flag that makes even an otherwise unused object a root.
    bool neverUnload;
    int kind; // see MakeSubject
    bool subjectSurvives;
    // Tells whether the subject was scanned, not just kept. The bundle rows differ from the other
    // survivors here: the bundle stays and its reference goes.
    bool referenceSurvives;
};

// Selects how the subject is built. Detached kinds have no game object; a detached script is then
// treated like an asset, while another detached component is still a root.
enum SubjectKind
{
    kAsset,
    kAssetBundle,
    kDetachedComponent,
    kDetachedScript,
    kAttachedScript
};

TEST_F(CollectionRulesTest, ObjectsAreRootsCandidatesOrLeftAloneByKind)
{
    // Rows that differ only in persistence expect the same result, so coming from a file neither
    // keeps an asset nor condemns it.
    const RootCase cases[] = {
        {"asset", false, false, kAsset, false, false},
        {"asset never unloaded", false, true, kAsset, true, true},
        {"file asset", true, false, kAsset, false, false},
        {"file asset never unloaded", true, true, kAsset, true, true},
        // Bundles are never unloaded here, and never scanned either.
        {"asset bundle", false, false, kAssetBundle, true, false},
        {"file asset bundle", true, false, kAssetBundle, true, false},
        {"component without game object", false, false, kDetachedComponent, true, true},
        {"script without game object", false, false, kDetachedScript, false, false},
        {"script without game object never unloaded", false, true, kDetachedScript, true, true},
        {"script on a game object", false, false, kAttachedScript, true, true},
    };
    for (const RootCase& c : cases)
    {
        // Nothing but the subject refers to this asset, so its fate shows whether the subject's
        // references were followed.
        TestAsset* referenced = MakeAsset();
        Object* subject = nullptr;
        switch (c.kind)
        {
        case kAsset:
        case kAssetBundle:
        {
            TestAsset* asset = MakeAsset(c.kind == kAsset ? ClassID_TextAsset : ClassID_AssetBundle);
            asset->references.Add(referenced);
            subject = asset;
            break;
        }
        case kDetachedComponent:
        {
            TestComponent* component = NewObject<TestComponent>();
            // The checks find the subject by instance ID, so the component needs one before the
            // sweep.
            Object::AssignNewInstanceID(component);
            component->references.Add(referenced);
            subject = Track(component);
            break;
        }
        case kDetachedScript:
        case kAttachedScript:
        {
            TestScript* script = AddScript(c.kind == kAttachedScript ? MakeGameObject("scripted") : nullptr);
            script->references.Add(referenced);
            subject = script;
            break;
        }
        }
        subject->SetPersistent(c.persistent);
        if (c.neverUnload)
            subject->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
        // Both IDs are read before the sweep, because either object may be gone afterwards.
        const int subjectID = subject->GetInstanceID();
        const int referencedID = referenced->GetInstanceID();

        Collect();
        EXPECT_EQ(c.subjectSurvives, IsAlive(subjectID)) << c.label;
        EXPECT_EQ(c.referenceSurvives, IsAlive(referencedID)) << c.label;
        // Looked up again by ID, since subject may point at an unloaded object. A survivor loses
        // its persistence and its flag before DeleteCreated clears the row away.
        if (Object* survivor = Object::IDToPointer(subjectID))
        {
            survivor->SetPersistent(false);
            survivor->Object::SetHideFlags(0);
        }
        DeleteCreated();
    }
}

TEST_F(CollectionRulesTest, SceneGameObjectsAndTransformsAreNeverUnloaded)
{
    GameObject* bare = MakeGameObject("bare");
    GameObject* child = MakeGameObject("child", bare->GetTransformComponent());
    // No component or asset refers to these objects, so a count of 0 shows that scene objects need
    // no user to stay.
    EXPECT_EQ(0, Collect());
    EXPECT_TRUE(IsAlive(bare->GetInstanceID()));
    EXPECT_TRUE(IsAlive(child->GetTransformComponent()->GetInstanceID()));
}

// Objects of these classes are kept when reached but hold nothing alive.
TEST_F(CollectionRulesTest, LeafClassesAreMarkedButNeverScanned)
{
    const int leaves[] = {ClassID_Texture, ClassID_Texture2D, ClassID_Mesh, ClassID_TagManager, ClassID_RenderTexture,
                          ClassID_Cubemap, ClassID_MonoScript, ClassID_Texture3D, ClassID_ResourceManager,
                          ClassID_NetworkManager, ClassID_PreloadData, ClassID_WebCamTexture, ClassID_SparseTexture};
    // The counterpart to the leaves: these classes must pass the mark on, so a sweep that scanned
    // nothing would fail here.
    const int scanned[] = {ClassID_Material, ClassID_TextAsset, ClassID_Shader, ClassID_AnimationClip};
    struct Check
    {
        int classID;
        bool leaf;
    };
    std::vector<Check> checks;
    for (int id : leaves)
        checks.push_back({id, true});
    for (int id : scanned)
        checks.push_back({id, false});

    for (const Check& check : checks)
    {
        // As a root, and as an object reached from a root.
        TestAsset* root = MakeAsset(check.classID);
        // The flag makes this asset a root by itself, while the second one below is kept only
        // through a component.
        root->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
        TestAsset* fromRoot = MakeAsset();
        root->references.Add(fromRoot);
        GameObject* go = MakeGameObject("user");
        TestComponent* user = AddComponent(*go);
        TestAsset* reached = MakeAsset(check.classID);
        user->references.Add(reached);
        TestAsset* fromReached = MakeAsset();
        reached->references.Add(fromReached);
        // Saved now: behind a leaf these are collected, pointer and all.
        const int fromRootID = fromRoot->GetInstanceID();
        const int fromReachedID = fromReached->GetInstanceID();

        Collect();
        const std::string label = Object::GetClassNameByID(check.classID);
        EXPECT_TRUE(IsAlive(root->GetInstanceID())) << label;
        EXPECT_TRUE(IsAlive(reached->GetInstanceID())) << label;
        // For a leaf such as Texture2D, both holders stay and both assets behind them go. For a
        // scanned class such as Material, all four stay.
        EXPECT_EQ(!check.leaf, IsAlive(fromRootID)) << label;
        EXPECT_EQ(!check.leaf, IsAlive(fromReachedID)) << label;
        // The flag is taken off before the cleanup, and the next class starts with new objects.
        root->Object::SetHideFlags(0);
        DeleteCreated();
    }
}

TEST_F(CollectionRulesTest, ManagersInTheTableAreRootsAndOthersAreNot)
{
    // The test borrows this slot of the table and remembers its entry so that it can be put back.
    GameManager* previous = GetManagerFromContext(kScriptMapperIndex);
    TestManager* manager = NewObject<TestManager>();
    Object::AssignNewInstanceID(manager);
    Track(manager);
    TestAsset* used = MakeAsset();
    manager->references.Add(used);
    // Same type as the first manager but not entered in the table, so the table entry is the only
    // thing that can make the difference.
    TestManager* stray = NewObject<TestManager>();
    Object::AssignNewInstanceID(stray);
    Track(stray);
    TestAsset* usedByStray = MakeAsset();
    stray->references.Add(usedByStray);
    SetManagerInContext(kScriptMapperIndex, manager);
    const int strayID = stray->GetInstanceID();
    const int usedByStrayID = usedByStray->GetInstanceID();

    Collect();
    // Restored straight after the sweep, before any check and before the fixture cleans up, so the
    // table does not keep pointing at a test object.
    SetManagerInContext(kScriptMapperIndex, previous);
    EXPECT_TRUE(IsAlive(manager->GetInstanceID()));
    EXPECT_TRUE(IsAlive(used->GetInstanceID()));
    EXPECT_FALSE(IsAlive(strayID));
    EXPECT_FALSE(IsAlive(usedByStrayID));
}

// Game objects, transforms and components point at each other directly: a
// kept part of a file's hierarchy keeps all of it.
class PrefabTest : public CollectionRulesTest
{
protected:
    // Builds two game objects with a transform and one component each, six parts in all. IDs are
    // saved now because a test may unload the parts before TearDown.
    void SetUp() override
    {
        CollectionRulesTest::SetUp();
        root = MakeGameObject("prefab");
        rootComponent = AddComponent(*root);
        child = MakeGameObject("prefab child", root->GetTransformComponent());
        childComponent = AddComponent(*child, ClassID_MeshFilter);
        MakePersistent(*root);
        for (Object* part : Parts())
            partIDs.push_back(part->GetInstanceID());
    }
    void TearDown() override
    {
        // Parts a sweep has unloaded are no longer found and are skipped. Those still alive lose
        // their persistence before the base class cleans up.
        for (int id : partIDs)
        {
            if (Object* part = Object::IDToPointer(id))
                part->SetPersistent(false);
        }
        CollectionRulesTest::TearDown();
    }

    // Reads the transforms through root and child, so it may be called only while both are alive.
    // The saved partIDs serve for the time after a sweep.
    std::vector<Object*> Parts()
    {
        return {root, root->GetTransformComponent(), rootComponent, child, child->GetTransformComponent(), childComponent};
    }

    void ExpectWholePrefab(bool alive, const char* label)
    {
        for (int id : partIDs)
            EXPECT_EQ(alive, IsAlive(id)) << label << ": part " << id;
        // After an unload the member pointers are dangling, so the link checks below must not run.
        if (!alive)
            return;
        // The survivors still point at each other.
        EXPECT_EQ(rootComponent, &root->GetComponentAtIndex(1)) << label;
        EXPECT_EQ(root, rootComponent->GetGameObjectPtr()) << label;
        EXPECT_EQ(child->GetTransformComponent(), &root->GetTransformComponent()->GetChild(0)) << label;
        EXPECT_EQ(childComponent, &child->GetComponentAtIndex(1)) << label;
    }

    GameObject* root = nullptr;
    TestComponent* rootComponent = nullptr;
    GameObject* child = nullptr;
    TestComponent* childComponent = nullptr;
    std::vector<int> partIDs;
};

TEST_F(PrefabTest, AnUnreferencedFileHierarchyIsUnloadedWhole)
{
    // Being in a file does not make an object a root. Two game objects, two transforms and two
    // components go together, hence 6.
    EXPECT_EQ(6, Collect());
    ExpectWholePrefab(false, "unreferenced");
}

TEST_F(PrefabTest, AReferenceToAnyPartKeepsTheWholeHierarchy)
{
    struct Target
    {
        const char* label;
        Object* part;
    };
    // The targets include parts of the child, from which the mark has to climb to the root as well
    // as spread downwards.
    const Target targets[] = {{"root game object", root},
                              {"root transform", root->GetTransformComponent()},
                              {"root component", rootComponent},
                              {"child game object", child},
                              {"child mesh filter", childComponent}};
    for (const Target& target : targets)
    {
        GameObject* scene = MakeGameObject("scene");
        TestScript* user = AddScript(scene);
        user->references.Add(target.part);
        // The scene object and its script are kept as well, so a single lost prefab part would
        // already make the count differ from 0.
        EXPECT_EQ(0, Collect()) << target.label;
        ExpectWholePrefab(true, target.label);
        // The prefab has no user from here until the next round adds one. That is harmless because
        // no sweep runs in between; one would unload all six parts, as the test above shows.
        SceneTest::DeleteHierarchyNow(scene);
    }
}

// The hand-walked component classes keep a file's game object too, also
// when their own walk (the graphics and physics services, or the managed
// side for scripts) replaces the generic one, which would see the link.
TEST_F(PrefabTest, AReferencedFileComponentOfAnyClassKeepsItsGameObject)
{
    const int classes[] = {ClassID_MeshRenderer, ClassID_MeshFilter, ClassID_MeshCollider, ClassID_BoxCollider,
                           ClassID_MonoBehaviour, ClassID_OcclusionArea};
    // Scripts take their own walk through the managed side only while scripting counts as running,
    // so this is set before the loop.
    services.scriptingRunning = true;
    for (int classID : classes)
    {
        // One component plays each class in turn. The classID field has to change first, so that
        // the call below takes over the new value.
        rootComponent->classID = classID;
        rootComponent->SetClassIDFromVirtual();
        // The services are told to handle the same class, so the special walk is the one under
        // test.
        services.handledClassID = classID;
        TestAsset* holder = MakeAsset();
        holder->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
        // The holder refers to the component, not to its game object, so the rest of the prefab
        // survives only if the mark passes from the component to its owner.
        holder->references.Add(rootComponent);
        EXPECT_EQ(0, Collect()) << Object::GetClassNameByID(classID);
        ExpectWholePrefab(true, Object::GetClassNameByID(classID));
        // Removed so that the next class is tested with its own holder as the only user.
        DeleteObject(holder);
    }
}
}
} // namespace collection_rules_tests
