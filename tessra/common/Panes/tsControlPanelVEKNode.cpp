/*
 * Shows one node with a row of RDM buttons per port and turns presses into calls on nodes. SetNode
 * is the centre: it stores the node, builds the rows still lacking, hides the surplus and
 * refreshes the others from their ports. Rows are kept for reuse, so the row arrays are filled up
 * to m_RowCount and a row's button ids are a base plus its number. The RDM buttons go through
 * SendRowMode and act on the shown node, while Identify and Test Connection act on the selected
 * nodes of the pool.
 */
#include "Panes/tsControlPanelVEKNode.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "platform/HookSlot.h"
#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelVEKNode, wxScrolledWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(tsControlPanelVEKNode, wxScrolledWindow)
    EVT_BUTTON(tsControlPanelVEKNode::IdentifyId, tsControlPanelVEKNode::OnIdentify)
    EVT_BUTTON(tsControlPanelVEKNode::TestConnectionId, tsControlPanelVEKNode::OnTestConnection)
    EVT_COMMAND_RANGE(tsControlPanelVEKNode::FirstRdmSwitchId,
                      tsControlPanelVEKNode::FirstRdmSwitchId + tsControlPanelVEKNode::MaxRows - 1,
                      wxEVT_BUTTON, tsControlPanelVEKNode::OnEnableRdm)
    EVT_COMMAND_RANGE(tsControlPanelVEKNode::FirstDiscoveryId,
                      tsControlPanelVEKNode::FirstDiscoveryId + tsControlPanelVEKNode::MaxRows - 1,
                      wxEVT_BUTTON, tsControlPanelVEKNode::OnRdmDiscovery)
    EVT_COMMAND_RANGE(tsControlPanelVEKNode::FirstAdditionalDiscoveryId,
                      tsControlPanelVEKNode::FirstAdditionalDiscoveryId +
                          tsControlPanelVEKNode::MaxRows - 1,
                      wxEVT_BUTTON, tsControlPanelVEKNode::OnRdmAdditionalDiscovery)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    // A static inside a function is created on first use, so the hook can be set or tested while
    // the statics of other source files are still being initialised.
    tsControlPanelVEKNode::RdmSwitchedOn& RdmSwitchedOnStore()
    {
        static tsControlPanelVEKNode::RdmSwitchedOn hook;
        return hook;
    }
    const platform::HookSlot kRdmSwitchedOnSlot("tsControlPanelVEKNode::RdmSwitchedOn",
                                                [] { return bool(RdmSwitchedOnStore()); });

    template <typename Action> void ForSelectedVEKNodes(kbPool * pool, Action action)
    {
        if (pool == nullptr)
        {
            return;
        }
        kbObjectWithPropertiesPool items;
        pool->GetFilteredObjects(&items, "GenericDescription==Network Item");
        for (kbObjectWithProperties* object : items)
        {
            auto* item = dynamic_cast<tsNetworkItem*>(object);
            // The pool filter goes by a description text, so each hit is checked again: it must be
            // a selected network item, report itself as a VEK node and pass the cast below.
            // Objects that fail are passed over silently.
            if (item != nullptr && item->IsSelected() && item->IsVEKNode())
            {
                if (auto* node = dynamic_cast<tsVEKNode*>(item))
                {
                    action(*node);
                }
            }
        }
    }
} // namespace

void tsControlPanelVEKNode::SetRdmSwitchedOn(RdmSwitchedOn hook)
{
    // Replaces any earlier hook; an empty one turns the call off, since SendRowMode tests it
    // first.
    RdmSwitchedOnStore() = std::move(hook);
}

tsControlPanelVEKNode::tsControlPanelVEKNode() = default;

tsControlPanelVEKNode::tsControlPanelVEKNode(wxWindow* parent, kbPool* pool)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                       "panel"),
      m_Pool(pool)
{
    SetBackgroundColour(GetControlBackgroundColour());
    const int border = static_cast<int>(5 * gScaleFactor);
    m_MainSizer = new wxBoxSizer(wxVERTICAL);
    m_Title = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    m_Title->SetForegroundColour(::GetTextColour());
    m_Title->SetFont(GetAppFont(-1));
    m_MainSizer->Add(m_Title, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new tsCPButton(this, IdentifyId, _("Identify")), 1, wxALL, border);
    buttons->Add(new tsCPButton(this, TestConnectionId, _("Test Connection")), 1, wxALL, border);
    m_MainSizer->Add(buttons, 0, wxEXPAND | wxLEFT, border);

    // Rows stop at 120 (their window ids end there): a larger device is said to be cut short.
    m_TruncationNote = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    m_TruncationNote->SetForegroundColour(::GetTextColour());
    m_TruncationNote->SetFont(GetAppFont(-1));
    m_MainSizer->Add(m_TruncationNote, 0, wxLEFT, border);
    // Stays hidden until SetNode meets a node with more ports than rows.
    m_TruncationNote->Hide();

    SetSizer(m_MainSizer);
    FitInside();
    SetScrollbars(20, 20, 50, 50, 0, 0);
}

tsControlPanelVEKNode::~tsControlPanelVEKNode() = default;

kbPool* tsControlPanelVEKNode::Pool() const
{
    return m_Pool;
}

void tsControlPanelVEKNode::ForgetObject(const wxObject* object)
{
    if (object != nullptr && object == static_cast<const wxObject*>(m_Node))
    {
        // The title and rows stay on screen, but PortOf now answers null, so the port buttons do
        // nothing until SetNode brings another node.
        m_Node = nullptr;
    }
}

wxString tsControlPanelVEKNode::GetTitle() const
{
    return m_Title != nullptr ? m_Title->GetLabel() : wxString();
}

wxStaticText* tsControlPanelVEKNode::GetPortLabel(int row) const
{
    // Only rows below m_RowCount have been built; for others the answer is null. A row that is
    // built but hidden still returns its control.
    return row >= 0 && row < m_RowCount ? m_PortLabels[static_cast<std::size_t>(row)] : nullptr;
}

tsCPButton* tsControlPanelVEKNode::GetRdmSwitch(int row) const
{
    return row >= 0 && row < m_RowCount ? m_RdmSwitches[static_cast<std::size_t>(row)] : nullptr;
}

tsCPButton* tsControlPanelVEKNode::GetDiscovery(int row) const
{
    return row >= 0 && row < m_RowCount ? m_Discoveries[static_cast<std::size_t>(row)] : nullptr;
}

tsCPButton* tsControlPanelVEKNode::GetAdditionalDiscovery(int row) const
{
    return row >= 0 && row < m_RowCount ? m_AdditionalDiscoveries[static_cast<std::size_t>(row)]
                                        : nullptr;
}

bool tsControlPanelVEKNode::IsRowShown(int row) const
{
    // A built row may be hidden because it was made for a larger node shown earlier, so its
    // existence alone is not enough.
    return row >= 0 && row < m_RowCount &&
           m_MainSizer->IsShown(m_RowSizers[static_cast<std::size_t>(row)]);
}

void tsControlPanelVEKNode::SetNode(tsVEKNode* node)
{
    // Null keeps the previous node and its rows and only lays the panel out again.
    if (node == nullptr)
    {
        Layout();
        return;
    }
    const tsVEKNode* previous = m_Node;
    // Must be set before rows are built or relabelled, because PortLabel and PortOf read it. The
    // previous pointer is only compared, never followed.
    m_Node = node;
    m_Title->SetLabel(node->GetValueText("GenericName"));
    // A node without RDM counts as having no ports, which hides all rows.
    const int ports = node->Rdm().IsCapable() ? node->Ports().Count() : 0;
    const int shown = std::min(ports, MaxRows);
    // Rows are added but not removed. After a node with 24 ports, one with 8 shows rows 0 to 7 and
    // hides 8 to 23.
    if (shown > m_RowCount)
    {
        AddPortRows(shown);
    }
    // Label texts depend on the node's class, so reused rows need new ones when the node changes;
    // a refresh of the same node skips this.
    if (node != previous)
    {
        RelabelPortRows();
    }
    for (int row = 0; row < m_RowCount; ++row)
    {
        wxBoxSizer* sizer = m_RowSizers[static_cast<std::size_t>(row)];
        if (row < shown)
        {
            m_MainSizer->Show(sizer, true, false);
            UpdatePortRow(row);
        }
        else
        {
            m_MainSizer->Hide(sizer, false);
        }
    }
    m_TruncationNote->SetLabel(
        ports > MaxRows
            ? wxString::Format(_("Only the first %d of %d ports are shown."), MaxRows, ports)
            : wxString());
    m_TruncationNote->Show(ports > MaxRows);
    // Showing and hiding rows changes the height needed, so the scrollable area is fitted again
    // before the layout.
    FitInside();
    Layout();
}

wxString tsControlPanelVEKNode::PortLabel(int row) const
{
    // The exact class name is compared, so a class derived from it would get plain numbers. Ports
    // are lettered in groups of eight: row 9 is "Port B-2" here and "Port 10" on other nodes. The
    // last possible row, 119, is "Port O-8".
    if (m_Node != nullptr && m_Node->GetClassInfo()->GetClassName() == wxString("tsVEKSwitchV3"))
    {
        return wxString::Format("Port %c-%d", static_cast<char>('A' + row / 8), row % 8 + 1);
    }
    return wxString::Format("Port %d", row + 1);
}

void tsControlPanelVEKNode::AddPortRows(int count)
{
    const int border = static_cast<int>(5 * gScaleFactor);
    // Starts after the rows already built, so a repeated call with the same count adds nothing.
    for (int row = m_RowCount; row < count && row < MaxRows; ++row)
    {
        const auto i = static_cast<std::size_t>(row);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_PortLabels[i] = new wxStaticText(this, wxID_STATIC, PortLabel(row));
        m_PortLabels[i]->SetForegroundColour(::GetTextColour());
        m_PortLabels[i]->SetFont(GetAppFont(-1));
        sizer->Add(m_PortLabels[i], 0, wxALIGN_CENTER_VERTICAL, 0);
        // The event table covers MaxRows ids from each base, and the handlers subtract the base to
        // get the row back. The row limit in the loop keeps the ids inside those ranges.
        m_RdmSwitches[i] = new tsCPButton(this, FirstRdmSwitchId + row, _("Enable RDM"));
        m_Discoveries[i] = new tsCPButton(this, FirstDiscoveryId + row, _("RDM Disc."));
        m_AdditionalDiscoveries[i] =
            new tsCPButton(this, FirstAdditionalDiscoveryId + row, _("RDM Add. Disc."));
        for (wxWindow* button :
             {static_cast<wxWindow*>(m_RdmSwitches[i]), static_cast<wxWindow*>(m_Discoveries[i]),
              static_cast<wxWindow*>(m_AdditionalDiscoveries[i])})
        {
            sizer->Add(button, 1, wxALL, border);
        }
        m_MainSizer->Add(sizer, 0, wxEXPAND, 0);
        m_RowSizers[i] = sizer;
        // A new row starts hidden; SetNode decides afterwards which rows are shown.
        m_MainSizer->Hide(sizer, false);
        // Raised only once the row's controls and sizer are all stored, since the getters take a
        // row below this count as complete.
        m_RowCount = row + 1;
    }
}

void tsControlPanelVEKNode::RelabelPortRows()
{
    for (int row = 0; row < m_RowCount; ++row)
    {
        m_PortLabels[static_cast<std::size_t>(row)]->SetLabel(PortLabel(row));
    }
}

// Null means there is no port to act on, so callers test the result before using it.
tsBasePortProperty* tsControlPanelVEKNode::PortOf(int row) const
{
    if (m_Node == nullptr)
    {
        return nullptr;
    }
    // Third-generation switches number their ports across the slave units.
    if (auto* v3 = dynamic_cast<const tsVEKSwitchV3*>(m_Node))
    {
        return v3->GetBasePortProperty(row);
    }
    return m_Node->Ports().At(row);
}

void tsControlPanelVEKNode::UpdatePortRow(int row)
{
    tsBasePortProperty* port = PortOf(row);
    if (port == nullptr || row >= m_RowCount)
    {
        return;
    }
    const auto i = static_cast<std::size_t>(row);
    // A port needs a mode above 0 and must be an output. Otherwise all three buttons are disabled
    // and the switch reads "Enable RDM", whatever the active mode is. Discovery is offered only
    // while RDM is on for the port.
    const bool usable = port->Rdm().GetMode() > 0 && port->IsOutput();
    const bool on = usable && port->Rdm().GetActiveMode() != 0;
    m_RdmSwitches[i]->Enable(usable);
    m_RdmSwitches[i]->SetLabel(on ? "Disable RDM" : "Enable RDM");
    m_Discoveries[i]->Enable(on);
    m_AdditionalDiscoveries[i]->Enable(on);
}

void tsControlPanelVEKNode::SendRowMode(int row, int mode)
{
    // Mode 0 switches the port off and skips these checks, so it works even when the preference
    // forbids RDM.
    if (mode != 0)
    {
        if (gSettings.RdmMode2.Get() == 0)
        {
            kbShowMessage(_("RDM Is disabled in the Preferences."), _("Whoops!"), wxOK | wxCENTRE);
            return;
        }
        if (!gRdmEnabled)
        {
            // Set before the hook runs, so code called from it already sees RDM as enabled. The
            // hook runs only on the change from off to on, not for each port.
            gRdmEnabled = true;
            if (RdmSwitchedOnStore())
            {
                RdmSwitchedOnStore()();
            }
        }
    }
    // PortOf also answers null when there is no node, so this test guards the use of m_Node below.
    if (PortOf(row) == nullptr)
    {
        return;
    }
    // The row is a position in the list; the node is addressed by the port number that belongs to
    // it.
    m_Node->Rdm().SetSinglePortMode(mode, m_Node->Ports().Number(row));
    UpdatePortRow(row);
}

void tsControlPanelVEKNode::OnIdentify(wxCommandEvent&)
{
    ForSelectedVEKNodes(Pool(), [](tsVEKNode& node) { node.Identify(); });
}

void tsControlPanelVEKNode::OnTestConnection(wxCommandEvent&)
{
    ForSelectedVEKNodes(Pool(), [](tsVEKNode& node) { node.StartConnectionTest(); });
}

void tsControlPanelVEKNode::OnEnableRdm(wxCommandEvent& event)
{
    const int row = event.GetId() - FirstRdmSwitchId;
    tsBasePortProperty* port = PortOf(row);
    if (port == nullptr)
    {
        return;
    }
    // The switch works as a toggle on the port's active mode: non-zero sends 0, zero sends 1.
    SendRowMode(row, port->Rdm().GetActiveMode() != 0 ? 0 : 1);
}

void tsControlPanelVEKNode::OnRdmDiscovery(wxCommandEvent& event)
{
    // Tested here because SendRowMode looks for the port only after the preference message and the
    // program-wide switch; without a node, neither should happen.
    if (m_Node != nullptr)
    {
        SendRowMode(event.GetId() - FirstDiscoveryId, 3);
    }
}

void tsControlPanelVEKNode::OnRdmAdditionalDiscovery(wxCommandEvent& event)
{
    if (m_Node != nullptr)
    {
        SendRowMode(event.GetId() - FirstAdditionalDiscoveryId, 4);
    }
}
