/*
 * Asks for a tab's type, kind, filter or object and caption, then builds the matching window.
 * CreateWizardPage makes each page from the answers so far and hands it the id of its successor
 * and the address of the member that takes the answer. It also sets defaults as pages are made, so
 * the order of the pages matters. CreatePage later reads those members; universes and devices are
 * carried as the chosen text in m_Chosen and looked up in the pool again.
 */
#include "Canvas/tsTabPanelWizard.h"

#include <wx/intl.h>

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "Canvas/tsNetworkItemCanvas.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsWebview.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageComboBox.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"

namespace
{
// Indexed by ViewType from PlanView to FixtureView. NetworkItemView has no entry, because its
// caption comes from ObjectCaption.
const char* const kViewCaptions[] = {"Plan View", "Universe View", "Fixture View"};
constexpr const char* kUniverseFilter = "GenericDescription==Universe";
constexpr const char* kListFilterHeading =
    "This field should be left empty to show\nall the items in the list.\n\nIf you fill in a "
    "filter string, this filter is\nalways applied in the background and\nsome items might be "
    "hidden.";

wxString TrimmedText(const wxString& text)
{
    wxString out = text;
    out.Trim(true).Trim(false);
    return out;
}

// Fetches the pool's "NetworkItem" objects and keeps those that really are tsVEKNode.
// NetworkItemEntries and CreatePage both use it, so the texts offered and the texts searched come
// from the same devices in the same order. The pointers belong to the pool; a null pool gives an
// empty list.
std::vector<tsVEKNode*> MakersDevices(kbPool* pool)
{
    std::vector<tsVEKNode*> devices;
    if (pool == nullptr)
    {
        return devices;
    }
    kbObjectWithPropertiesPool items;
    pool->GetObjectsOfType(&items, "NetworkItem");
    for (kbObjectWithProperties* object : items)
    {
        if (auto* node = dynamic_cast<tsVEKNode*>(object))
        {
            devices.push_back(node);
        }
    }
    return devices;
}
} // namespace

const std::array<tsTabPanelWizard::ListKind, tsTabPanelWizard::ListKindCount>&
tsTabPanelWizard::ListKinds()
{
    // The row number is the value kept in m_ListType: the radio page offers the choices in this
    // order, and SetDefaultCaption and CreatePage index the table with it. Each row holds the
    // choice, the default caption and the filter. A new row also needs ListKindCount raised.
    static const std::array<ListKind, ListKindCount> kinds = {{
        {"Fixture List", "Fixtures", "GenericDescription==Fixture"},
        {"Universe List", "Universes", "GenericDescription==Universe"},
        {"Network Item List", "Network Items", "GenericDescription==Network Item"},
        {"Group List", "Groups", "GenericDescription==Group"},
        {"Layout List", "Layout", "GenericDescription==Layout"},
        {"RDM Device List", "RDM Devices", "GenericDescription==RDM Device"},
        {"Scene List", "Scenes", "GenericDescription==Scene"},
        {"Draw Object List", "Draw Objects", "GenericDescription==Draw Object"},
        {"VLAN List", "VLANs", "GenericDescription==VLAN"},
        {"Shitlist", "Shitlist", "GenericDescription==Fixture, GenericNote!="},
        {"Controlled Fixtures", "Controlled", "GenericDescription==Fixture, GenericStatus!=Idle"},
        {"PSN Tracker List", "PSN Trackers", "GenericDescription==PSN Tracker"},
        {"GrandMA Device List", "GrandMA Devices", "GenericDescription==GrandMA Item"},
    }};
    return kinds;
}

tsTabPanelWizard::tsTabPanelWizard(wxWindow* parent, kbPool* pool)
    : kbWizard(parent, _("Create new tab"), wxBitmap(GetWizardBitmapXpm())), m_Pool(pool)
{
    m_Caption.SetValue(_("New tab"));
    // The toolkit's own size: 400 x 250 at the wizard's scale, not scaled again.
    wxWizard::SetPageSize(wxSize(static_cast<int>(400 * GetScale()),
                                 static_cast<int>(250 * GetScale())));
}

kbPool* tsTabPanelWizard::Pool() const
{
    return m_Pool;
}

// The range tests guard the table lookups. A kind outside them, such as NetworkItemView, leaves
// the caption as it is.
void tsTabPanelWizard::SetDefaultCaption(int tabType, int kind)
{
    if (tabType == List && kind >= 0 && kind < ListKindCount)
    {
        m_Caption.SetValue(wxGetTranslation(ListKinds()[static_cast<std::size_t>(kind)].m_Caption));
    }
    else if (tabType == View && kind >= PlanView && kind <= FixtureView)
    {
        m_Caption.SetValue(wxGetTranslation(kViewCaptions[kind]));
    }
    else if (tabType == WebPage)
    {
        m_Caption.SetValue(_("Web View"));
    }
}

wxArrayString tsTabPanelWizard::UniverseEntries(kbPool* pool)
{
    wxArrayString entries;
    if (pool == nullptr)
    {
        return entries;
    }
    kbObjectWithPropertiesPool universes;
    pool->GetFilteredObjects(&universes, kUniverseFilter);
    for (kbObjectWithProperties* object : universes)
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            // The address text goes in the last pair of parentheses, where CreatePage looks for it
            // to find the universe again.
            const tsUniverseAddress address(universe->GetUniverseType(),
                                            universe->GetUniverseNumber());
            entries.Add(universe->GetName() + " (" + address.GetText() + ")");
        }
    }
    return entries;
}

wxArrayString tsTabPanelWizard::NetworkItemEntries(kbPool* pool)
{
    wxArrayString entries;
    for (tsVEKNode* node : MakersDevices(pool))
    {
        entries.Add(node->GetNameAndAddress());
    }
    return entries;
}

// "Front Truss (1.2)" is cut at the last "(" to "Front Truss ", then at the last blank to "Front
// Truss", giving "View Front Truss". The second cut is there for the blank before the parenthesis;
// an entry without parentheses would lose its last word.
wxString tsTabPanelWizard::ObjectCaption(const wxString& entry)
{
    wxString name = entry;
    const int open = name.Find('(', true);
    if (open != wxNOT_FOUND)
    {
        name = name.Left(static_cast<size_t>(open));
    }
    const int blank = name.Find(' ', true);
    if (blank != wxNOT_FOUND)
    {
        name = name.Left(static_cast<size_t>(blank));
    }
    return "View " + name;
}

// The second argument of each page is the id of the page after it. Lists go through KindPage,
// ListFilterPage and CaptionPage; universe and device views go through ObjectPage and
// ObjectCaptionPage. EndPage has no case, so it gives null like an unknown id.
kbWizardPage* tsTabPanelWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case TabTypePage:
        // Set before the page receives the address, so the page starts from a defined choice.
        // Making the page again puts the answer back to List.
        m_TabType = List;
        return new kbWizardPageRadio(this, KindPage, previous, &m_TabType, _("Tab type"),
                                     TranslatedChoices({"List", "View", "Web page"}),
                                     _("Select the type of tab you want to add"));
    case KindPage:
        if (m_TabType == List)
        {
            m_ListType = 0;
            wxArrayString choices;
            for (const ListKind& kind : ListKinds())
            {
                choices.Add(wxGetTranslation(kind.m_Choice));
            }
            return new kbWizardPageRadio(this, ListFilterPage, previous, &m_ListType,
                                         _("List type"), choices,
                                         _("Select the type of list you want to add"));
        }
        if (m_TabType == View)
        {
            m_ViewType = PlanView;
            return new kbWizardPageRadio(
                this, ObjectPage, previous, &m_ViewType, _("View type"),
                TranslatedChoices({"Plan View", "Universe View", "Fixture View", "Network Item View"}),
                _("Select the type of view you want to add"));
        }
        if (m_TabType == WebPage)
        {
            SetDefaultCaption(WebPage, 0);
            // The URL shares m_Filter with the list and view filters; CreatePage hands it to the
            // web view as its address.
            return new kbWizardPageTextCtrl(
                this, CaptionPage, previous, _("URL"), m_Filter.GetValue(), &m_Filter,
                _("Fill in the URL of the page you would like to view."));
        }
        return nullptr;
    case ListFilterPage:
        // Done here and not on KindPage, because the list type is known once that page has been
        // answered.
        SetDefaultCaption(List, m_ListType);
        return new kbWizardPageTextCtrl(this, CaptionPage, previous, _("Default filter"),
                                        m_Filter.GetValue(), &m_Filter,
                                        wxGetTranslation(kListFilterHeading));
    case ObjectPage:
        SetDefaultCaption(View, m_ViewType);
        if (m_ViewType == UniverseView || m_ViewType == NetworkItemView)
        {
            const bool universes = m_ViewType == UniverseView;
            const wxArrayString entries =
                universes ? UniverseEntries(Pool()) : NetworkItemEntries(Pool());
            if (!entries.empty())
            {
                // Preselects the first entry, so that m_Chosen names an object even if the user
                // changes nothing.
                m_Chosen = entries[0];
            }
            return new kbWizardPageComboBox(
                this, ObjectCaptionPage, previous, &m_Chosen,
                universes ? _("Choose Universe") : _("Choose Network Item"), entries, wxString(),
                true);
        }
        return new kbWizardPageTextCtrl(this, CaptionPage, previous, _("Default filter"),
                                        m_Filter.GetValue(), &m_Filter,
                                        _("This filter is always applied"));
    case ObjectCaptionPage:
        // Uses the chosen object's name and leaves m_Filter out, which is why these two views have
        // a caption page of their own.
        m_Caption.SetValue(ObjectCaption(m_Chosen));
        return new kbWizardPageTextCtrl(this, EndPage, previous, _("Tab Name"),
                                        m_Caption.GetValue(), &m_Caption,
                                        _("Caption of the tab"));
    case CaptionPage:
        // A filter or URL that was filled in replaces the default caption: with the filter
        // "Name==A" the tab is offered as "Name==A".
        if (!m_Filter.GetValue().empty())
        {
            m_Caption.SetValue(m_Filter.GetValue());
        }
        return new kbWizardPageTextCtrl(this, EndPage, previous, _("Tab Name"),
                                        m_Caption.GetValue(), &m_Caption,
                                        _("Caption of the tab"));
    default:
        return nullptr;
    }
}

// Turns the answers into a window. Web pages and views return from their own branches, and what is
// left is treated as a list. The filter or URL is trimmed, while the caption is used as typed.
wxWindow* tsTabPanelWizard::CreatePage()
{
    wxWindow* parent = GetParent();
    const wxString text = TrimmedText(m_Filter.GetValue());
    const wxString caption = m_Caption.GetValue();
    kbPool* pool = Pool();
    if (m_TabType == WebPage)
    {
        return new tsWebview(parent, wxID_ANY, text, caption);
    }
    if (m_TabType == View)
    {
        switch (m_ViewType)
        {
        case PlanView:
        {
            auto* view = new tsFilterCanvas(parent, wxID_ANY, pool, caption, text);
            view->SetFilter(text);
            return view;
        }
        case FixtureView:
            return new tsFilterFixtureCanvas(parent, wxID_ANY, pool, caption, text);
        case UniverseView:
        {
            tsUniverse* universe = nullptr;
            // Searching from the end copes with names that hold parentheses: "Hall (A) (1.2)"
            // gives open 9 and close 13, so the text looked up is "1.2".
            const int open = m_Chosen.Find('(', true);
            const int close = m_Chosen.Find(')', true);
            if (pool != nullptr && open != wxNOT_FOUND && close > open)
            {
                kbObjectWithPropertiesPool universes;
                pool->GetFilteredObjects(&universes, kUniverseFilter);
                universe = tsUniverseAddress::FindUniverseByText(
                    universes, m_Chosen.Mid(static_cast<size_t>(open) + 1,
                                            static_cast<size_t>(close - open - 1)));
            }
            return new tsUniverseCanvas(parent, wxID_ANY, caption, universe, pool);
        }
        case NetworkItemView:
        {
            tsNetworkItem* device = nullptr;
            for (tsVEKNode* node : MakersDevices(pool))
            {
                // Compares the whole entry text, so of two devices with the same name and address
                // the first in pool order is taken. If none matches, the canvas is made with a
                // null device.
                if (node->GetNameAndAddress() == m_Chosen)
                {
                    device = node;
                    break;
                }
            }
            // The tab shows the chosen entry, whatever the caption says.
            return new tsNetworkItemCanvas(parent, wxID_ANY, m_Chosen, device, pool);
        }
        default:
            return nullptr;
        }
    }
    // Guards the table lookup below.
    if (m_ListType < 0 || m_ListType >= ListKindCount)
    {
        return nullptr;
    }
    tsTabInfo info;
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Name = caption;
    info.m_Filter = text;
    // The kind's filter is appended to the user's, with the separator added only when there is
    // something before it: "Name==A" for fixtures becomes "Name==A, GenericDescription==Fixture".
    if (!text.empty())
    {
        info.m_Filter += ", ";
    }
    info.m_Filter += ListKinds()[static_cast<std::size_t>(m_ListType)].m_Filter;
    // The object list rules make the page: columns, status images and refresh by kind.
    return tsFilterList::CreateFromTabInfo(parent, info, pool, gPropertyGrid);
}
