// The resource pane: categories, selection in step with the objects both ways, expansion
// kept across rebuilds, the filter, bulk changes, the context menu, removal and drags.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

#include "TessraObjects/Base/tsTreeItemData.h"
#include "List/kbFilterComboCtrl.h"
#include "Object/kbPool.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Panes/tsFilterTree.h"
#include "Panes/tsResourceTree.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
// A document object with a name; "adds itself" objects put their own item into the tree and
// follow renames at once, the others keep their label until the next rebuild.
class Item : public kbObjectWithProperties
{
public:
    Item(const wxString& element, const wxString& name, bool addsItself = false)
        : m_AddsItself(addsItself)
    {
        SetElementName(element);
        m_Name.Init(this, "Name", wxString(), 0x40, name);
        AddProperty(&m_Name);
    }
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& item) override
    {
        if (!m_AddsItself)
        {
            return item;
        }
        if (item.IsOk())
        {
            tree->SetItemText(item, GetValueText("Name"));
            return item;
        }
        return tree->AppendItem(parent, GetValueText("Name"), -1, -1, new tsTreeItemData(0, this));
    }
    int Compare(kbObjectWithProperties* other) override
    {
        return GetValueText("Name").Cmp(other->GetValueText("Name"));
    }
    void Rename(const wxString& name)
    {
        m_Name.SetValue(name);
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, "Name");
    }
    void OpenView() override { ++m_Views; }

    kbStringProperty m_Name;
    bool m_AddsItself;
    int m_Views = 0;
};

class ResourceTreeTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Objects.push_back(std::make_unique<Item>("Fixture", "Spot 2"));
        m_Objects.push_back(std::make_unique<Item>("Fixture", "Spot 1"));
        m_Objects.push_back(std::make_unique<Item>("Group", "Front"));
        m_Objects.push_back(std::make_unique<Item>("Universe", "U1", true));
        m_Objects.push_back(std::make_unique<Item>("Scenes", "Opening"));
        m_Objects.push_back(std::make_unique<Item>("Tool", "Not shown"));
        for (const auto& object : m_Objects)
        {
            m_Pool.Add(object.get());
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(300, 500));
        m_Pane = new tsFilterTree(m_Frame, wxID_ANY, &m_Pool, "Resource Tree");
        m_Tree = m_Pane->GetTree();
        m_Frame->Show();
        PumpEvents(20);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Pane->SetPool(nullptr);
            m_Frame->Destroy();
            PumpEvents(20);
        }
    }
    Item& At(std::size_t index) { return *m_Objects[index]; }
    std::vector<wxString> Children(const wxTreeItemId& parent)
    {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_Tree->GetFirstChild(parent, cookie); child.IsOk();
             child = m_Tree->GetNextChild(parent, cookie))
        {
            labels.push_back(m_Tree->GetItemText(child));
        }
        return labels;
    }

    /// The objects each category shows, in order.
    std::vector<std::vector<const kbObjectWithProperties*>> Shown()
    {
        std::vector<std::vector<const kbObjectWithProperties*>> shown;
        for (int c = 0; c < tsResourceTree::CategoryCount; ++c)
        {
            const wxTreeItemId parent = m_Tree->GetCategoryItem(c);
            shown.emplace_back();
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_Tree->GetFirstChild(parent, cookie); child.IsOk();
                 child = m_Tree->GetNextChild(parent, cookie))
            {
                shown.back().push_back(m_Tree->GetItemObject(child));
            }
        }
        return shown;
    }
    /// Takes objects into the pool as one bulk change; the tree starts a rebuild in slices.
    void AddInBulk(std::vector<std::unique_ptr<Item>>& objects)
    {
        m_Pool.BeginUpdate();
        for (const auto& object : objects)
        {
            m_Pool.Add(object.get(), false);
        }
        m_Pool.EndUpdate();
    }
    /// Out of the pool again, the tree rebuilt without them.
    void RemoveInBulk(std::vector<std::unique_ptr<Item>>& objects)
    {
        m_Pool.BeginUpdate();
        for (const auto& object : objects)
        {
            if (object != nullptr)
            {
                m_Pool.Remove(object.get(), false);
            }
        }
        m_Pool.EndUpdate();
        m_Pane->RefreshTree();
    }
    bool RebuildEnds()
    {
        return testing_support::PumpUntil([&] { return !m_Tree->IsRebuilding(); }, 30000);
    }

    kbPool m_Pool;
    std::vector<std::unique_ptr<Item>> m_Objects;
    wxFrame* m_Frame = nullptr;
    tsFilterTree* m_Pane = nullptr;
    tsResourceTree* m_Tree = nullptr;
};

TEST_F(ResourceTreeTest, ObjectsSitSortedUnderTheirCategories)
{
    EXPECT_EQ(Children(m_Tree->GetRootItem()),
              (std::vector<wxString>{"Fixtures", "Groups", "Universes", "Network Items", "Layouts",
                                     "RDM Devices", "Scenes", "VLANs", "Draw Objects",
                                     "PSN Trackers"}));
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(0)), (std::vector<wxString>{"Spot 1", "Spot 2"}));
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(1)), (std::vector<wxString>{"Front"}));
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(2)), (std::vector<wxString>{"U1"}));
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(6)), (std::vector<wxString>{"Opening"}));
    EXPECT_FALSE(m_Tree->FindObjectItem(&At(5)).IsOk());
    EXPECT_TRUE(m_Tree->IsBold(m_Tree->GetCategoryItem(3)));
    for (int i = 0; i < tsResourceTree::CategoryCount; ++i)
    {
        EXPECT_FALSE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(i))) << i;
    }
    EXPECT_EQ(tsResourceTree::CategoryFilter(6), "GenericDescription==Scene");
    EXPECT_EQ(tsResourceTree::CategoryFilter(3), "GenericDescription==Network Item");
}

TEST_F(ResourceTreeTest, SelectionFollowsTheObjectsBothWays)
{
    m_Tree->Expand(m_Tree->GetCategoryItem(0));
    // Tree to objects. (The control's UnselectAll sends no events, as any programmatic
    // clearing; a deselection through the tree's own selection does.)
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(0)));
    EXPECT_TRUE(At(0).IsSelected());
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(1)));
    EXPECT_TRUE(At(0).IsSelected());
    EXPECT_TRUE(At(1).IsSelected());
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(0)), false);
    EXPECT_TRUE(At(1).IsSelected());
    EXPECT_FALSE(At(0).IsSelected());

    // Objects to tree, without opening a collapsed category.
    At(2).SetSelected(true, true);
    EXPECT_TRUE(m_Tree->IsSelected(m_Tree->FindObjectItem(&At(2))));
    EXPECT_FALSE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(1)));
    At(2).SetSelected(false, true);
    EXPECT_FALSE(m_Tree->IsSelected(m_Tree->FindObjectItem(&At(2))));
    At(1).SetSelected(false, true);
    EXPECT_FALSE(m_Tree->IsSelected(m_Tree->FindObjectItem(&At(1))));
    EXPECT_TRUE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(0)));
    testing_support::SaveScreenshot("resource-tree", m_Frame);
}

TEST_F(ResourceTreeTest, RebuildsKeepExpansionAndBulkChangesRebuildAtTheEnd)
{
    m_Tree->Expand(m_Tree->GetCategoryItem(1));
    Item layout("Layout", "Stage");
    m_Pool.Add(&layout);
    m_Pane->FlushAdded(); // added objects join the tree in batches
    EXPECT_TRUE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(1)));
    EXPECT_FALSE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(0)));
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(4)), (std::vector<wxString>{"Stage"}));

    Item later("Group", "Back");
    m_Pool.BeginUpdate();
    m_Pool.Add(&later);
    EXPECT_FALSE(m_Tree->FindObjectItem(&later).IsOk());
    m_Pool.EndUpdate();
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(1)), (std::vector<wxString>{"Back", "Front"}));

    m_Pool.Remove(&layout, true);
    m_Pool.Remove(&later, true);
    EXPECT_FALSE(m_Tree->FindObjectItem(&layout).IsOk());
}

// A batch of many added objects joins the tree a slice at a time from the batch timer, in
// order and complete; a removal meanwhile is left out. A direct flush takes all at once.
TEST_F(ResourceTreeTest, LargeBatchesJoinTheTreeInSlices)
{
    std::vector<std::unique_ptr<Item>> layouts;
    for (int i = 0; i < 100; ++i)
    {
        layouts.push_back(std::make_unique<Item>("Layout", wxString::Format("L%03d", i)));
        m_Pool.Add(layouts.back().get());
    }
    m_Pane->FlushAdded(tsFilterTree::SliceObjects);
    const wxTreeItemId category = m_Tree->GetCategoryItem(4);
    EXPECT_EQ(Children(category).size(), tsFilterTree::SliceObjects);
    EXPECT_EQ(m_Pane->PendingCount(), 100 - tsFilterTree::SliceObjects);
    m_Pool.Remove(layouts[50].get(), false);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_Pane->PendingCount() == 0; }, 2000));
    std::vector<wxString> expected;
    for (int i = 0; i < 100; ++i)
    {
        if (i != 50)
        {
            expected.push_back(wxString::Format("L%03d", i));
        }
    }
    EXPECT_EQ(Children(category), expected);

    std::vector<std::unique_ptr<Item>> groups;
    for (int i = 0; i < 70; ++i)
    {
        groups.push_back(std::make_unique<Item>("Group", wxString::Format("G%03d", i)));
        m_Pool.Add(groups.back().get());
    }
    m_Pane->FlushAdded();
    EXPECT_EQ(m_Pane->PendingCount(), 0u);
    for (auto& group : groups)
    {
        m_Pool.Remove(group.get(), true);
    }
    for (auto& layout : layouts)
    {
        m_Pool.Remove(layout.get(), true);
    }
}

TEST_F(ResourceTreeTest, TrackersSitUnderTheirCategoryWithTheirStatusImage)
{
    tsPSNTracker bob(12);
    bob.SetName("Bob");
    tsPSNTracker alice(3);
    alice.SetName("Alice");
    alice.SetStatus(3);
    m_Pool.Add(&bob);
    m_Pool.Add(&alice);
    m_Pane->FlushAdded();
    const wxTreeItemId category = m_Tree->GetCategoryItem(9);
    EXPECT_EQ(m_Tree->GetItemText(category), "PSN Trackers");
    EXPECT_EQ(Children(category), (std::vector<wxString>{"3 - Alice", "12 - Bob"}));
    const wxTreeItemId item = m_Tree->FindObjectItem(&alice);
    EXPECT_EQ(m_Tree->GetItemImage(item), 5);
    EXPECT_EQ(tsResourceTree::CategoryFilter(9), "GenericDescription==PSN Tracker");

    // The ageing tick's notice: the item follows the status and the name at once.
    alice.SetStatus(1);
    alice.SetName("Alice B");
    alice.SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    EXPECT_EQ(m_Tree->GetItemImage(item), 3);
    EXPECT_EQ(m_Tree->GetItemText(item), "3 - Alice B");

    // The category offers no add entry; its trackers can be removed.
    m_Tree->SelectItem(item);
    const std::unique_ptr<wxMenu> menu = m_Tree->BuildContextMenu(item);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem(tsResourceTree::RemoveId), nullptr);
    for (int id = tsResourceTree::FirstCategoryCommandId;
         id <= tsResourceTree::LastCategoryCommandId; ++id)
    {
        EXPECT_EQ(menu->FindItem(id), nullptr) << id;
    }
    m_Pool.Remove(&alice, true);
    m_Pool.Remove(&bob, true);
    EXPECT_FALSE(m_Tree->FindObjectItem(&alice).IsOk());
}

TEST_F(ResourceTreeTest, ObjectsThatAddThemselvesFollowRenamesAtOnce)
{
    At(3).Rename("Universe 9");
    EXPECT_EQ(m_Tree->GetItemText(m_Tree->FindObjectItem(&At(3))), "Universe 9");
    At(2).Rename("Rear");
    EXPECT_EQ(m_Tree->GetItemText(m_Tree->FindObjectItem(&At(2))), "Front");
    m_Pane->RefreshTree();
    EXPECT_EQ(m_Tree->GetItemText(m_Tree->FindObjectItem(&At(2))), "Rear");
}

// A refresh relabels the item unless it says only list texts moved (a receiving universe's
// rate): thousands of those a second leave the tree alone.
TEST_F(ResourceTreeTest, RefreshesRelabelUnlessOnlyListTextsMoved)
{
    struct Case
    {
        int value;
        bool relabelled;
    };
    const Case cases[] = {{kbREFRESH_TEXTS_ONLY, false}, {-1, true}, {0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const wxString name = wxString::Format("U%d", c.value + 10);
        At(3).m_Name.SetValue(name); // no property notice: only the refresh may tell
        At(3).SendEvent(kbEVT_OBJECT_REFRESH, nullptr, c.value, wxString());
        EXPECT_EQ(m_Tree->GetItemText(m_Tree->FindObjectItem(&At(3))) == name, c.relabelled);
    }
}

TEST_F(ResourceTreeTest, TypingAFilterDeselectsEverythingAndShowsTheMatches)
{
    At(0).SetSelected(true, true);
    At(4).SetSelected(true, true);
    m_Pane->GetFilterBox()->SetFilterText("Name==Spot 1");
    ASSERT_TRUE(testing_support::PumpUntil(
        [this] { return !m_Tree->FindObjectItem(&At(0)).IsOk(); }, 2000));
    EXPECT_FALSE(At(0).IsSelected());
    EXPECT_FALSE(At(4).IsSelected());
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(0)), (std::vector<wxString>{"Spot 1"}));
    EXPECT_TRUE(Children(m_Tree->GetCategoryItem(6)).empty());
}

TEST_F(ResourceTreeTest, ContextMenuOffersTheCategoryEntriesAndRemove)
{
    struct Case
    {
        std::size_t object;
        int entry; // 0: none
    };
    const Case cases[] = {{0, 203}, {2, 0}, {3, 205}, {4, 208}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        m_Tree->UnselectAll();
        m_Tree->SelectItem(m_Tree->FindObjectItem(&At(c.object)));
        std::unique_ptr<wxMenu> menu = m_Tree->BuildContextMenu(wxTreeItemId());
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->FindItem(tsResourceTree::PrintId), nullptr);
        EXPECT_NE(menu->FindItem(tsResourceTree::RemoveId), nullptr);
        int entries = 0;
        for (int id = 203; id <= 210; ++id)
        {
            entries += menu->FindItem(id) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(entries, c.entry == 0 ? 0 : 1);
        if (c.entry != 0)
        {
            EXPECT_NE(menu->FindItem(c.entry), nullptr);
        }
    }
    // A category item: its own entry, no "Remove".
    std::unique_ptr<wxMenu> onCategory = m_Tree->BuildContextMenu(m_Tree->GetCategoryItem(8));
    EXPECT_NE(onCategory->FindItem(210), nullptr);
    EXPECT_EQ(onCategory->FindItem(tsResourceTree::RemoveId), nullptr);

    m_Tree->UnselectAll();
    EXPECT_EQ(m_Tree->BuildContextMenu(wxTreeItemId()), nullptr);
}

TEST_F(ResourceTreeTest, RemoveTakesTheSelectedObjectsOutOfThePool)
{
    m_Tree->SelectItem(m_Tree->GetCategoryItem(0));
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(0)));
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(4)));
    m_Tree->BuildContextMenu(wxTreeItemId());
    wxCommandEvent remove(wxEVT_MENU, tsResourceTree::RemoveId);
    m_Tree->RunMenuCommand(remove);
    EXPECT_FALSE(m_Pool.Contains(&At(0)));
    EXPECT_FALSE(m_Pool.Contains(&At(4)));
    EXPECT_TRUE(m_Pool.Contains(&At(1)));
    EXPECT_EQ(m_Pool.GetCount(), 4u);
    EXPECT_FALSE(m_Tree->FindObjectItem(&At(0)).IsOk());
}

TEST_F(ResourceTreeTest, DragsCarryOnlyObjectsAndActivationOpensTheView)
{
    std::vector<std::vector<kbObjectWithProperties*>> seen;
    tsResourceTree::Hooks hooks;
    hooks.runDrag = [&seen] { seen.push_back(gDraggedObjects); };
    hooks.tabPanel = [] { return nullptr; };
    m_Tree->SetHooks(hooks);
    m_Tree->SelectItem(m_Tree->GetCategoryItem(0));
    m_Tree->DragSelection();
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(0)));
    m_Tree->SelectItem(m_Tree->FindObjectItem(&At(2)));
    m_Tree->DragSelection();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].empty());
    EXPECT_EQ(seen[1].size(), 2u);
    EXPECT_TRUE(gDraggedObjects.empty());

    m_Tree->ActivateItem(m_Tree->FindObjectItem(&At(3)));
    EXPECT_EQ(At(3).m_Views, 1);
    m_Tree->ActivateItem(m_Tree->GetCategoryItem(6));
    EXPECT_EQ(At(4).m_Views, 0);
}

TEST_F(ResourceTreeTest, ObjectsDeletedWhileShownLoseTheirItem)
{
    auto doomed = std::make_unique<Item>("Group", "Temporary");
    m_Pool.Add(doomed.get(), false);
    m_Pane->RefreshTree();
    ASSERT_TRUE(m_Tree->FindObjectItem(doomed.get()).IsOk());
    m_Pool.Remove(doomed.get(), false);
    doomed.reset();
    // Only the tree's own item list is asked: the deleted object's item went with it.
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(1)), (std::vector<wxString>{"Front"}));
}

// The end of a bulk change on a large pool rebuilds the tree in slices from a timer: it ends
// as the one-piece rebuild of the same objects (names repeat, so equal objects keep the pool's
// order through a sort of several runs), with the expansion kept and sorted inserts working.
TEST_F(ResourceTreeTest, ASlicedRebuildEndsAsTheOnePieceRebuild)
{
    std::vector<std::unique_ptr<Item>> many;
    for (int i = 0; i < 6000; ++i)
    {
        const bool universe = i % 5 == 0;
        many.push_back(std::make_unique<Item>(universe ? "Universe" : "Fixture",
                                              wxString::Format("N%04d", i * 7919 % 1500),
                                              universe));
    }
    m_Tree->Expand(m_Tree->GetCategoryItem(2));
    AddInBulk(many);
    EXPECT_TRUE(m_Tree->IsRebuilding());
    // The first slice waits for the event loop.
    EXPECT_TRUE(Shown()[0].empty());
    ASSERT_TRUE(RebuildEnds());
    EXPECT_TRUE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(2)));
    Item late("Fixture", "N0701+");
    m_Pool.Add(&late);
    m_Pane->FlushAdded();
    const auto sliced = Shown();
    ASSERT_EQ(sliced[0].size(), 4803u);
    ASSERT_EQ(sliced[2].size(), 1201u);
    const auto at = std::find(sliced[0].begin(), sliced[0].end(), &late) - sliced[0].begin();
    const auto labels = Children(m_Tree->GetCategoryItem(0));
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
    ASSERT_GT(at, 0);
    ASSERT_LT(static_cast<std::size_t>(at + 1), labels.size());
    EXPECT_EQ(labels[static_cast<std::size_t>(at - 1)], "N0701");
    EXPECT_EQ(labels[static_cast<std::size_t>(at + 1)], "N0702");
    m_Tree->Rebuild(m_Pool.GetObjects());
    EXPECT_EQ(Shown(), sliced);
    m_Pool.Remove(&late, false);
    RemoveInBulk(many);
}

// A sliced rebuild leaves out objects that leave the pool (and go) without a notice while it
// runs; a later bulk change starts it again, a one-piece rebuild, a cleared pool or a pane that
// lets go of the pool stops it.
TEST_F(ResourceTreeTest, ASlicedRebuildGivesWayToLaterChanges)
{
    std::vector<std::unique_ptr<Item>> many;
    for (int i = 0; i < 5000; ++i)
    {
        many.push_back(std::make_unique<Item>("Fixture", wxString::Format("F%05d", i)));
    }
    AddInBulk(many);
    for (std::size_t i = 0; i < many.size(); i += 5)
    {
        m_Pool.Remove(many[i].get(), false);
        many[i].reset();
    }
    ASSERT_TRUE(RebuildEnds());
    const auto shown = Shown();
    EXPECT_EQ(shown[0].size(), 4002u);
    m_Tree->Rebuild(m_Pool.GetObjects());
    EXPECT_EQ(Shown(), shown);

    // A second bulk change while one runs: the tree starts again from its categories.
    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    m_Tree->RebuildSlice();
    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    EXPECT_TRUE(m_Tree->IsRebuilding());
    EXPECT_TRUE(Shown()[0].empty());
    ASSERT_TRUE(RebuildEnds());
    EXPECT_EQ(Shown(), shown);

    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    m_Pane->RefreshTree();
    EXPECT_FALSE(m_Tree->IsRebuilding());
    EXPECT_EQ(Shown(), shown);

    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    m_Pane->SetPool(nullptr);
    EXPECT_FALSE(m_Tree->IsRebuilding());
    m_Pane->SetPool(&m_Pool);

    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    m_Tree->RebuildSlice();
    m_Pool.Clear(true);
    EXPECT_FALSE(m_Tree->IsRebuilding());
    testing_support::PumpEvents(20);
    EXPECT_TRUE(Shown()[0].empty());
}

TEST_F(ResourceTreeTest, AddedObjectsJoinInSortedBatchesWithoutARebuild)
{
    m_Tree->Expand(m_Tree->GetCategoryItem(2));
    const wxTreeItemId spot1 = m_Tree->FindObjectItem(&At(1));
    m_Tree->SelectItem(spot1);
    // A flood: objects arrive in reverse order, some leave the pool before the batch runs.
    std::vector<std::unique_ptr<Item>> added;
    for (int i = 999; i >= 0; --i)
    {
        added.push_back(
            std::make_unique<Item>("Universe", wxString::Format("U%04d", i), true));
        m_Pool.Add(added.back().get());
    }
    Item gone("Fixture", "Spot 0");
    m_Pool.Add(&gone);
    m_Pool.Remove(&gone, false);
    EXPECT_NE(0u, m_Pane->PendingCount());
    EXPECT_EQ(1u, Children(m_Tree->GetCategoryItem(2)).size()); // nothing until the batch

    // The batch timer inserts them all, a slice at a time.
    for (int i = 0; i < 300 && m_Pane->PendingCount() != 0; ++i)
    {
        PumpEvents(1);
        wxMilliSleep(10);
    }
    ASSERT_EQ(0u, m_Pane->PendingCount());
    const auto universes = Children(m_Tree->GetCategoryItem(2));
    ASSERT_EQ(1001u, universes.size());
    EXPECT_TRUE(std::is_sorted(universes.begin(), universes.end()));
    EXPECT_EQ("U0000", universes.front());
    EXPECT_EQ("U1", universes.back());
    EXPECT_FALSE(m_Tree->FindObjectItem(&gone).IsOk());
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(0)), (std::vector<wxString>{"Spot 1", "Spot 2"}));
    // Items that were there stay the same items: selection and expansion are untouched.
    EXPECT_EQ(spot1, m_Tree->FindObjectItem(&At(1)));
    EXPECT_TRUE(m_Tree->IsSelected(spot1));
    EXPECT_TRUE(m_Tree->IsExpanded(m_Tree->GetCategoryItem(2)));

    // A later single object lands in its place; one deleted while shown leaves its place.
    Item between("Universe", "U0500x", true);
    m_Pool.Add(&between);
    m_Pane->FlushAdded();
    const auto after = Children(m_Tree->GetCategoryItem(2));
    const auto at = std::find(after.begin(), after.end(), "U0500x");
    ASSERT_NE(at, after.end());
    EXPECT_EQ("U0500", *(at - 1));
    EXPECT_EQ("U0501", *(at + 1));
    m_Pool.Remove(added[0].get(), false); // U0999
    added[0].reset();
    Item last("Universe", "U0999b", true);
    m_Pool.Add(&last);
    m_Pane->FlushAdded();
    const auto end = Children(m_Tree->GetCategoryItem(2));
    EXPECT_TRUE(std::is_sorted(end.begin(), end.end()));
    EXPECT_EQ(1002u, end.size());

    // A filter shows the added objects that match it only.
    m_Pane->GetFilterBox()->SetFilterText("Name==U2000");
    for (int i = 0; i < 50 && m_Pane->GetFilterBox()->IsCountdownRunning(); ++i)
    {
        PumpEvents(1);
        wxMilliSleep(10);
    }
    Item match("Universe", "U2000", true);
    Item other("Universe", "U2001", true);
    m_Pool.Add(&match);
    m_Pool.Add(&other);
    m_Pane->FlushAdded();
    EXPECT_EQ(Children(m_Tree->GetCategoryItem(2)), (std::vector<wxString>{"U2000"}));
    for (Item* o : {&between, &last, &match, &other})
    {
        m_Pool.Remove(o, false);
    }
    for (auto& o : added)
    {
        if (o)
        {
            m_Pool.Remove(o.get(), false);
        }
    }
}
} // namespace

// A scene as the wizard makes it (element "Scene", as the show file writes scenes) joins
// the Scenes category under its name as soon as it is in the pool.
TEST_F(ResourceTreeTest, ANewSceneAppearsUnderScenes)
{
    tsScene scene("Captured");
    m_Pool.Add(&scene);
    m_Pane->FlushAdded();
    const std::vector<wxString> scenes = Children(m_Tree->GetCategoryItem(6));
    EXPECT_EQ(scenes.size(), 2u);
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Captured"), scenes.end())
        << "labelled with its name";
    m_Pool.Remove(&scene, false);
}
