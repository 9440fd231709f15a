/*
 * Keeps an object's properties as one flat list in which a category heading stands before its
 * members, and derives TLV ids, XML elements and columns from that order. AddProperty builds the
 * list in sequence, and the methods that save, load or compare walk it and leave the value itself
 * to each property. Selection changes are passed on as events and to the grid link. Tick handling
 * is not kept per object: it uses a flag per thread and one waker behind a mutex.
 */
#include "Object/kbObjectWithProperties.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <wx/listbase.h>
#include <wx/treebase.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbProperty.h"
#include "Object/kbPropertyGridLink.h"
#include "Object/kbTlvStream.h"
#include "Object/kbUndoController.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbObjectWithProperties, kbObjectWithReference);

kbObjectWithProperties::kbObjectWithProperties(kbPropertyGridLink* ownerGrid)
    : m_OwnerGrid(ownerGrid)
{
}

kbObjectWithProperties::~kbObjectWithProperties()
{
    // The undo entries of this object are taken out while it still exists, so that none is left
    // for an object that is gone.
    if (m_UndoController != nullptr)
    {
        m_UndoController->RemoveObjectEntries(this);
    }
    m_Properties.clear();
}

void kbObjectWithProperties::SendEvent(wxEventType type, void* clientData, int value, wxString text)
{
    // Changer and modified flag are set before the event goes out, so a handler already sees them.
    if (type == kbEVT_PROPERTY_CHANGED)
    {
        m_LastChanger = clientData;
        m_Modified = true;
    }
    kbObjectWithReference::SendEvent(type, clientData, value, text);
}

wxString kbObjectWithProperties::SpacesToUnderscores(const wxString& text)
{
    // Not Replace(" ", "_"): its narrow texts are converted through the locale at each call.
    if (text.find(L' ') == wxString::npos)
    {
        return text;
    }
    std::wstring out = text.ToStdWstring();
    std::replace(out.begin(), out.end(), L' ', L'_');
    return wxString(out);
}

// The order of calls matters: a property joins the category of the heading added last, and its TLV
// id restarts at 1 under each heading. After a first heading "Patch Data" (id 1), the next two
// properties get the category "Patch_Data" and the ids 1 and 2.
void kbObjectWithProperties::AddProperty(kbProperty* property)
{
    if (property == nullptr)
    {
        return;
    }
    int tlvId = 0;
    if (property->IsCategory())
    {
        m_CurrentCategory = SpacesToUnderscores(property->GetLabel());
        ++m_CategoryCounter;
        m_ItemCounter = 0;
        tlvId = m_CategoryCounter;
        property->SetCategory(m_CurrentCategory);
    }
    else
    {
        // One step: the texts are shared with the same property of the class's other objects.
        property->SetNameAndCategory(m_CurrentCategory, property->GetLabel(), m_CurrentCategory);
        ++m_ItemCounter;
        tlvId = m_ItemCounter;
    }
    property->m_TlvId = tlvId;
    if (property->GetOwner() == nullptr)
    {
        property->SetOwner(this);
    }
    // Must follow the naming above, because removal goes by name. A property whose name is already
    // in the list replaces the earlier one and moves to the end.
    RemoveProperty(property);
    m_Properties.push_back(property);
}

void kbObjectWithProperties::InsertPropertyInCategory(kbProperty* property,
                                                      const wxString& categoryLabel)
{
    if (property == nullptr)
    {
        return;
    }
    const auto heading = std::find_if(m_Properties.begin(), m_Properties.end(),
                                      [&](kbProperty* p)
                                      { return p->IsCategory() && p->GetName() == categoryLabel; });
    // Tested before anything is altered: with an unknown category the property is neither renamed
    // nor inserted.
    if (heading == m_Properties.end())
    {
        return;
    }
    RemoveProperty(property);
    const wxString category = SpacesToUnderscores(categoryLabel);
    // The same category text as AddProperty gives, so TLV and XML lookups find it.
    property->SetNameAndCategory(property->ToXmlName(categoryLabel), property->GetLabel(),
                                 category);
    if (!property->GetNames().IsXmlNameFromLabel())
    {
        property->UpdateXmlName(property->GetLabel());
    }
    if (property->GetOwner() == nullptr)
    {
        property->SetOwner(this);
    }
    // Searched again, since RemoveProperty may have erased an entry and made the first iterator
    // invalid.
    auto it = std::find_if(m_Properties.begin(), m_Properties.end(),
                           [&](kbProperty* p)
                           { return p->IsCategory() && p->GetName() == categoryLabel; });
    int count = 0;
    for (; it != m_Properties.end(); ++it)
    {
        ++count;
        // The first entry of another category, as a rule the next heading, marks the place.
        // Inserting in front of it keeps the members together, which GetCategoryProperties needs
        // because it stops at the next heading.
        if ((*it)->GetCategory() != category)
        {
            property->m_TlvId = count;
            m_Properties.insert(it, property);
            return;
        }
    }
    property->m_TlvId = count;
    m_Properties.push_back(property);
}

// Puts a new heading, without members, behind all of an existing category, that is in front of the
// heading that follows it. A heading whose name is already in the list is not added again.
void kbObjectWithProperties::InsertIntoCategory(kbProperty* heading,
                                                const wxString& existingCategory, bool setId)
{
    if (heading == nullptr)
    {
        return;
    }
    for (kbProperty* p : m_Properties)
    {
        if (p->IsCategory() && p->GetName() == heading->GetName())
        {
            return;
        }
    }
    heading->SetCategory(SpacesToUnderscores(heading->GetLabel()));
    if (heading->GetOwner() == nullptr)
    {
        heading->SetOwner(this);
    }
    int headings = 0;
    int total = 0;
    for (kbProperty* p : m_Properties)
    {
        total += p->IsCategory() ? 1 : 0;
    }
    bool afterNamed = false;
    for (auto it = m_Properties.begin(); it != m_Properties.end(); ++it)
    {
        if (!(*it)->IsCategory())
        {
            continue;
        }
        ++headings;
        if (afterNamed)
        {
            // With headings A, B and C and existingCategory A, the place is found at B: setId then
            // gives 2, the position among the headings, and otherwise the id is 4, one more than
            // their number.
            heading->m_TlvId = setId ? headings : total + 1;
            m_Properties.insert(it, heading);
            return;
        }
        afterNamed = (*it)->GetName() == existingCategory;
    }
    // Reached when the named category is the last one or does not exist; the heading then ends the
    // list.
    heading->m_TlvId = total + 1;
    m_Properties.push_back(heading);
}

void kbObjectWithProperties::RemoveProperty(kbProperty* property)
{
    if (property == nullptr)
    {
        return;
    }
    const wxString& name = property->GetName();
    // Goes by name and not by pointer, so the entry erased may be another property of the same
    // name.
    auto it = std::find_if(m_Properties.begin(), m_Properties.end(),
                           [&](kbProperty* p) { return p->GetName() == name; });
    if (it != m_Properties.end())
    {
        m_Properties.erase(it);
    }
}

kbProperty* kbObjectWithProperties::FindProperty(const wxString& name) const
{
    for (kbProperty* p : m_Properties)
    {
        // MatchesName covers the dotted names. The plain name of a multi-value property falls
        // through to the comparison below, so "Pos" and "Pos.x" both lead to the property "Pos".
        if (p->m_IsMulti && p->MatchesName(name))
        {
            return p;
        }
        // Lengths first: every object is searched by name when a list is filtered.
        const wxString& own = p->GetName();
        if (own.length() == name.length() && own == name)
        {
            return p;
        }
    }
    return nullptr;
}

kbProperty* kbObjectWithProperties::FindPropertyByLabel(const wxString& label) const
{
    for (kbProperty* p : m_Properties)
    {
        // Labels may repeat in different categories; the first in list order is returned.
        if (p->GetLabel() == label)
        {
            return p;
        }
    }
    return nullptr;
}

namespace
{
/// The property named by the text before the first dot, else by the whole name. A name without
/// a dot is searched once and not copied: lists filter every object of a pool by name.
const kbProperty* FindOwnOrSubValue(const kbObjectWithProperties& object, const wxString& name)
{
    const size_t dot = name.find('.');
    if (dot == wxString::npos)
    {
        return object.FindProperty(name);
    }
    const kbProperty* p = object.FindProperty(name.Left(dot));
    return p != nullptr ? p : object.FindProperty(name);
}
} // namespace

wxString kbObjectWithProperties::GetValueString(const wxString& name)
{
    const kbProperty* p = FindOwnOrSubValue(*this, name);
    return p != nullptr ? p->GetDisplayText() : wxString();
}

wxString kbObjectWithProperties::GetValueText(const wxString& name) const
{
    const kbProperty* p = FindOwnOrSubValue(*this, name);
    // An unknown name gives an empty text, just as an empty value does. Use FindProperty where the
    // two must be told apart.
    return p != nullptr ? p->GetValueText(0) : wxString();
}

wxString kbObjectWithProperties::GetValueTextByLabel(const wxString& label) const
{
    const kbProperty* p = FindPropertyByLabel(label);
    return p != nullptr ? p->GetValueText(0) : wxString();
}

kbPropertyList& kbObjectWithProperties::GetProperties(kbPropertyList& list) const
{
    list = m_Properties;
    return list;
}

bool kbObjectWithProperties::GetCategoryProperties(int tlvId, kbPropertyList& list) const
{
    // Cleared first, so callers can reuse one list. The result is false both for an unknown id and
    // for a category without members.
    list.clear();
    bool inside = false;
    // The heading's own text, not a copy: a reply's every item looks its category up.
    const wxString* category = nullptr;
    for (kbProperty* p : m_Properties)
    {
        if (p->IsCategory())
        {
            if (inside)
            {
                break;
            }
            inside = p->m_TlvId == tlvId;
            category = &p->GetCategory();
            continue;
        }
        // category is set whenever inside becomes true, so it is not null here. Texts that are
        // shared have the same address, and the characters are compared only if the addresses
        // differ.
        if (inside && (&p->GetCategory() == category || p->GetCategory() == *category))
        {
            list.push_back(p);
        }
    }
    return !list.empty();
}

wxArrayString kbObjectWithProperties::GetPropertyNamesInCategory(const wxString& category) const
{
    wxArrayString names;
    for (kbProperty* p : m_Properties)
    {
        // Compared with the stored category, in which AddProperty has turned spaces into
        // underscores: ask for "Patch_Data", not "Patch Data".
        if (!p->IsCategory() && p->GetCategory() == category)
        {
            names.Add(p->GetName());
        }
    }
    return names;
}

kbPropertyList& kbObjectWithProperties::GetFlaggedProperties(kbPropertyList& list) const
{
    list.clear();
    for (kbProperty* p : m_Properties)
    {
        if (p->HasFlag(kbPROP_COLUMN))
        {
            list.push_back(p);
        }
    }
    return list;
}

wxArrayString kbObjectWithProperties::GetColumnLabels()
{
    // Labels and names are filled in one pass, so an index fits both arrays. Once filled they are
    // reused, and a column flag set later does not show up; an object without columns searches
    // again at each call.
    if (m_ColumnLabels.empty())
    {
        for (kbProperty* p : m_Properties)
        {
            if (p->HasFlag(kbPROP_COLUMN))
            {
                m_ColumnLabels.Add(p->GetLabel());
                m_ColumnNames.Add(p->GetName());
            }
        }
    }
    return m_ColumnLabels;
}

wxString kbObjectWithProperties::GetColumnValue(int index)
{
    if (m_ColumnNames.empty())
    {
        // Called for its side effect of filling m_ColumnNames.
        GetColumnLabels();
    }
    if (index < 0 || static_cast<size_t>(index) >= m_ColumnNames.size())
    {
        return wxString();
    }
    return GetValueString(m_ColumnNames[static_cast<size_t>(index)]);
}

bool kbObjectWithProperties::ClearChangedFlags()
{
    bool any = false;
    for (kbProperty* p : m_Properties)
    {
        // No early exit once a change is found: the flags of the remaining properties must be
        // cleared as well.
        any = any || p->m_Changed;
        p->m_Changed = false;
    }
    return any;
}

// Sets the same two fields as a property change in SendEvent, but sends no event.
void kbObjectWithProperties::SetModifiedBy(void* lastChanger, bool modified)
{
    m_LastChanger = lastChanger;
    m_Modified = modified;
}

void kbObjectWithProperties::CopyValuesFrom(kbObjectWithProperties* other)
{
    if (other == nullptr)
    {
        return;
    }
    for (kbProperty* own : m_Properties)
    {
        // Matched by name, so the two objects may differ in their properties; those the other
        // lacks keep their value.
        kbProperty* theirs = other->FindProperty(own->GetName());
        if (theirs == nullptr || own->IsCategory())
        {
            continue;
        }
        own->CopyFrom(theirs);
        // Flags are taken over even where CopyFrom leaves the value alone, as the one in
        // kbMultiProperty does.
        own->m_Flags = theirs->m_Flags;
    }
}

kbObjectWithProperties* kbObjectWithProperties::Create(void*)
{
    return new kbObjectWithProperties(nullptr);
}

void kbObjectWithProperties::SetSelected(bool select, bool notify, bool)
{
    if (select == m_Selected)
    {
        return;
    }
    // Stored before the hook and the event, so a handler that asks for the same state again
    // returns at the test above instead of recursing. Without notify the event is left out, but
    // the grid link is still told.
    m_Selected = select;
    OnSelectionChanged(select);
    if (select)
    {
        if (notify)
        {
            SendEvent(kbEVT_OBJECT_SELECTED, nullptr, -1, wxString());
        }
        if (m_OwnerGrid != nullptr)
        {
            m_OwnerGrid->AddObject(this);
        }
    }
    else
    {
        if (notify)
        {
            SendEvent(kbEVT_OBJECT_DESELECTED, nullptr, -1, wxString());
        }
        if (m_OwnerGrid != nullptr)
        {
            m_OwnerGrid->RemoveObject(this, true);
        }
    }
}

void kbObjectWithProperties::FillListItem(const wxString& columnName, wxListItem& item)
{
    item.SetText(GetValueString(columnName));
    // Added to the mask instead of replacing it, so that fields the caller has filled in already
    // still count.
    item.SetMask(item.GetMask() | wxLIST_MASK_TEXT);
}

void kbObjectWithProperties::AddMenuItems(wxMenu*) {}
void kbObjectWithProperties::OffsetCopy(int) {}
void kbObjectWithProperties::OnMenuCommand(wxCommandEvent&, void*) {}
void kbObjectWithProperties::UpdateChoices(kbProperty*, wxPGChoices&) {}
void kbObjectWithProperties::OnPropertyChanged(const wxString&) {}
namespace
{
// One flag per thread: OnTick raises it and TookEmptyTick reads it on the same thread, so it needs
// no lock and ticks on other threads do not interfere.
thread_local bool tEmptyTick = false;
std::mutex gTickWakerMutex;
kbObjectWithProperties::TickWaker gTickWaker;
} // namespace

void kbObjectWithProperties::OnTick(long)
{
    // This base version does no work; it only leaves a mark that it ran. Whoever sends the tick
    // can learn this from TookEmptyTick, called on the same thread before the next object's tick.
    tEmptyTick = true;
}

bool kbObjectWithProperties::TookEmptyTick()
{
    // Read and reset in one step, so an empty tick is reported once.
    return std::exchange(tEmptyTick, false);
}

void kbObjectWithProperties::SetTickWaker(TickWaker waker)
{
    std::lock_guard lock(gTickWakerMutex);
    gTickWaker = std::move(waker);
}

void kbObjectWithProperties::AskForTicks()
{
    std::lock_guard lock(gTickWakerMutex);
    if (gTickWaker)
    {
        // The waker runs with the mutex held, so it must not call AskForTicks or SetTickWaker: a
        // std::mutex cannot be locked twice by one thread. In return, no call of the old waker is
        // still running once SetTickWaker has replaced it.
        gTickWaker(this);
    }
}
void kbObjectWithProperties::GroupHook(void*) {}
void kbObjectWithProperties::OpenView() {}
int kbObjectWithProperties::GetTreeImage(int)
{
    return -1;
}
wxTreeItemId kbObjectWithProperties::AddTreeItem(wxTreeCtrl*, const wxTreeItemId&,
                                                 const wxTreeItemId& item)
{
    return item;
}
wxArrayString kbObjectWithProperties::GetColumnNames()
{
    return wxArrayString();
}
wxString kbObjectWithProperties::GetHtmlHeader()
{
    return wxString();
}
wxString kbObjectWithProperties::GetHtmlRow()
{
    return wxString();
}
wxString kbObjectWithProperties::GetHtmlFooter()
{
    return wxString();
}
int kbObjectWithProperties::Compare(kbObjectWithProperties*)
{
    // Zero for any object, so a sort that relies on this version sees them all as equal.
    return 0;
}
void kbObjectWithProperties::OnSelectionChanged(bool) {}
void kbObjectWithProperties::OnHeldBy(kbPool&) {}

void kbObjectWithProperties::TakenInBy(kbPool& pool)
{
    // A later pool (a sorted copy for a file, a selection) only lists it.
    if (m_HoldingPool == nullptr)
    {
        // Set before OnHeldBy runs, so the hook already finds the pool in the member.
        m_HoldingPool = &pool;
        OnHeldBy(pool);
    }
}

void kbObjectWithProperties::TakenOutBy(const kbPool& pool)
{
    // A pool that merely lists the object must not clear the holder. After clearing, the next pool
    // to call TakenInBy becomes the holder; those that list the object already do not move up by
    // themselves.
    if (m_HoldingPool == &pool)
    {
        m_HoldingPool = nullptr;
    }
}
void kbObjectWithProperties::SaveChildrenToXml(wxXmlNode*) {}
void kbObjectWithProperties::LoadChildrenFromXml(wxXmlNode*) {}

namespace
{
bool KeptOutOfXml(const kbProperty* p)
{
    // Secrets never go into a file in clear; their owners keep them in the secret store.
    return p->HasFlag(kbPROP_NO_XML) || p->HasFlag(kbPROP_PASSWORD);
}
} // namespace

void kbObjectWithProperties::SaveToXml(wxXmlNode* parent)
{
    // A node made with a parent goes in front of the parent's children.
    auto* element = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, m_ElementName);
    if (parent != nullptr)
    {
        // As each element goes to the front, objects saved one after another into the same parent
        // stand in reverse order.
        parent->InsertChild(element, parent->GetChildren());
    }
    SaveChildrenToXml(element);
    // Category elements go in front of what SaveChildrenToXml wrote, in list order.
    wxXmlNode* before = element->GetChildren();
    wxXmlNode* current = element;
    for (kbProperty* p : m_Properties)
    {
        if (p->IsCategory())
        {
            current = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, p->ToXmlName(wxString()));
            // before stays on the same node throughout, so headings keep their order: with a child
            // C present, A gives A, C and then B gives A, B, C. Without children, appending gives
            // the same order.
            if (before != nullptr)
            {
                element->InsertChild(current, before);
            }
            else
            {
                element->AddChild(current);
            }
            continue;
        }
        if (KeptOutOfXml(p))
        {
            continue;
        }
        // current is the element of the last heading passed, so a property must stand behind its
        // own heading in the list. One without a category is written to the object's element.
        p->SaveToXml(p->GetCategory().empty() ? element : current);
    }
    if (parent == nullptr)
    {
        // A parent owns the new element; without one it has no owner and must be freed here, along
        // with its children.
        delete element;
    }
}

void kbObjectWithProperties::LoadFromXml(wxXmlNode* element)
{
    if (element == nullptr)
    {
        return;
    }
    for (kbProperty* p : m_Properties)
    {
        // Skips what SaveToXml leaves out, so a password that does appear in a file is not read.
        if (p->IsCategory() || KeptOutOfXml(p))
        {
            continue;
        }
        // The property is given the object's element, not the category's, and looks up its own
        // place.
        p->LoadFromXml(element);
    }
    // Children come last, when the object's own values have been read.
    LoadChildrenFromXml(element);
}

// Calls visit for each property that an item of the stream addresses. Outer tags are category ids
// and inner tags property ids: in a list built by AddProperty, inner tag 3 inside outer tag 2
// means the third property under the second heading. Tags that match nothing are skipped.
template <class Visit> void kbObjectWithProperties::WalkTlv(kbTlvStream& stream, Visit visit)
{
    kbPropertyList list;
    while (stream.NextItem())
    {
        if (!GetCategoryProperties(static_cast<int>(stream.ItemTag()), list))
        {
            continue;
        }
        kbTlvStream inner = kbTlvStream::Reader(stream.ItemData());
        while (inner.NextItem())
        {
            // Runs through the whole list without stopping at a hit, so one item can reach several
            // properties that answer to its tag.
            for (kbProperty* p : list)
            {
                if (!p->HasFlag(kbPROP_NO_TLV) && p->HasTlvId(static_cast<int>(inner.ItemTag())))
                {
                    visit(p, inner);
                }
            }
        }
    }
}

void kbObjectWithProperties::WriteTlv(kbTlvStream& stream, kbTlvMode mode,
                                      const kbPropertyList* list)
{
    // The selection sorted once: looked up per property, a list of all of them was quadratic
    // (a switch writing everything encodes its list a few times per datagram).
    kbPropertyList selected;
    if (mode == kbTlvMode::SelectedValues && list != nullptr)
    {
        selected = *list;
        // Sorted by address, for the binary search below; the caller's list is left as it is, and
        // the items still go out in the order of m_Properties. With SelectedValues and a null list
        // nothing is selected, and only empty category blocks are written.
        std::sort(selected.begin(), selected.end());
    }
    kbTlvStream block;
    bool open = false;
    for (kbProperty* p : m_Properties)
    {
        if (p->IsCategory())
        {
            // A read request names the categories alone, each as an item of one byte, and carries
            // no properties.
            if (mode == kbTlvMode::ReadRequest)
            {
                const std::uint8_t zero = 0;
                stream.WriteItem(static_cast<std::uint32_t>(p->m_TlvId), &zero, 1);
                continue;
            }
            // The previous category must be closed before the next is opened in the same stream. A
            // category gets its block even if none of its members is written.
            if (open)
            {
                kbTlvStream::CloseNested(block);
            }
            block = kbTlvStream::OpenNested(stream, static_cast<std::uint32_t>(p->m_TlvId));
            open = true;
            continue;
        }
        // Properties in front of the first heading have no block to go into and are left out.
        if (!open || mode == kbTlvMode::ReadRequest || p->HasFlag(kbPROP_NO_TLV))
        {
            continue;
        }
        if (mode == kbTlvMode::SelectedValues &&
            !std::binary_search(selected.begin(), selected.end(), p))
        {
            continue;
        }
        p->WriteTlv(block);
    }
    // The last category has no following heading to close it.
    if (open)
    {
        kbTlvStream::CloseNested(block);
    }
    stream.WriteEnd();
}

void kbObjectWithProperties::ReadTlv(kbTlvStream& stream)
{
    WalkTlv(stream, [](kbProperty* p, kbTlvStream& item) { p->ReadTlv(item); });
}

bool kbObjectWithProperties::CompareTlv(kbTlvStream& stream, kbPropertyList& list)
{
    // Adds the properties whose value differs from the stream. The list is not cleared first, so
    // pass an empty one: entries left from an earlier call would make the result true. Properties
    // without an item in the stream are not compared.
    WalkTlv(stream,
            [&list](kbProperty* p, kbTlvStream& item)
            {
                if (!p->CompareTlv(item))
                {
                    list.push_back(p);
                }
            });
    return !list.empty();
}
