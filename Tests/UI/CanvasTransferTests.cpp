/*
 * Checks how canvases and canvas groups are stored: which fields their type trees list and in what
 * order, which version a canvas carries, and whether set values survive a copy through each
 * round-trip case. The order and version tests read a tree made by GenerateTypeTree, while the
 * round-trip test sends objects through CopyThrough and reads the copies' getters.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Tests/Scene/Transfer/SceneTransferSupport.h"
#include "Tests/UI/UITestSupport.h"

namespace canvas_transfer_tests
{
using namespace UI;
using UITest::UITestBase;

typedef UITestBase CanvasTransferTest;

// Walks the root's direct children only, so fields nested inside a child do not show up in the
// list.
std::vector<std::string> FieldNames(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

// Returns the last names, which lets a test leave out whatever fields come before the ones it
// checks. The std::min keeps the start inside the list: asking for 9 of 4 names gives all 4.
std::vector<std::string> Tail(const std::vector<std::string>& names, size_t count)
{
    return std::vector<std::string>(names.end() - static_cast<long>(std::min(count, names.size())), names.end());
}

TEST_F(CanvasTransferTest, StoredFieldsFollowTheBehavioursInOrder)
{
    Orvix::GameObject& go = Node("canvas", nullptr);
    Canvas& canvas = Add<Canvas>(go);
    EXPECT_EQ((std::vector<std::string>{"m_RenderMode", "m_Camera", "m_PlaneDistance", "m_PixelPerfect", "m_ReceivesEvents",
                                        "m_OverrideSorting", "m_OverridePixelPerfect", "m_SortingLayerID", "m_SortingOrder"}),
              Tail(FieldNames(canvas), 9));
    CanvasGroup& group = Add<CanvasGroup>(go);
    EXPECT_EQ((std::vector<std::string>{"m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"}),
              Tail(FieldNames(group), 4));
}

TEST_F(CanvasTransferTest, CanvasesAreStoredAsVersion2)
{
    Canvas& canvas = Add<Canvas>(Node("canvas", nullptr));
    TypeTree tree;
    GenerateTypeTree(canvas, tree, 0);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
}

TEST_F(CanvasTransferTest, CanvasesAndGroupsRoundTripInEveryForm)
{
    Orvix::GameObject& go = Node("source", nullptr);
    Canvas& canvas = Add<Canvas>(go);
    canvas.SetRenderMode(kRenderModeScreenSpaceOverlay);
    canvas.SetPlaneDistance(42.0f);
    canvas.SetPixelPerfect(true);
    canvas.SetSortingOrder(-7);
    CanvasGroup& group = Add<CanvasGroup>(go);
    group.SetAlpha(0.25f);
    group.SetInteractable(false);
    group.SetIgnoreParentGroups(true);

    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    // Fresh targets per case keep values copied by an earlier case from hiding a failure in a
    // later one.
    for (size_t i = 0; i < count; ++i)
    {
        Orvix::GameObject& copyGo = Node("copy", nullptr);
        Canvas& canvasCopy = Add<Canvas>(copyGo);
        CanvasGroup& groupCopy = Add<CanvasGroup>(copyGo);
        SceneTransferTest::CopyThrough(canvas, canvasCopy, cases[i]);
        SceneTransferTest::CopyThrough(group, groupCopy, cases[i]);
        EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvasCopy.GetRenderMode()) << cases[i].label;
        EXPECT_EQ(42.0f, canvasCopy.GetPlaneDistance()) << cases[i].label;
        EXPECT_TRUE(canvasCopy.GetOwnPixelPerfect()) << cases[i].label;
        EXPECT_EQ(-7, canvasCopy.GetSortingOrder()) << cases[i].label;
        EXPECT_EQ(0.25f, groupCopy.GetAlpha()) << cases[i].label;
        EXPECT_FALSE(groupCopy.GetInteractable()) << cases[i].label;
        // The source never sets this value, so the check is that an untouched setting comes
        // through as true.
        EXPECT_TRUE(groupCopy.GetBlocksRaycasts()) << cases[i].label;
        EXPECT_TRUE(groupCopy.GetIgnoreParentGroups()) << cases[i].label;
    }
}
}
