/*
 * Shows objects in a multiple-selection tree, under fixed category items below a hidden root, and
 * keeps the selection of objects and items in step both ways. Items come from Rebuild in one go,
 * from StartRebuild in timed slices, or from InsertObjects one by one at their sorted places.
 * Listen records each object with an item, so that later object events find it. While m_OrderValid
 * is true, m_Order mirrors the children of each category, which sorted inserts depend on. m_Busy
 * marks changes the tree makes itself, so that the events they cause are not handled again.
 */
#include "Panes/tsResourceTree.h"

#include <algorithm>
#include <unordered_set>

#include <wx/dnd.h>
#include <wx/menu.h>

#include "TessraObjects/Base/tsTreeItemData.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbPool.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

// gDraggedObjects lives with the drop targets, in Canvas/tsDraggedObjects.cpp.

wxIMPLEMENT_DYNAMIC_CLASS(tsResourceTree, wxTreeCtrl);

namespace
{
// One row of the category table. The name heads the tree item and the tab page, the element
// decides which objects belong here, and the description is the value CategoryFilter compares
// with.
struct Category
{
    const char* name;
    const char* element;
    const char* description;
    // True when the object makes its own item through AddTreeItem; otherwise the tree appends one
    // with a label it works out itself.
    bool addsItself;
    // Read only when addsItself is false: picks TreeLabel instead of NameValue for the text.
    bool treeLabel;
};

// Tree order; the element name decides where an object goes.
const Category kCategories[tsResourceTree::CategoryCount] = {
    {"Fixtures", "Fixture", "Fixture", false, true},
    {"Groups", "Group", "Group", false, false},
    {"Universes", "Universe", "Universe", true, false},
    {"Network Items", "NetworkItem", "Network Item", true, false},
    {"Layouts", "Layout", "Layout", false, false},
    {"RDM Devices", "RDM_Device", "RDM Device", true, false},
    {"Scenes", "Scenes", "Scene", false, false},
    {"VLANs", "VLAN", "VLAN", false, true},
    {"Draw Objects", "DrawObject", "Draw Object", false, false},
    // Last, so the other categories keep their places; trackers come from the wire or a
    // show, so the category has no add entry.
    {"PSN Trackers", "PSNTracker", "PSN Tracker", true, false},
};

// Category index -> (entry, command id); Groups and RDM Devices have none.
struct CategoryEntry
{
    // Index into kCategories, so moving a row of that table means changing the numbers in kEntries
    // as well.
    int category;
    const char* label;
    int id;
};
const CategoryEntry kEntries[] = {
    {0, "Add Fixture", 203},      {2, "Add Universe", 205}, {3, "Add Network Item", 206},
    {4, "Save Layout", 207},      {6, "Capture Scene", 208}, {7, "Add VLAN", 209},
    {8, "Add Draw Object", 210},
};

// The "Name" value: a property of that name, else the one labelled so (a scene's name
// property is named after its category).
wxString NameValue(const kbObjectWithProperties& object)
{
    // An empty value counts as missing, so the label lookup is also tried for a property that
    // exists but holds no text.
    const wxString named = object.GetValueText("Name");
    return named.empty() ? object.GetValueTextByLabel("Name") : named;
}

// Objects of the DV class supply a label of their own; the others fall back to their name.
wxString TreeLabel(kbObjectWithProperties& object)
{
    if (auto* dv = dynamic_cast<kbObjectWithPropertiesDV*>(&object))
    {
        return dv->GetTreeLabel();
    }
    return NameValue(object);
}

// Runs the fallback drag when no drag hook is set. The text is only a carrier: the dragged objects
// themselves are in gDraggedObjects. DoDragDrop returns when the drag is over, so the caller can
// clear that list afterwards.
class DragTextSource
{
public:
    static void Run(wxWindow* window)
    {
        wxTextDataObject data("DRAGGING");
        wxDropSource source(data, window);
        source.SetCursor(wxDragMove, wxCursor(wxCURSOR_HAND));
        source.DoDragDrop(wxDrag_AllowMove);
    }
};
} // namespace

// Gives the untranslated name by reference, which is why the strings are static, the empty one for
// a bad index included. A new category has to be added to this list too, or its name comes back
// empty.
const wxString& tsResourceTree::CategoryName(int index)
{
    static const wxString names[CategoryCount] = {
        kCategories[0].name, kCategories[1].name, kCategories[2].name, kCategories[3].name,
        kCategories[4].name, kCategories[5].name, kCategories[6].name, kCategories[7].name,
        kCategories[8].name, kCategories[9].name};
    static const wxString none;
    return index >= 0 && index < CategoryCount ? names[index] : none;
}

// Matches the whole element name, case included: "Universe" gives 2, while an unknown element
// gives -1 and its object is left out of the tree.
int tsResourceTree::CategoryOf(const wxString& elementName)
{
    for (int i = 0; i < CategoryCount; ++i)
    {
        if (elementName == kCategories[i].element)
        {
            return i;
        }
    }
    // A scene's own element (as the show file writes it) is "Scene": without this no scene,
    // loaded or new, appears under Scenes.
    if (elementName == "Scene")
    {
        // The second call finds "Scenes" in the table, so the recursion ends after one step.
        return CategoryOf("Scenes");
    }
    return -1;
}

// Index 5 gives "GenericDescription==RDM Device". An index out of range gives an empty filter.
wxString tsResourceTree::CategoryFilter(int index)
{
    if (index < 0 || index >= CategoryCount)
    {
        return {};
    }
    return wxString("GenericDescription==") + kCategories[index].description;
}

tsResourceTree::tsResourceTree() = default;

tsResourceTree::tsResourceTree(wxWindow* parent, wxWindowID id, kbPool* pool)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE |
                     wxTR_HIDE_ROOT | wxBORDER_NONE,
                 wxDefaultValidator, "treeCtrl"),
      m_Pool(pool)
{
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(::GetTextColour());
    // A scale factor not yet measured must not give an empty image size.
    const int side = std::max(1, static_cast<int>(21 * gScaleFactor));
    std::vector<wxBitmapBundle> images;
    tsNetworkItem::FillTreeImageList(images, wxSize(side, side));
    SetImages(wxVector<wxBitmapBundle>(images.begin(), images.end()));
    const wxFont font = GetAppFontForPixels(12);
    if (font.IsOk())
    {
        SetFont(font);
    }
    Bind(wxEVT_TREE_BEGIN_DRAG, &tsResourceTree::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, [](wxTreeEvent&) {});
    // The changing event still sees the old selection and the changed event the new one; the two
    // handlers rely on that order to deselect first and select afterwards.
    Bind(wxEVT_TREE_SEL_CHANGING, &tsResourceTree::OnSelectionChanging, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &tsResourceTree::OnSelectionChanged, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &tsResourceTree::OnItemActivated, this);
    Bind(wxEVT_CONTEXT_MENU, &tsResourceTree::OnContextMenu, this);
    // Bound without an id, so commands that objects add to the context menu arrive here as well.
    Bind(wxEVT_MENU, &tsResourceTree::OnMenu, this);
    Bind(kbEVT_PROPERTY_CHANGED, &tsResourceTree::OnObjectRelabel, this);
    Bind(kbEVT_OBJECT_REFRESH, &tsResourceTree::OnObjectRelabel, this);
    Bind(kbEVT_OBJECT_SELECTED, &tsResourceTree::OnObjectSelected, this);
    Bind(kbEVT_OBJECT_DESELECTED, &tsResourceTree::OnObjectDeselected, this);
    Bind(kbEVT_OBJECT_DELETED, &tsResourceTree::OnObjectDeleted, this);
}

tsResourceTree::~tsResourceTree()
{
    // The timer is stopped and the references are given back while the tree is still whole, so no
    // object keeps a destroyed window as its listener.
    m_FillTimer.Stop();
    ForgetObjects();
}

// Takes no reference and leaves the items alone. The pool serves for removing objects and for
// noticing, by its version, that objects may have gone during a sliced rebuild.
void tsResourceTree::SetPool(kbPool* pool)
{
    m_Pool = pool;
}

// Gives back the reference on every object that has an item. The keys of m_Items must be live
// objects here, which holds because OnObjectDeleted takes out those that go. The visible items
// stay until the next ResetItems, and the cleared m_OrderValid makes InsertObjects refuse until a
// rebuild.
void tsResourceTree::ForgetObjects()
{
    StopRebuild();
    for (const auto& [object, item] : m_Items)
    {
        const_cast<kbObjectWithProperties*>(object)->RemoveReference(this);
    }
    m_Items.clear();
    m_Senders.clear();
    for (auto& order : m_Order)
    {
        order.clear();
    }
    m_OrderValid = false;
}

// Looks up the address without reading the object. An unknown or null pointer gives an invalid
// item id.
wxTreeItemId tsResourceTree::FindObjectItem(const kbObjectWithProperties* object) const
{
    const auto found = m_Items.find(object);
    return found != m_Items.end() ? found->second : wxTreeItemId();
}

// Category items carry no data and give null, which callers use to tell them from object items.
kbObjectWithProperties* tsResourceTree::GetItemObject(const wxTreeItemId& item) const
{
    if (!item.IsOk())
    {
        return nullptr;
    }
    auto* data = dynamic_cast<tsTreeItemData*>(GetItemData(item));
    return data != nullptr ? data->GetObject() : nullptr;
}

wxTreeItemId tsResourceTree::GetCategoryItem(int index) const
{
    return index >= 0 && index < CategoryCount ? m_Categories[index] : wxTreeItemId();
}

// The root is ruled out before its parent would be asked for.
bool tsResourceTree::IsObjectItem(const wxTreeItemId& item) const
{
    return item.IsOk() && item != m_Root && GetItemParent(item) != m_Root &&
           GetItemObject(item) != nullptr;
}

// Empties the tree down to fresh category items. All earlier item ids become invalid, so callers
// empty m_Items as well.
void tsResourceTree::ResetItems()
{
    if (m_Root.IsOk())
    {
        // One bit for each open category, read before the items are deleted: Universes (2) and
        // Scenes (6) open give 4 + 64 = 68. On the first call there is no root yet and the mask
        // stays as it was.
        m_Expansion = 0;
        for (int i = 0; i < CategoryCount; ++i)
        {
            if (m_Categories[i].IsOk() && IsExpanded(m_Categories[i]))
            {
                m_Expansion |= 1u << i;
            }
        }
    }
    DeleteAllItems();
    m_Root = AddRoot("Root");
    for (int i = 0; i < CategoryCount; ++i)
    {
        m_Categories[i] = AppendItem(m_Root, wxGetTranslation(kCategories[i].name));
        SetItemBold(m_Categories[i], true);
    }
    for (auto& order : m_Order)
    {
        order.clear();
    }
}

// Called after the children are in, because a category without children has nothing to open.
void tsResourceTree::RestoreExpansion()
{
    for (int i = 0; i < CategoryCount; ++i)
    {
        if ((m_Expansion & (1u << i)) != 0)
        {
            Expand(m_Categories[i]);
        }
    }
}

// Fills the tree from the given objects in one call, replacing a sliced rebuild that may be
// running. It does nothing while the tree is busy with a change of its own.
void tsResourceTree::Rebuild(const kbObjectWithPropertiesPool& objects)
{
    if (m_Busy)
    {
        return;
    }
    StopRebuild();
    const bool froze = !IsFrozen();
    if (froze)
    {
        Freeze();
    }
    // Deleting and adding items can raise selection events; the flag keeps them from changing the
    // selection of the objects.
    m_Busy = true;
    // Objects no longer shown lose their item; the ones shown again get a new one.
    std::unordered_map<const kbObjectWithProperties*, wxTreeItemId> previous;
    // The old entries move aside. Objects that get an item again are erased from them below, and
    // what remains at the end has its reference removed.
    previous.swap(m_Items);
    m_Senders.clear();
    ResetItems();
    // Sorted before they are appended (stable, so equal objects keep the pool's order): the
    // order lists then mirror the children, which later inserts rely on.
    for (kbObjectWithProperties* object : objects)
    {
        const int category = CategoryOf(object->GetElementName());
        if (category >= 0)
        {
            m_Order[category].push_back(object);
        }
    }
    for (int i = 0; i < CategoryCount; ++i)
    {
        std::deque<kbObjectWithProperties*>& order = m_Order[i];
        std::stable_sort(order.begin(), order.end(),
                         [](kbObjectWithProperties* a, kbObjectWithProperties* b)
                         { return a->Compare(b) < 0; });
        // Only objects that really got an item stay in the order list. One that gave none would
        // shift each later index against the children.
        std::deque<kbObjectWithProperties*> shown;
        for (kbObjectWithProperties* object : order)
        {
            if (AppendObject(object, i).IsOk())
            {
                shown.push_back(object);
                previous.erase(object);
            }
        }
        order.swap(shown);
    }
    m_OrderValid = true;
    for (const auto& [object, item] : previous)
    {
        const_cast<kbObjectWithProperties*>(object)->RemoveReference(this);
    }
    RestoreExpansion();
    m_Busy = false;
    if (froze && IsFrozen())
    {
        Thaw();
    }
}

namespace
{
// Uses the same comparison as Rebuild and InsertSorted; with another one the binary search of a
// later insert would look in the wrong place. The sorter is given the list's address, so it is
// made anew when the list has lost entries under it.
kbStepSort ResourceTreeSort(kbObjectWithPropertiesPool& list)
{
    return kbStepSort(&list, [](kbObjectWithProperties* a, kbObjectWithProperties* b)
                      { return a->Compare(b) < 0; });
}
} // namespace

// Resetting m_Fill frees the candidates and the filter with what it captured. When no fill is
// active only the timer is stopped, and valid order lists stay valid.
void tsResourceTree::StopRebuild()
{
    m_FillTimer.Stop();
    if (m_Fill.active)
    {
        m_Fill = Fill();
        // The tree holds part of the objects: only a rebuild shows the rest.
        m_OrderValid = false;
    }
}

// Empties the tree at once and leaves the filling to RebuildSlice, driven by the timer. The
// candidates are the tree's own list, so additions to the pool meanwhile do not disturb the
// indexes. An empty filter lets every candidate through.
void tsResourceTree::StartRebuild(kbObjectWithPropertiesPool candidates, SliceFilter filter)
{
    if (m_Busy)
    {
        return;
    }
    StopRebuild();
    // Every reference goes now; each object appended takes one again.
    for (const auto& [object, item] : m_Items)
    {
        const_cast<kbObjectWithProperties*>(object)->RemoveReference(this);
    }
    m_Items.clear();
    m_Senders.clear();
    m_OrderValid = false;
    Freeze();
    ResetItems();
    Thaw();
    m_Fill.active = true;
    m_Fill.candidates = std::move(candidates);
    m_Fill.filter = std::move(filter);
    // A later difference from this version tells DropGoneCandidates that the pool has changed.
    m_Fill.version = m_Pool != nullptr ? m_Pool->GetVersion() : 0;
    // Bound once for the life of the tree; a further binding at each rebuild would pile up
    // handlers.
    if (!m_FillTimerBound)
    {
        m_FillTimerBound = true;
        m_FillTimer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RebuildSlice(); }, m_FillTimer.GetId());
    }
    // The first slice too waits for the loop: the bulk change's other listeners come first.
    m_FillTimer.StartAfterIdle();
}

// Takes objects the pool no longer holds out of the lists still to be worked on, comparing
// addresses only. Returns true when the list being sorted lost entries, so that the caller starts
// its sort again. An unchanged version skips the whole search.
bool tsResourceTree::DropGoneCandidates()
{
    if (m_Pool == nullptr || m_Pool->GetVersion() == m_Fill.version)
    {
        return false;
    }
    m_Fill.version = m_Pool->GetVersion();
    const std::unordered_set<const kbObjectWithProperties*> pooled(m_Pool->GetObjects().begin(),
                                                                   m_Pool->GetObjects().end());
    const auto gone = [&pooled](const kbObjectWithProperties* o) { return pooled.count(o) == 0; };
    const auto drop = [&gone](std::vector<kbObjectWithProperties*>& list, std::size_t from)
    {
        const auto start = list.begin() + static_cast<std::ptrdiff_t>(from);
        const auto kept = std::remove_if(start, list.end(), gone);
        const bool lost = kept != list.end();
        list.erase(kept, list.end());
        return lost;
    };
    // Candidates before this index have already been filtered and passed on to the pending lists.
    drop(m_Fill.candidates, m_Fill.nextCandidate);
    bool sortLost = false;
    for (int i = m_Fill.category; i < CategoryCount; ++i)
    {
        // In the append phase the entries before next already have items, and OnObjectDeleted
        // deals with those. With next at 64, the search starts at index 64; in a list not yet
        // being appended it starts at 0.
        const bool appending = i == m_Fill.category && !m_Fill.sorting;
        const bool lost = drop(m_Fill.pending[i], appending ? m_Fill.next : 0);
        // Later categories have not begun sorting, and removal keeps the order of a list already
        // sorted, so neither needs a new sort.
        sortLost = sortLost || (lost && !appending && i == m_Fill.category);
    }
    return sortLost;
}

// Does one timed part of the work and returns whether more is left. The state in m_Fill moves
// through three stages: filtering the candidates into categories, then for each category in turn
// sorting its list and appending its items. The clock is read between steps, so a slice can run
// over by the length of one step.
bool tsResourceTree::RebuildSlice()
{
    if (!m_Fill.active)
    {
        return false;
    }
    // Some other change of the tree is under way; the slice is put off, not lost.
    if (m_Busy)
    {
        m_FillTimer.StartAfterIdle();
        return true;
    }
    if (DropGoneCandidates())
    {
        // What was sorted of this category may hold order against a gone object.
        m_Fill.sort = ResourceTreeSort(m_Fill.pending[m_Fill.category]);
    }
    const wxLongLong start = wxGetLocalTimeMillis();
    const auto spent = [&start] { return wxGetLocalTimeMillis() - start >= SliceMs; };
    Freeze();
    m_Busy = true;
    bool more = true;
    while (more && !spent())
    {
        if (m_Fill.nextCandidate < m_Fill.candidates.size())
        {
            // Filtered and put into their categories a block at a time.
            const std::size_t from = m_Fill.nextCandidate;
            // 3000 candidates are taken as 0 to 1024, 1024 to 2048 and 2048 to 3000.
            const std::size_t to = std::min(from + 1024, m_Fill.candidates.size());
            kbObjectWithPropertiesPool passed;
            if (m_Fill.filter)
            {
                m_Fill.filter(m_Fill.candidates, from, to, passed);
            }
            else
            {
                passed.assign(m_Fill.candidates.begin() + static_cast<std::ptrdiff_t>(from),
                              m_Fill.candidates.begin() + static_cast<std::ptrdiff_t>(to));
            }
            m_Fill.nextCandidate = to;
            for (kbObjectWithProperties* object : passed)
            {
                const int category = CategoryOf(object->GetElementName());
                if (category >= 0)
                {
                    m_Fill.pending[category].push_back(object);
                }
            }
            if (m_Fill.nextCandidate >= m_Fill.candidates.size())
            {
                // Assigning an empty list frees the memory and ends the filter stage, after which
                // the first category can be sorted.
                m_Fill.candidates = kbObjectWithPropertiesPool();
                m_Fill.nextCandidate = 0;
                m_Fill.sort = ResourceTreeSort(m_Fill.pending[0]);
            }
            continue;
        }
        if (m_Fill.category >= CategoryCount)
        {
            more = false;
            break;
        }
        std::vector<kbObjectWithProperties*>& pending = m_Fill.pending[m_Fill.category];
        if (m_Fill.sorting)
        {
            if (m_Fill.sort.Done())
            {
                m_Fill.sorting = false;
                m_Fill.next = 0;
            }
            else
            {
                m_Fill.sort.Step();
            }
            continue;
        }
        // Appended in blocks, the clock read between them.
        const std::size_t to = std::min(m_Fill.next + 64, pending.size());
        // A list of 150 objects goes in as blocks of 64, 64 and 22. The position stays in m_Fill,
        // so the next slice carries on where this one stopped.
        for (; m_Fill.next < to; ++m_Fill.next)
        {
            kbObjectWithProperties* object = pending[m_Fill.next];
            if (AppendObject(object, m_Fill.category).IsOk())
            {
                m_Order[m_Fill.category].push_back(object);
            }
        }
        // An empty category gets here at once with next at 0 and is passed over.
        if (m_Fill.next >= pending.size())
        {
            pending = std::vector<kbObjectWithProperties*>();
            ++m_Fill.category;
            m_Fill.sorting = true;
            if (m_Fill.category < CategoryCount)
            {
                m_Fill.sort = ResourceTreeSort(m_Fill.pending[m_Fill.category]);
            }
        }
    }
    // Time running out leaves more true, even when the last category has just been finished; one
    // further slice then does this closing step.
    if (!more)
    {
        m_Fill = Fill();
        // From here on the lists mirror the children again and InsertObjects accepts objects.
        m_OrderValid = true;
        RestoreExpansion();
    }
    m_Busy = false;
    Thaw();
    if (more)
    {
        m_FillTimer.StartAfterIdle();
    }
    return more;
}

// Adds the item after the category's existing children, so callers must come in sorted order. An
// invalid id means the object made no item; it is then not listened to, and callers keep it out of
// the order list.
wxTreeItemId tsResourceTree::AppendObject(kbObjectWithProperties* object, int category)
{
    const Category& c = kCategories[category];
    wxTreeItemId item;
    if (c.addsItself)
    {
        // The invalid third argument asks for a new item; an existing item there would be
        // relabelled instead.
        item = object->AddTreeItem(this, m_Categories[category], wxTreeItemId());
    }
    else
    {
        const wxString label = c.treeLabel ? TreeLabel(*object) : NameValue(*object);
        item = AppendItem(m_Categories[category], label, -1, -1, new tsTreeItemData(0, object));
    }
    if (item.IsOk())
    {
        // Only objects with an item are listened to: ForgetObjects must reach them all.
        Listen(object, item, category);
    }
    return item;
}

// Finds the place by binary search in the order list and uses it as the child position, which is
// right only while the two mirror each other.
wxTreeItemId tsResourceTree::InsertSorted(kbObjectWithProperties* object, int category)
{
    std::deque<kbObjectWithProperties*>& order = m_Order[category];
    // The upper bound puts an object after its equals, as the stable sort does: among keys 1, 3,
    // 3, 7 a new 3 goes to index 3.
    const auto at = std::upper_bound(order.begin(), order.end(), object,
                                     [](kbObjectWithProperties* a, kbObjectWithProperties* b)
                                     { return a->Compare(b) < 0; });
    const auto index = static_cast<size_t>(at - order.begin());
    const Category& c = kCategories[category];
    const wxTreeItemId parent = m_Categories[category];
    wxTreeItemId item;
    if (c.addsItself)
    {
        // The object labels the item it is given; its own add would append at the end.
        const int image = object->GetTreeImage(0);
        item = InsertItem(parent, index, wxString(), image, image, new tsTreeItemData(0, object));
        const wxTreeItemId own = object->AddTreeItem(this, parent, item);
        if (own != item)
        {
            // It would not take the item: as in a rebuild, it shows what it added itself, and
            // the order lists no longer mirror the children.
            Delete(item);
            item = own;
            m_OrderValid = false;
            if (item.IsOk())
            {
                Listen(object, item, category);
            }
            return item;
        }
    }
    else
    {
        const wxString label = c.treeLabel ? TreeLabel(*object) : NameValue(*object);
        item = InsertItem(parent, index, label, -1, -1, new tsTreeItemData(0, object));
    }
    if (item.IsOk())
    {
        Listen(object, item, category);
        // Entered only once the item exists, so that list and children grow together.
        order.insert(at, object);
    }
    return item;
}

void tsResourceTree::Listen(kbObjectWithProperties* object, const wxTreeItemId& item, int category)
{
    // An item shows the label and the status picture, which a text-only refresh leaves.
    object->AddReference(this, false);
    m_Items[object] = item;
    // Keyed by the base address, which is all a deletion event can still offer. The object pointer
    // and category are stored beside it because neither can be asked of an object that is being
    // destroyed.
    m_Senders[static_cast<const wxObject*>(object)] = Listened{object, category};
}

// Returns false, with nothing inserted, when the order lists cannot be relied on or the tree is
// busy; the caller then has to rebuild. Objects of no category, and those that already have an
// item, are passed over and do not make it fail.
bool tsResourceTree::InsertObjects(const kbObjectWithPropertiesPool& objects)
{
    if (!m_OrderValid || !m_Root.IsOk() || m_Busy)
    {
        return false;
    }
    const bool froze = !IsFrozen();
    if (froze)
    {
        Freeze();
    }
    m_Busy = true;
    for (kbObjectWithProperties* object : objects)
    {
        const int category = CategoryOf(object->GetElementName());
        if (category >= 0 && m_Items.find(object) == m_Items.end())
        {
            InsertSorted(object, category);
        }
    }
    m_Busy = false;
    if (froze && IsFrozen())
    {
        Thaw();
    }
    return true;
}

// Serves the tree control's own sorting of children. Items without an object, such as the
// categories, count as equal.
int tsResourceTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second)
{
    kbObjectWithProperties* a = GetItemObject(first);
    kbObjectWithProperties* b = GetItemObject(second);
    if (a == nullptr || b == nullptr)
    {
        return 0;
    }
    return a->Compare(b);
}

// Deselects every object of the old selection; OnSelectionChanged then selects those of the new
// one. When C is added to A and B, the first two are deselected here and all three are selected
// afterwards.
void tsResourceTree::OnSelectionChanging(wxTreeEvent&)
{
    if (m_Busy)
    {
        return;
    }
    wxArrayTreeItemIds selected;
    GetSelections(selected);
    for (const wxTreeItemId item : selected)
    {
        if (IsObjectItem(item))
        {
            // Keeps the object's deselect notice from changing the items while the control is in
            // the middle of its own change.
            m_Busy = true;
            GetItemObject(item)->SetSelected(false, true);
            m_Busy = false;
        }
    }
}

void tsResourceTree::OnSelectionChanged(wxTreeEvent&)
{
    if (m_Busy)
    {
        return;
    }
    const int scroll = GetScrollPos(wxVERTICAL);
    // Set instead of m_Busy, so that object notices still reach SyncObjectToItem, which then
    // leaves items in closed categories alone.
    m_Syncing = true;
    const bool froze = !IsFrozen();
    if (froze)
    {
        Freeze();
    }
    wxArrayTreeItemIds selected;
    GetSelections(selected);
    for (const wxTreeItemId item : selected)
    {
        if (IsObjectItem(item))
        {
            GetItemObject(item)->SetSelected(true, true);
        }
    }
    if (froze)
    {
        Thaw();
    }
    m_Syncing = false;
    SetScrollPos(wxVERTICAL, scroll);
}

// Carries an object's selection over to its item without opening or closing the category for the
// user. Objects without an item are ignored.
void tsResourceTree::SyncObjectToItem(wxCommandEvent& event, bool select)
{
    if (m_Busy)
    {
        return;
    }
    const wxTreeItemId item =
        FindObjectItem(static_cast<kbObjectWithProperties*>(event.GetEventObject()));
    if (!item.IsOk())
    {
        return;
    }
    const wxTreeItemId parent = GetItemParent(item);
    if (parent == m_Root)
    {
        return;
    }
    const bool froze = !IsFrozen();
    if (froze)
    {
        Freeze();
    }
    const bool expanded = IsExpanded(parent);
    // Selecting an item inside a closed category would open it while the user's own selection is
    // being applied.
    if (select && m_Syncing && !expanded)
    {
        if (froze)
        {
            Thaw();
        }
        return;
    }
    // Without the flag, the selection events of SelectItem would go back to the objects and start
    // the round again.
    m_Busy = true;
    if (IsSelected(item) != select)
    {
        SelectItem(item, select);
    }
    // Selecting an item opens its category; put it back as it was.
    if (expanded && !IsExpanded(parent))
    {
        Expand(parent);
    }
    else if (!expanded && IsExpanded(parent))
    {
        Collapse(parent);
    }
    // While syncing, the tree's own selection handler froze it and thaws it.
    if (froze)
    {
        Thaw();
    }
    m_Busy = false;
}

void tsResourceTree::OnObjectSelected(wxCommandEvent& event)
{
    SyncObjectToItem(event, true);
}

void tsResourceTree::OnObjectDeselected(wxCommandEvent& event)
{
    SyncObjectToItem(event, false);
}

void tsResourceTree::OnObjectRelabel(wxCommandEvent& event)
{
    // An item shows a label and a picture: a refresh of list texts leaves both as they are.
    if (event.GetEventType() == kbEVT_OBJECT_REFRESH && event.GetInt() == kbREFRESH_TEXTS_ONLY)
    {
        return;
    }
    auto* object = dynamic_cast<kbObjectWithProperties*>(event.GetEventObject());
    const wxTreeItemId item = FindObjectItem(object);
    if (object != nullptr && item.IsOk())
    {
        // Given its present item, the object renews that one instead of adding another, and the
        // item keeps its place among the children.
        object->AddTreeItem(this, GetItemParent(item), item);
    }
}

void tsResourceTree::OnObjectDeleted(wxCommandEvent& event)
{
    // Only the base part is left of the sender: found by its address, never called.
    const auto* sender = event.GetEventObject();
    const auto listened = m_Senders.find(sender);
    if (listened != m_Senders.end())
    {
        // Copied out first, because erasing the entry ends the life of what the iterator points
        // to.
        const kbObjectWithProperties* gone = listened->second.object;
        const int category = listened->second.category;
        m_Senders.erase(listened);
        const auto it = m_Items.find(gone);
        const wxTreeItemId item = it != m_Items.end() ? it->second : wxTreeItemId();
        if (it != m_Items.end())
        {
            m_Items.erase(it);
        }
        // The list entry goes along with the item, so that later entries keep the same index as
        // their children.
        if (category >= 0 && category < CategoryCount)
        {
            std::deque<kbObjectWithProperties*>& order = m_Order[category];
            const auto at = std::find(order.begin(), order.end(), gone);
            if (at != order.end())
            {
                order.erase(at);
            }
        }
        if (!m_Busy && item.IsOk())
        {
            m_Busy = true;
            // Deleting a selected item can raise selection events, which must not reach the
            // remaining objects from here.
            Delete(item);
            m_Busy = false;
        }
    }
    if (m_Pool != nullptr && sender == m_Pool)
    {
        m_Pool = nullptr;
    }
}

// Builds the menu for the item under the pointer, or for the first selected one when there is
// none. Returns null when nothing is selected. The item is kept in m_ContextItem, because the
// command arrives later, in RunMenuCommand.
std::unique_ptr<wxMenu> tsResourceTree::BuildContextMenu(const wxTreeItemId& at)
{
    wxArrayTreeItemIds selected;
    if (GetSelections(selected) == 0)
    {
        return nullptr;
    }
    m_ContextItem = at.IsOk() ? at : selected[0];
    auto menu = std::make_unique<wxMenu>();
    menu->Append(PrintId, _("Print"));
    wxTreeItemId category = m_ContextItem;
    // The tree has two levels below the root, so one step up from an object reaches its category.
    if (GetItemParent(category) != m_Root)
    {
        category = GetItemParent(category);
    }
    for (const CategoryEntry& entry : kEntries)
    {
        if (category == m_Categories[entry.category])
        {
            menu->Append(entry.id, wxGetTranslation(entry.label));
        }
    }
    // A category item has no object and so gets neither Remove nor object commands.
    if (kbObjectWithProperties* object = GetItemObject(m_ContextItem))
    {
        menu->Append(RemoveId, _("Remove"));
        object->AddMenuItems(menu.get());
    }
    return menu;
}

void tsResourceTree::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint position = event.GetPosition();
    // A menu opened from the keyboard brings no position, so the pointer's is used.
    if (position == wxDefaultPosition)
    {
        position = wxGetMousePosition();
    }
    int flags = 0;
    const wxTreeItemId item = HitTest(ScreenToClient(position), flags);
    std::unique_ptr<wxMenu> menu = BuildContextMenu(item);
    if (menu != nullptr)
    {
        PopupMenu(menu.get());
    }
}

void tsResourceTree::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event);
}

// Sorts commands by id: first the category range, then Remove, which acts on the whole selection,
// and last anything else, which goes to the object of m_ContextItem.
void tsResourceTree::RunMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id >= FirstCategoryCommandId && id <= LastCategoryCommandId)
    {
        if (m_Hooks.categoryCommand)
        {
            // The number is an offset among the commands, not a category index: Capture Scene
            // (208) lies 5 after Add Fixture (203), while Scenes is category 6.
            m_Hooks.categoryCommand(id - FirstCategoryCommandId, wxGetMousePosition());
        }
        return;
    }
    if (id == RemoveId)
    {
        wxArrayTreeItemIds selected;
        GetSelections(selected);
        // Collected before anything is removed, since a removal can delete tree items and make the
        // remaining ids in the selection invalid.
        kbObjectWithPropertiesPool objects;
        for (const wxTreeItemId item : selected)
        {
            if (kbObjectWithProperties* object = GetItemObject(item))
            {
                objects.push_back(object);
            }
        }
        for (kbObjectWithProperties* object : objects)
        {
            if (m_Pool != nullptr)
            {
                m_Pool->Remove(object, true, true, false);
            }
        }
        return;
    }
    if (kbObjectWithProperties* object = GetItemObject(m_ContextItem))
    {
        object->OnMenuCommand(event, this);
    }
}

void tsResourceTree::OnItemActivated(wxTreeEvent& event)
{
    ActivateItem(event.GetItem());
}

// An object opens its own view. A category opens a page listing its objects: for Universes the
// page has that name and the filter "GenericDescription==Universe". Without a tab panel from the
// hook nothing opens.
void tsResourceTree::ActivateItem(const wxTreeItemId& item)
{
    if (!item.IsOk())
    {
        return;
    }
    if (kbObjectWithProperties* object = GetItemObject(item))
    {
        object->OpenView();
        return;
    }
    if (GetItemParent(item) != m_Root)
    {
        return;
    }
    int index = -1;
    for (int i = 0; i < CategoryCount; ++i)
    {
        if (m_Categories[i] == item)
        {
            index = i;
        }
    }
    if (index < 0)
    {
        return;
    }
    DebugPrint("Category Item Activated");
    tsTabPanel* panel = nullptr;
    if (m_Hooks.tabPanel)
    {
        panel = m_Hooks.tabPanel();
    }
    if (panel == nullptr)
    {
        return;
    }
    tsTabInfo info;
    info.m_Name = CategoryName(index);
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Filter = CategoryFilter(index);
    panel->Freeze();
    panel->CreatePage(info, -2);
    panel->Thaw();
}

void tsResourceTree::OnBeginDrag(wxTreeEvent&)
{
    DragSelection();
}

// Puts the selected objects into the global list that drop targets read, then runs the drag. The
// list is cleared right after, so a runDrag hook must not return before the drop has been handled.
void tsResourceTree::DragSelection()
{
    wxArrayTreeItemIds selected;
    if (GetSelections(selected) == 0)
    {
        return;
    }
    gDraggedObjects.clear();
    for (const wxTreeItemId item : selected)
    {
        if (kbObjectWithProperties* object = GetItemObject(item))
        {
            gDraggedObjects.push_back(object);
        }
    }
    if (m_Hooks.runDrag)
    {
        m_Hooks.runDrag();
    }
    else
    {
        DragTextSource::Run(this);
    }
    gDraggedObjects.clear();
}
