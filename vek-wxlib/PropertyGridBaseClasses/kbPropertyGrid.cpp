/*
 * Keeps a set of objects and the cells built from their properties in step, in both directions.
 * Adding or removing an object marks the cells as stale; the next UpdateView rebuilds them, or,
 * with no rebuild due, copies in values changed elsewhere. An edit goes the other way: ApplyEdit
 * writes the cell into the shown objects and posts a change event for each. Cells and properties
 * find each other by name, and a rebuild frees the cells, so no cell pointer may be relied on
 * across one. m_UpdatesSuspended holds refreshes back while an edit is under way.
 */
#include "PropertyGridBaseClasses/kbPropertyGrid.h"

#include <algorithm>
#include <set>
#include <typeinfo>
#include <vector>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"

namespace
{
// The property of the object that may fill or take the cells the shown property built: one of
// the same name and of the same kind. A same-named property of another kind (a switch's port
// beside a node's) lays its cells out its own way and cannot read or fill these.
kbProperty* SameKindProperty(const kbObjectWithProperties& object, const kbProperty& shown,
                             const wxString& name)
{
    // The null test has to come first, since typeid of a dereferenced null pointer throws
    // std::bad_typeid. The comparison is of exact dynamic types: a class derived from the shown
    // property's class does not match.
    kbProperty* other = object.FindProperty(name);
    return other != nullptr && typeid(*other) == typeid(shown) ? other : nullptr;
}
} // namespace

kbPropertyGrid::kbPropertyGrid() : m_RefreshTimer(this, kRefreshTimerId)
{
    BindEvents();
}

kbPropertyGrid::kbPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style, const wxString& name)
    : wxPropertyGrid(parent, id, position, size, style | wxFULL_REPAINT_ON_RESIZE, name),
      m_RefreshTimer(this, kRefreshTimerId)
{
    SetUnspecifiedValueAppearance(wxPGCell("<..>"));
    // Its idle handler commits an edit when the focus leaves and deletes what it removed;
    // the program may send idle events only to the windows that ask for them.
    SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS | wxWS_EX_PROCESS_IDLE);
    SetWindowStyle(wxPG_NO_INTERNAL_BORDER);
    BindEvents();
    // Started last, once the timer handler is bound. m_RebuildPending begins as true, so the first
    // refresh does a full rebuild even if no object was added.
    m_RefreshTimer.Start(kRefreshIntervalMs);
}

kbPropertyGrid::~kbPropertyGrid()
{
    // Stopped first, so that no tick asks for a refresh while the grid is being taken apart.
    m_RefreshTimer.Stop();
    // Objects outlive the grid: none may keep sending to it.
    for (kbObjectWithProperties* object : m_Objects)
    {
        object->RemoveReference(this);
    }
    m_Objects.clear();
}

void kbPropertyGrid::BindEvents()
{
    // None of the handlers below calls Skip, so these events end at the grid and do not climb to
    // its parent windows.
    Bind(wxEVT_PG_CHANGED, &kbPropertyGrid::OnPGChanged, this);
    Bind(wxEVT_PG_RIGHT_CLICK, &kbPropertyGrid::OnPGRightClick, this);
    Bind(wxEVT_PG_ITEM_EXPANDED, &kbPropertyGrid::OnPGItemExpanded, this);
    Bind(wxEVT_PG_ITEM_COLLAPSED, &kbPropertyGrid::OnPGItemCollapsed, this);
    Bind(kbEVT_OBJECT_DELETED, &kbPropertyGrid::OnObjectDeleted, this);
    Bind(kbEVT_PROPERTY_CHANGED, &kbPropertyGrid::OnObjectPropertyChanged, this);
    // The grid follows property changes only; left unhandled, an object's refresh would climb
    // the whole window chain, where nothing takes it.
    Bind(kbEVT_OBJECT_REFRESH, [](wxCommandEvent&) {});
    Bind(wxEVT_TIMER, &kbPropertyGrid::OnRefreshTimer, this, kRefreshTimerId);
}

// An object counts as shown from AddObject on, even before its cells exist. Addresses alone are
// compared, so the pointer is never followed.
bool kbPropertyGrid::IsShowing(const kbObjectWithProperties* object) const
{
    return std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end();
}

void kbPropertyGrid::AddObject(kbObjectWithProperties* object)
{
    if (object == nullptr || IsShowing(object))
    {
        return;
    }
    // The early return above for an object already in the list keeps this at one reference per
    // list entry, which the single RemoveReference on leaving relies on.
    object->AddReference(this, false);
    m_Objects.push_back(object);
    m_RebuildPending = true;
}

// The cells stay until the next rebuild. Without unregister the object itself is not touched, just
// its address compared, which OnObjectDeleted depends on.
bool kbPropertyGrid::RemoveObject(kbObjectWithProperties* object, bool unregister)
{
    if (object == nullptr)
    {
        return false;
    }
    if (unregister)
    {
        object->RemoveReference(this);
    }
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    if (it == m_Objects.end())
    {
        return false;
    }
    m_Objects.erase(it);
    m_RebuildPending = true;
    return true;
}

void kbPropertyGrid::ClearObjects()
{
    Clear();
    // Clear has just freed the cells. A new cell could be given the same address and then be
    // mistaken for the edited one in OnObjectPropertyChanged.
    m_LastEditedCell = nullptr;
    // The objects may be deleted after the grid: none may keep it among its listeners.
    for (kbObjectWithProperties* object : m_Objects)
    {
        object->RemoveReference(this);
    }
    m_Objects.clear();
}

void kbPropertyGrid::GetShownObjects(kbObjectWithPropertiesPool& list) const
{
    // Appends to the list; what the caller already had in it stays.
    list.insert(list.end(), m_Objects.begin(), m_Objects.end());
}

void kbPropertyGrid::OnRefreshTimer(wxTimerEvent&)
{
    UpdateView();
}

void kbPropertyGrid::UpdateView()
{
    // The timer can tick while the change question of an edit is open. A rebuild at that moment
    // would free the cell ApplyEdit is still working with.
    if (m_UpdatesSuspended)
    {
        return;
    }
    if (m_RebuildPending)
    {
        if (m_UpdateOnlyWhenShown && !IsShownOnScreen())
        {
            // Kept for when the grid shows again: cells of objects no longer shown would
            // send the next edit to the wrong objects.
            return;
        }
        // Cleared before the rebuild starts, so that a request made while it runs stays pending
        // for the next refresh.
        m_RebuildPending = false;
        // An empty list goes to ShowCommonProperties as well, which then just empties the grid.
        if (m_Objects.size() == 1)
        {
            ShowObject(m_Objects.front());
        }
        else
        {
            ShowCommonProperties();
        }
        return;
    }
    for (kbObjectWithProperties* object : m_Objects)
    {
        // Changes this grid made itself are already in the cells. One object changed from
        // elsewhere is enough, since RefreshValues goes through all objects at once.
        if (object->IsModified() && object->GetLastChanger() != static_cast<void*>(this))
        {
            RefreshValues();
            break;
        }
    }
}

void kbPropertyGrid::BeginRebuild()
{
    m_HiddenForRebuild = IsShown();
    if (m_HiddenForRebuild)
    {
        Hide();
    }
    // A rebuild frees every cell; the remembered one may not be compared after it.
    m_LastEditedCell = nullptr;
    // Counted at the start, so emptying the cells for a list without objects counts as a rebuild
    // too.
    ++m_RebuildCount;
}

void kbPropertyGrid::EndRebuild()
{
    if (m_HiddenForRebuild)
    {
        Show();
    }
    m_HiddenForRebuild = false;
}

// Flags are only put on here, never taken off, which suits a cell that was just built.
// RefreshValues is where a cell is enabled or shown again.
void kbPropertyGrid::ApplyCellFlags(wxPGProperty* cell, const kbProperty* property)
{
    if (property->HasFlag(kbPROP_DISABLED))
    {
        DisableProperty(cell);
    }
    if (property->HasFlag(kbPROP_HIDDEN))
    {
        HideProperty(cell, true, wxPG_RECURSE);
    }
    if (property->HasFlag(kbPROP_PASSWORD))
    {
        SetPropertyAttribute(cell, wxPG_STRING_PASSWORD, true);
    }
}

void kbPropertyGrid::ShowObject(kbObjectWithProperties* object)
{
    if (object == nullptr || (m_UpdateOnlyWhenShown && !IsShownOnScreen()))
    {
        return;
    }
    // The scroll position has to be read before Clear and restored once the cells are back,
    // otherwise the view would jump at each rebuild.
    m_SavedViewState = SaveEditableState(wxPropertyGridInterface::ScrollPosState);
    BeginRebuild();
    Clear();
    for (kbProperty* property : object->GetProperties())
    {
        wxPGProperty* cell = property->AddPropertyToPropertyGrid(this);
        // A property may answer null for its cell; it then has no place in the grid and its flags
        // are not applied.
        if (cell == nullptr)
        {
            continue;
        }
        ApplyCellFlags(cell, property);
        if (property->m_Expanded)
        {
            Expand(cell);
        }
    }
    CollapseHeadings(object);
    RestoreEditableState(m_SavedViewState);
    EndRebuild();
}

// Builds a cell for each property of the first object, then offers it to every object in turn, the
// first included. If two objects are shown and the second has no "Port", the cell for "Port" is
// built, filled from the first object and deleted again when the second is reached. What is left
// is what all of them share.
void kbPropertyGrid::ShowCommonProperties()
{
    if (m_UpdateOnlyWhenShown && !IsShownOnScreen())
    {
        return;
    }
    BeginRebuild();
    m_SavedViewState = SaveEditableState(wxPropertyGridInterface::ScrollPosState);
    Clear();
    if (!m_Objects.empty())
    {
        for (kbProperty* property : m_Objects.front()->GetProperties())
        {
            wxPGProperty* cell = property->AddPropertyToPropertyGrid(this);
            if (cell == nullptr)
            {
                continue;
            }
            ApplyCellFlags(cell, property);
            for (kbObjectWithProperties* object : m_Objects)
            {
                kbProperty* other = SameKindProperty(*object, *property, property->GetName());
                if (other == nullptr)
                {
                    if (cell->IsCategory())
                    {
                        HideProperty(cell, true, wxPG_RECURSE);
                    }
                    else
                    {
                        DeleteProperty(cell);
                    }
                    // The cell may be freed by now, so the remaining objects must not be tried on
                    // it.
                    break;
                }
                // No values are compared at this point; each object's property is handed the same
                // cell and does its own update on it.
                other->UpdatePGProperty(cell);
                if (!cell->IsCategory())
                {
                    // Sub-value cells (positions and other multi-value kinds) compare
                    // themselves.
                    for (unsigned int i = 0; i < cell->GetChildCount(); ++i)
                    {
                        other->UpdatePGProperty(cell->Item(i));
                    }
                }
            }
        }
        CollapseHeadings(m_Objects.front());
        RestoreEditableState(m_SavedViewState);
    }
    EndRebuild();
}

void kbPropertyGrid::RefreshValues()
{
    if (m_Objects.empty())
    {
        return;
    }
    for (auto it = GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
    {
        wxPGProperty* cell = *it;
        const wxString name = cell->GetName();
        bool differs = false;
        kbProperty* firstProperty = nullptr;
        std::uint32_t firstFlags = 0;
        for (kbObjectWithProperties* object : m_Objects)
        {
            // The first object provides the value and flags that the others are measured against.
            // With values 5 and 7, the second object sets differs and a cell still holding a value
            // becomes unspecified. Equal values with different flags count as a difference too,
            // while an object without the property does not.
            kbProperty* property = object->FindProperty(name);
            if (object == m_Objects.front())
            {
                firstProperty = property;
                firstFlags = property != nullptr ? property->m_Flags : 0;
            }
            else if (property != nullptr && firstProperty != nullptr &&
                     (firstProperty->CompareValue(property) != 0 ||
                      property->m_Flags != firstFlags))
            {
                differs = true;
            }
            if (differs && !cell->IsValueUnspecified())
            {
                cell->SetValueToUnspecified();
                RefreshProperty(cell);
                continue;
            }
            if (object->IsModified() && property != nullptr && property->m_Changed)
            {
                const wxVariant value = property->GetVariant();
                // Setting a null variant would make the cell unspecified, so a property without a
                // variant value leaves the cell as it is.
                if (!value.IsNull())
                {
                    cell->SetValue(value);
                    EnableProperty(cell, !property->HasFlag(kbPROP_DISABLED));
                    const bool hide = property->HasFlag(kbPROP_HIDDEN);
                    if (cell->HasFlag(wxPG_PROP_HIDDEN) != hide)
                    {
                        HideProperty(cell, hide);
                    }
                    RefreshProperty(cell);
                }
            }
            if (property != nullptr)
            {
                property->m_Changed = false;
            }
        }
    }
    // The modified marks are reset after the whole walk, because every cell above tests
    // IsModified; resetting them earlier would leave later cells with old values.
    for (kbObjectWithProperties* object : m_Objects)
    {
        object->SetModifiedBy(nullptr, false);
    }
}

void kbPropertyGrid::RefreshObjectValues(kbObjectWithProperties* object)
{
    if (object == nullptr || (m_UpdateOnlyWhenShown && !IsShownOnScreen()))
    {
        return;
    }
    m_SavedViewState = SaveEditableState(wxPropertyGridInterface::ScrollPosState);
    // Cells are collected first and deleted after the walk, since deleting one under the iterator
    // would break it. The set lets children of a collected cell be passed over: they are freed
    // with their parent and must not be deleted a second time.
    std::vector<wxPGProperty*> drop;
    std::set<wxPGProperty*> dropped;
    for (auto it = GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    {
        wxPGProperty* cell = *it;
        // Children of a cell that goes away go with it.
        bool parentDropped = false;
        for (wxPGProperty* p = cell->GetParent(); p != nullptr; p = p->GetParent())
        {
            parentDropped = parentDropped || dropped.count(p) != 0;
        }
        if (parentDropped)
        {
            continue;
        }
        kbProperty* property = object->FindProperty(cell->GetName());
        const kbProperty* shown =
            m_Objects.empty() ? nullptr : m_Objects.front()->FindProperty(cell->GetName());
        // The kind is judged against the first shown object. With nothing shown, or no such
        // property there, finding the name is enough.
        if (property != nullptr && shown != nullptr)
        {
            property = SameKindProperty(*object, *shown, cell->GetName());
        }
        if (property == nullptr)
        {
            drop.push_back(cell);
            dropped.insert(cell);
            continue;
        }
        property->UpdatePGProperty(cell);
    }
    for (wxPGProperty* cell : drop)
    {
        DeleteProperty(cell);
    }
}

void kbPropertyGrid::CollapseHeadings(kbObjectWithProperties* object)
{
    // A heading can only be collapsed once its cells are under it.
    for (kbProperty* property : object->GetProperties())
    {
        const auto* heading = dynamic_cast<const kbCategoryProperty*>(property);
        if (heading == nullptr || heading->IsExpanded())
        {
            continue;
        }
        // A heading whose cell was never added or has been deleted gives null here and is passed
        // over.
        if (wxPGProperty* cell = GetPropertyByName(heading->GetName()))
        {
            Collapse(cell);
        }
    }
}

bool kbPropertyGrid::ConfirmEdit(wxPGProperty* cell, const wxString& name)
{
    for (kbObjectWithProperties* object : m_Objects)
    {
        kbProperty* property = object->FindProperty(name);
        if (property != nullptr && property->HasFlag(kbPROP_ASK))
        {
            // One question stands for all objects, however many want it asked. Any answer but wxOK
            // refuses the edit.
            return kbShowMessage(property->GetChangeQuestion(cell), wxGetTranslation("Warning"),
                                 wxOK | wxCANCEL | wxICON_WARNING) == wxOK;
        }
    }
    return true;
}

void kbPropertyGrid::ApplyEdit(wxPGProperty* cell)
{
    if (m_Objects.empty() || cell == nullptr)
    {
        return;
    }
    const wxString name = cell->GetName();
    // Remembered so that OnObjectPropertyChanged can scroll back to where the user was editing.
    m_EditViewStart = GetViewStart();
    // Asked before any object changes, so that a Cancel leaves every object as it was.
    m_UpdatesSuspended = true;
    const bool confirmed = ConfirmEdit(cell, name);
    m_UpdatesSuspended = false;
    if (!confirmed)
    {
        // Rebuilding from the unchanged objects discards the typed value. It also frees cell, so
        // nothing may use it after this.
        ShowCommonProperties();
        return;
    }
    // Without a controller of its own the grid opens the step where the values go, so that
    // they never join an older step.
    kbUndoController* objectUndo = m_Objects.front()->GetUndoController();
    kbUndoController* stepUndo = m_UndoController != nullptr ? m_UndoController : objectUndo;
    if (objectUndo != nullptr && stepUndo != nullptr)
    {
        stepUndo->BeginUndoStep();
    }
    m_LastEditedCell = cell;
    int position = 0;
    kbProperty* previous = nullptr;
    // A hook below may remove objects from the grid; only those still shown take the edit.
    const kbObjectWithPropertiesPool objects = m_Objects;
    for (kbObjectWithProperties* object : objects)
    {
        if (!IsShowing(object))
        {
            continue;
        }
        // Held for one object at a time. Each way out of this loop body has to lift it again, or
        // UpdateView would return early from then on.
        m_UpdatesSuspended = true;
        kbProperty* property = object->FindProperty(name);
        // A child cell named otherwise than its property's sub-value is the property's too.
        for (const wxPGProperty* up = cell->GetParent();
             property == nullptr && up != nullptr && !up->IsRoot() && !up->IsCategory();
             up = up->GetParent())
        {
            property = object->FindProperty(up->GetName());
        }
        if (property == nullptr)
        {
            m_UpdatesSuspended = false;
            continue;
        }
        if (kbUndoController* undo = object->GetUndoController())
        {
            // The old value has to be copied before SetValueFromPGProperty overwrites it.
            undo->AddUndoValue(property, property->GetValueCopy());
        }
        // Position counts the objects that had the property, not those in the list. With three
        // objects of which the second lacks it, the first gets 0 and no previous property, the
        // third gets 1 and the first one's property as previous.
        property->m_EditPosition = position;
        if (property->SetValueFromPGProperty(cell, previous))
        {
            // The cell holds the stored value; a password cell masks it itself.
            cell->SetValueFromString(property->GetValueText(kbVALUE_TEXT_CLEAR),
                                     wxPG_PROGRAMMATIC_VALUE);
            RefreshProperty(cell);
        }
        // Naming this grid as originator lets OnObjectPropertyChanged recognise its own edit and
        // not schedule a rebuild for it.
        object->PostEvent(kbEVT_PROPERTY_CHANGED, static_cast<void*>(this), property->m_Id,
                          wxString());
        if (property->HasFlag(kbPROP_TELL_OWNER))
        {
            object->OnPropertyChanged(property->GetName());
        }
        ++position;
        previous = property;
        m_UpdatesSuspended = false;
    }
}

void kbPropertyGrid::OnPGChanged(wxPropertyGridEvent& event)
{
    ApplyEdit(event.GetProperty());
}

void kbPropertyGrid::OnPGRightClick(wxPropertyGridEvent& event)
{
    wxPGProperty* cell = event.GetProperty();
    if (m_Objects.empty() || cell == nullptr)
    {
        return;
    }
    const wxString name = cell->GetName();
    // Walks a copy, because a property's right-click handler may change the shown set; the test
    // below then leaves out objects that were removed meanwhile.
    const kbObjectWithPropertiesPool objects = m_Objects;
    for (kbObjectWithProperties* object : objects)
    {
        if (!IsShowing(object))
        {
            continue;
        }
        if (kbProperty* property = object->FindProperty(name))
        {
            property->OnPGRightClick(this, name);
        }
    }
}

void kbPropertyGrid::SetExpandedFor(wxPropertyGridEvent& event, bool expanded)
{
    wxPGProperty* cell = event.GetProperty();
    if (m_Objects.empty() || cell == nullptr)
    {
        return;
    }
    // The state is handed to the properties because cells do not survive a rebuild, which asks the
    // properties again what to expand or collapse.
    for (kbObjectWithProperties* object : m_Objects)
    {
        if (kbProperty* property = object->FindProperty(cell->GetName()))
        {
            property->SetExpanded(expanded);
        }
    }
}

void kbPropertyGrid::OnPGItemExpanded(wxPropertyGridEvent& event)
{
    SetExpandedFor(event, true);
}

void kbPropertyGrid::OnPGItemCollapsed(wxPropertyGridEvent& event)
{
    SetExpandedFor(event, false);
}

void kbPropertyGrid::OnObjectDeleted(wxCommandEvent& event)
{
    // The sender is in its base destructor: compared by address only.
    const wxObject* sender = event.GetEventObject();
    for (kbObjectWithProperties* object : m_Objects)
    {
        if (static_cast<const wxObject*>(object) == sender)
        {
            // No unregistering, as the object is already being destroyed. The return must follow
            // at once, because the removal invalidates the loop's iterator.
            RemoveObject(object, false);
            return;
        }
    }
}

void kbPropertyGrid::OnObjectPropertyChanged(wxCommandEvent& event)
{
    Scroll(m_EditViewStart.x, m_EditViewStart.y);
    if (m_LastEditedCell != nullptr)
    {
        // The remembered cell may have been deleted since the edit, so it is looked up by address
        // among the living cells before it is used.
        for (auto it = GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
        {
            if (*it == m_LastEditedCell)
            {
                SelectProperty(m_LastEditedCell, false);
                break;
            }
        }
    }
    // The grid's own edits are already in its cells. An event that carries a text asks for no
    // rebuild either, whoever sent it.
    if (event.GetClientData() != static_cast<void*>(this) && event.GetString().empty())
    {
        m_RebuildPending = true;
    }
}
