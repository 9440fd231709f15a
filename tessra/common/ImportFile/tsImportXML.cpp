/*
 * Shows the XML document of a patch as a tree and lets the user bind tree items to import fields,
 * keeping the chosen locations and the aliases in m_Adjust. The constructor only loads data; the
 * window and its controls are made by MakeControls on the first call that needs them, and m_Tree
 * being non-null is the sign that they exist. Learning, resetting and loading adjustments change
 * m_Adjust first and then refresh the status labels, which are derived from it. A tree item and
 * its model node find each other through the node index, held in the item's data one way and in
 * m_Items the other.
 */
#include "ImportFile/tsImportXML.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "Dialog/kbMessageSink.h"

namespace
{
// Indexed by the tsXmlField value, so the order must match that enum. GetStatus also reuses the
// part before the colon as the label of a learnt field.
const char* const kXmlUnknown[kXmlLearnCount] = {
    "ID Attributes: Unknown",   "Manufacturer Attributes: Unknown", "Type Attributes: Unknown",
    "Mode Attributes: Unknown", "Universe Attributes: Unknown",     "Address Attributes: Unknown",
    "Name Attributes: Unknown", "Location Attributes: Unknown",
};
const wxColour kXmlElementColour(0, 0, 255);
const wxColour kXmlLeafColour(255, 0, 0);

// The node of the model a tree item shows.
class XmlItemData : public wxTreeItemData
{
public:
    explicit XmlItemData(int node) : m_Node(node) {}
    int m_Node;
};
} // namespace

wxBEGIN_EVENT_TABLE(tsImportXML, tsBaseDialog)
    EVT_COMMAND_RANGE(tsImportXML::FirstLearnId, tsImportXML::FirstLearnId + kXmlLearnCount - 1,
                      wxEVT_BUTTON, tsImportXML::OnLearn)
    EVT_BUTTON(tsImportXML::ResetId, tsImportXML::OnReset)
wxEND_EVENT_TABLE()

wxString tsImportXML::UnknownStatus(tsXmlField field)
{
    const int f = static_cast<int>(field);
    // A field without a Learn button gives an empty string, which GetStatus takes as the sign that
    // there is nothing to show.
    return f < kXmlLearnCount ? wxString(kXmlUnknown[f]) : wxString();
}

tsImportXML::tsImportXML(wxWindow* parent, const wxString& patchPath,
                         const wxString& adjustmentPath)
    : m_Parent(parent), m_PatchPath(patchPath), m_AdjustmentPath(adjustmentPath)
{
    // No controls exist yet, so both loads only fill m_Adjust and m_Model; MakeControls later
    // builds the labels and the tree from them.
    LoadAdjustmentFile(m_AdjustmentPath);
    LoadPatchFile(m_PatchPath);
}

tsImportXML::~tsImportXML() = default;

void tsImportXML::MakeControls()
{
    // Every entry point that needs the window calls this, so repeated calls must not build it
    // twice.
    if (m_Tree != nullptr)
    {
        return;
    }
    Create(m_Parent.get(), wxID_ANY, "Import XML patch file", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialogBox");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Tree = new wxTreeCtrl(m_Panel, wxID_ANY, wxDefaultPosition, wxSize(500, 400),
                            wxTR_DEFAULT_STYLE | wxTR_MULTIPLE);
    sizer->Add(m_Tree, 1, wxEXPAND | wxALL, 5);
    for (int f = 0; f < kXmlLearnCount; ++f)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(m_Panel, FirstLearnId + f, "Learn"), 0, wxALL, 2);
        // The text comes from GetStatus and not from the unknown text, so locations loaded before
        // the window existed show at once.
        m_Status[static_cast<size_t>(f)] =
            new wxStaticText(m_Panel, wxID_ANY, GetStatus(static_cast<tsXmlField>(f)));
        row->Add(m_Status[static_cast<size_t>(f)], 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        sizer->Add(row, 0, wxEXPAND);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(m_Panel, ResetId, "Reset"), 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(m_Panel, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(m_Panel, wxID_OK, "Ok"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    m_Panel->SetSizer(sizer);
    FitDialog();
    SetSize(wxSize(800, GetSize().GetHeight()));
    Centre(wxBOTH);

    FillTree();
}

bool tsImportXML::Show(bool show)
{
    if (show)
    {
        MakeControls();
    }
    // Hiding a dialog that was never built returns false without creating a window or calling the
    // base class.
    return m_Tree != nullptr && tsBaseDialog::Show(show);
}

int tsImportXML::ShowModal()
{
    MakeControls();
    return tsBaseDialog::ShowModal();
}

wxTreeCtrl* tsImportXML::GetTree()
{
    MakeControls();
    return m_Tree;
}

wxStaticText* tsImportXML::GetStatusText(tsXmlField field)
{
    MakeControls();
    const int f = static_cast<int>(field);
    return f < kXmlLearnCount ? m_Status[static_cast<size_t>(f)] : nullptr;
}

void tsImportXML::LoadPatchFile(const wxString& path)
{
    m_Model.Load(path);
    if (m_Tree != nullptr)
    {
        FillTree();
    }
}

void tsImportXML::FillTree()
{
    m_Tree->DeleteAllItems();
    // DeleteAllItems has made the old item IDs invalid, so the list is renewed at the model's size
    // even when the model is empty and the function returns early.
    m_Items.assign(m_Model.Nodes().size(), wxTreeItemId());
    if (m_Model.Empty())
    {
        return;
    }
    m_Tree->Freeze();
    // Nodes are in document order, each after its parent.
    for (size_t i = 0; i < m_Model.Nodes().size(); ++i)
    {
        const tsXmlTreeNode& node = m_Model.Nodes()[i];
        const int n = static_cast<int>(i);
        // The parent's ID is read from m_Items, which works only because the parent was added in
        // an earlier pass. The tree control owns the XmlItemData and deletes it with the item.
        const wxTreeItemId item =
            node.parent < 0 ? m_Tree->AddRoot(node.Label(), -1, -1, new XmlItemData(n))
                            : m_Tree->AppendItem(m_Items[static_cast<size_t>(node.parent)],
                                                 node.Label(), -1, -1, new XmlItemData(n));
        if (node.parent >= 0)
        {
            m_Tree->SetItemTextColour(item, node.kind == tsXmlItemKind::Element ? kXmlElementColour
                                                                                : kXmlLeafColour);
        }
        m_Items[i] = item;
    }
    m_Tree->Expand(m_Items.front());
    m_Tree->Thaw();
}

wxTreeItemId tsImportXML::ItemOf(int node)
{
    MakeControls();
    // An index outside the model, such as -1, gives an invalid item ID.
    return node >= 0 && static_cast<size_t>(node) < m_Items.size()
               ? m_Items[static_cast<size_t>(node)]
               : wxTreeItemId();
}

wxString tsImportXML::GetItemLocation(const wxTreeItemId& item) const
{
    const auto* data =
        item.IsOk() && m_Tree != nullptr ? dynamic_cast<XmlItemData*>(m_Tree->GetItemData(item))
                                         : nullptr;
    return data != nullptr ? m_Model.Location(data->m_Node) : wxString();
}

wxString tsImportXML::GetStatus(tsXmlField field) const
{
    const wxString unknown = UnknownStatus(field);
    const std::vector<wxString>& list = GetLocations(field);
    if (unknown.empty() || list.empty())
    {
        return unknown;
    }
    // For example, the locations "a~b" and "c" for the Mode field become "Mode Attributes: a->b
    // and c".
    wxString text = unknown.BeforeFirst(':') + ": ";
    for (size_t i = 0; i < list.size(); ++i)
    {
        text += (i > 0 ? " and " : "") + list[i];
    }
    text.Replace("~", "->");
    return text;
}

void tsImportXML::UpdateStatusText(tsXmlField field)
{
    const int f = static_cast<int>(field);
    if (f < kXmlLearnCount && m_Status[static_cast<size_t>(f)] != nullptr)
    {
        m_Status[static_cast<size_t>(f)]->SetLabel(GetStatus(field));
    }
}

// Replaces the field's locations with those of the items; an empty list clears the field and needs
// no window.
bool tsImportXML::Learn(tsXmlField field, const std::vector<wxTreeItemId>& items)
{
    std::vector<wxString> locations;
    if (!items.empty())
    {
        MakeControls();
    }
    for (const wxTreeItemId& item : items)
    {
        // One item with children rejects the whole selection. The new list is stored only after
        // the loop, so the field then keeps its earlier locations.
        if (m_Tree->ItemHasChildren(item))
        {
            kbShowMessage("Please make sure only attributes are selected (Red items)", "Message",
                          wxOK | wxCENTRE);
            return false;
        }
        locations.push_back(GetItemLocation(item));
    }
    m_Adjust.locations[static_cast<size_t>(field)] = std::move(locations);
    UpdateStatusText(field);
    return true;
}

void tsImportXML::OnLearn(wxCommandEvent& event)
{
    wxArrayTreeItemIds selected;
    // Without a selection the button leaves the field as it is, whereas Learn with an empty list
    // would clear it.
    if (m_Tree->GetSelections(selected) == 0)
    {
        return;
    }
    // In tree order, which is the model's document order.
    std::vector<std::pair<int, wxTreeItemId>> ordered;
    for (const wxTreeItemId item : selected)
    {
        const auto* data = dynamic_cast<XmlItemData*>(m_Tree->GetItemData(item));
        ordered.emplace_back(data != nullptr ? data->m_Node : 0, item);
    }
    // The order counts, as GetStatus joins the locations in the order they are stored.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxTreeItemId> items;
    for (const auto& entry : ordered)
    {
        items.push_back(entry.second);
    }
    // The button IDs run from FirstLearnId in field order, so FirstLearnId + 2 is field 2.
    Learn(static_cast<tsXmlField>(event.GetId() - FirstLearnId), items);
}

void tsImportXML::ResetLocations()
{
    // Clears the locations of all fields, including those without a label; the fixture and
    // universe aliases stay.
    for (auto& list : m_Adjust.locations)
    {
        list.clear();
    }
    for (int f = 0; f < kXmlLearnCount; ++f)
    {
        UpdateStatusText(static_cast<tsXmlField>(f));
    }
}

void tsImportXML::OnReset(wxCommandEvent&)
{
    ResetLocations();
}

void tsImportXML::LoadAdjustmentFile(const wxString& path)
{
    tsAdjustment read;
    // A copy, because the read may change it and the constructor passes m_AdjustmentPath itself as
    // path.
    wxString readPath = path;
    if (!tsAdjustmentFile::ReadForImport(readPath, tsImportKind::Xml, read))
    {
        // A path that was given but came back empty is forgotten, so SaveAdjustmentFile starts
        // without it. After any other failed read the path is kept.
        if (!path.empty() && readPath.empty())
        {
            m_AdjustmentPath.clear();
        }
        return;
    }
    for (size_t f = 0; f < kXmlFieldCount; ++f)
    {
        auto& list = m_Adjust.locations[f];
        // Loaded locations are added after those already held, unlike in Learn, which replaces
        // them; the aliases below are appended in the same way.
        list.insert(list.end(), read.locations[f].begin(), read.locations[f].end());
        UpdateStatusText(static_cast<tsXmlField>(f));
    }
    m_Adjust.fixtureAliases.insert(m_Adjust.fixtureAliases.end(), read.fixtureAliases.begin(),
                                   read.fixtureAliases.end());
    m_Adjust.universeAliases.insert(m_Adjust.universeAliases.end(), read.universeAliases.begin(),
                                    read.universeAliases.end());
}

wxString tsImportXML::SaveAdjustmentFile()
{
    // The parent of the save question: this dialog once it has a window.
    wxWindow* parent = m_Tree != nullptr ? static_cast<wxWindow*>(this) : m_Parent.get();
    return tsImportCSV::SaveAdjustment(parent, m_AdjustmentPath, m_Adjust, tsImportKind::Xml);
}
