/*
 * Checks that the renderer scene's nodes, which hold a copy of each renderer's layer and its wish
 * for OnWillRenderObject, agree with the renderers themselves by the time a camera culls. A table
 * of changes is played on a subject cube standing between two bystanders, with BeforeCull run
 * before and after each change. Disagreements compares nodes with renderers, and Walked gives the
 * subject's own values as text. A second test counts renderer reads, to show that an idle frame
 * reads none and a change reads each one once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace renderer_scene_node_tests
{
using namespace MonoTest;

// Asks by the base class, which also finds the MeshRenderer that NewCube adds.
Renderer* RendererOf(Orvix::GameObject& go)
{
    return ObjectCast<Renderer>(go.QueryComponentByType(ClassID_Renderer));
}

// What a walk of every renderer reads, against what the scene's nodes hold;
// empty when they agree.
std::string Disagreements(const std::vector<Orvix::GameObject*>& objects)
{
    // Mismatches are gathered as text instead of asserted one by one, so comparing with "" prints
    // all of them together.
    std::string out;
    for (Orvix::GameObject* go : objects)
    {
        Renderer* renderer = RendererOf(*go);
        // A handle of -1 means the renderer has no node. The object is reported and skipped,
        // because there is nothing to look up.
        if (renderer == nullptr || renderer->GetSceneHandle() == -1)
        {
            out += std::string(go->GetName()) + ": not in the scene; ";
            continue;
        }
        const SceneNode& node = GetRendererScene().GetNode(renderer->GetSceneHandle());
        // Handle and node have to point at each other. With a stale handle, the checks below would
        // compare another renderer's values.
        if (node.renderer == nullptr || node.renderer->GetSceneRenderer() != renderer)
            out += std::string(go->GetName()) + ": its handle holds another renderer; ";
        if (node.layer != renderer->GetLayer())
            out += std::string(go->GetName()) + ": layer " + std::to_string(node.layer) + " where the object has " +
                   std::to_string(renderer->GetLayer()) + "; ";
        if ((node.needsCullCallback != 0) != renderer->WantsWillRenderCallback())
            out += std::string(go->GetName()) + ": cull callback " + std::to_string(node.needsCullCallback) + "; ";
    }
    return out;
}

// What a frame does before a camera culls.
void BeforeCull()
{
    // Pending updates come first, so that the refresh works on the scene's current set of
    // renderers. Nodes are compared only after this has run, not straight after a change.
    Renderer::ProcessPendingSceneUpdates();
    RefreshRendererSceneNodes();
}

// The pointers are not owned here; the fixture destroys the objects by instance ID. The subject is
// also in all, while source is not.
struct Cubes
{
    Orvix::GameObject* subject;
    std::vector<Orvix::GameObject*> all; // the subject and two bystanders
    Orvix::GameObject* source = nullptr; // an object without a renderer to copy from
};

// The component names are a variable argument list, which the closing nullptr ends.
Orvix::GameObject* NewCube(const char* name)
{
    return CreateGameObjectWithComponents(name, true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
}

// One row of the table: before is run and settled by a cull, then change is run and followed by
// another. The last three fields describe the subject after that second cull.
struct NoticeCase
{
    const char* name;
    std::function<void(Cubes&)> before; // brings the subject to the starting state
    std::function<void(Cubes&)> change;
    int layer;        // the subject's layer afterwards
    bool willRender;  // whether it takes OnWillRenderObject afterwards
    // False marks changes that must leave the values alone. It also keeps a row from passing when
    // its change did nothing although it should have.
    bool changesNode; // whether the walk reads another value than before the change
};

// The rows put at most one script on the subject, so there is no doubt which one is returned.
MonoBehaviour* Behaviour(Orvix::GameObject& go)
{
    return ObjectCast<MonoBehaviour>(go.QueryComponentByType(ClassID_MonoBehaviour));
}

void AddRenderListener(Cubes& cubes)
{
    AddScript(*cubes.subject, "RenderListener");
}

// For rows that start from a bare cube, which has layer 0 and no script.
void Nothing(Cubes&) {}

// Made before the change, so that making it is no part of what the change notifies.
std::function<void(Cubes&)> SourceInLayer(int layer)
{
    // The layer is captured by value, because the function is stored in the table and runs long
    // after this call has returned.
    return [layer](Cubes& cubes) {
        cubes.source = NewGameObject("source");
        cubes.source->SetLayer(layer);
    };
}

// The layer arrives with the basic state of another object, which sends no layer message.
void CopyLayer(Cubes& cubes)
{
    Orvix::GameObject::CopyBasicState(*cubes.source, *cubes.subject);
    // The name is set again after the copy, so that reports built from GetName still say which
    // cube they mean.
    cubes.subject->SetName("subject");
}

// The first row takes the subject from "0/0" to "5/0" as Walked writes it. Disabling a script
// leaves "0/1" as it was: the wish follows the script's class, not its enabled flag, so those rows
// expect no change.
const NoticeCase kNoticeCases[] = {
    {"layer set", Nothing, [](Cubes& c) { c.subject->SetLayer(5); }, 5, false, true},
    {"layer copied with the basic state", SourceInLayer(7), CopyLayer, 7, false, true},
    {"script taking the message added", Nothing, AddRenderListener, 0, true, true},
    {"script without it added", Nothing, [](Cubes& c) { AddScript(*c.subject, "LevelListener"); }, 0, false, false},
    {"native component taking the message added",
     Nothing,
     [](Cubes& c) { ASSERT_NE(nullptr, AddComponentByName(*c.subject, "Tree", nullptr)); },
     0, true, true},
    {"script taking the message destroyed", AddRenderListener,
     [](Cubes& c) { DestroyObjectWithChecks(Behaviour(*c.subject)); }, 0, false, true},
    {"script taking the message disabled", AddRenderListener,
     [](Cubes& c) { Behaviour(*c.subject)->SetEnabled(false); }, 0, true, false},
    {"script taking the message enabled again",
     [](Cubes& c) {
         // Both steps belong to the starting state, so enabling the script is the only change left
         // to test.
         AddRenderListener(c);
         Behaviour(*c.subject)->SetEnabled(false);
     },
     [](Cubes& c) { Behaviour(*c.subject)->SetEnabled(true); }, 0, true, false},
    {"script swapped for one without the message", AddRenderListener,
     [](Cubes& c) { Behaviour(*c.subject)->SetScriptClass(TestClass("LevelListener")); }, 0, false, true},
    {"script swapped for one with the message", [](Cubes& c) { AddScript(*c.subject, "LevelListener"); },
     [](Cubes& c) { Behaviour(*c.subject)->SetScriptClass(TestClass("RenderListener")); }, 0, true, true},
    {"script instance released for a reload", AddRenderListener,
     [](Cubes& c) { Behaviour(*c.subject)->ReleaseScriptForReload(); }, 0, false, true},
    {"script added while inactive, then activated", Nothing,
     [](Cubes& c) {
         // No cull runs between these steps, so the scene meets the deactivation, the new script
         // and the activation all at once.
         c.subject->SetActive(false);
         AddRenderListener(c);
         c.subject->SetActive(true);
     },
     0, true, true},
    {"a bystander destroyed, then the layer copied",
     SourceInLayer(3),
     [](Cubes& c) {
         // The destroyed cube leaves the list at once, because Disagreements reads every pointer
         // in it.
         DestroyGameObjectHierarchy(*c.all.front());
         c.all.erase(c.all.begin());
         CopyLayer(c);
     },
     3, false, true},
};

class RendererSceneNodeTest : public PlayerScriptTest
{
protected:
    // The subject is created between the bystanders, and the last cube gets layer 2, so a mix-up
    // with that neighbour's node shows as a wrong layer.
    Cubes MakeCubes()
    {
        Cubes cubes;
        cubes.all.push_back(NewCube("bystander"));
        cubes.subject = NewCube("subject");
        cubes.all.push_back(cubes.subject);
        cubes.all.push_back(NewCube("other bystander"));
        cubes.all[2]->SetLayer(2);
        for (Orvix::GameObject* go : cubes.all)
            m_Made.push_back(go->GetInstanceID());
        return cubes;
    }
    void TearDown() override
    {
        // By ID: a row may have destroyed a cube, and its memory may be freed.
        for (const int id : m_Made)
        {
            if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*go);
        }
        // Runs the pending removals, so the destroyed cubes do not stay behind in the scene for
        // the next test.
        BeforeCull();
    }
    // The cubes as a walk of every renderer reads them (1 for the callback).
    static std::string Walked(Orvix::GameObject& go)
    {
        // Layer 5 without the callback reads "5/0", since a bool is written as 0 or 1.
        Renderer* renderer = RendererOf(go);
        return std::to_string(renderer->GetLayer()) + "/" + std::to_string(renderer->WantsWillRenderCallback());
    }
    // Grows with each row of the table. Cubes of earlier rows stay in the scene until TearDown, so
    // later rows run among them.
    std::vector<int> m_Made; // instance IDs
};

TEST_F(RendererSceneNodeTest, EachChangeOfLayerOrWillRenderWishReachesTheSceneBeforeTheNextCull)
{
    for (const NoticeCase& row : kNoticeCases)
    {
        SCOPED_TRACE(row.name);
        Cubes cubes = MakeCubes();
        row.before(cubes);
        if (cubes.source != nullptr)
            m_Made.push_back(cubes.source->GetInstanceID());
        // Uses up whatever the preparation notified. Without it, the cull after the change could
        // pass on a refresh that the set-up had asked for.
        BeforeCull();
        ASSERT_EQ("", Disagreements(cubes.all));
        const std::string walkedBefore = Walked(*cubes.subject);

        row.change(cubes);
        BeforeCull();
        EXPECT_EQ("", Disagreements(cubes.all));
        const std::string walkedAfter = Walked(*cubes.subject);
        EXPECT_EQ(std::to_string(row.layer) + "/" + std::to_string(row.willRender), walkedAfter);
        // Compares the renderer's own values before and after, so the row's claim is tested
        // separately from the agreement with the nodes.
        EXPECT_EQ(row.changesNode, walkedAfter != walkedBefore);
    }
}

TEST_F(RendererSceneNodeTest, ACullAfterNoChangeReadsNoRenderer)
{
    Cubes cubes = MakeCubes();
    AddRenderListener(cubes);
    BeforeCull();
    // A running total, so the checks below compare differences and not absolute counts.
    const uint64_t read = GetRendererSceneNodesRead();
    BeforeCull();
    BeforeCull();
    EXPECT_EQ(read, GetRendererSceneNodesRead()) << "nothing changed: no renderer is read again";

    cubes.subject->SetLayer(4);
    BeforeCull();
    // One changed layer makes the refresh read every node's renderer, not just the subject's: with
    // 3 nodes and a total of 3, the total becomes 6.
    EXPECT_EQ(read + uint64_t(GetRendererSceneNodeCount()), GetRendererSceneNodesRead())
        << "a change reads every renderer once";
    EXPECT_EQ("", Disagreements(cubes.all));
    // The change has been dealt with by now, so this cull reads nothing and the total stays.
    BeforeCull();
    EXPECT_EQ(read + uint64_t(GetRendererSceneNodeCount()), GetRendererSceneNodesRead());
}
}
