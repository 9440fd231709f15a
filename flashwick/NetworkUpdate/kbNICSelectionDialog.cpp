/*
 * Lets the user pick the network adapter to work with, as one radio button per usable IPv4
 * address. UpdateAdapters refills parallel lists from GetNetworkAdapters, and the position in the
 * radio box is the index into all of them but m_Names. Opening goes through Show, which rebuilds
 * the buttons and tries to keep the earlier pick. Closing copies the pick into the chosen address
 * and broadcast, then tells the parent.
 */
#include "NetworkUpdate/kbNICSelectionDialog.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "platform/AdapterTable.h"

wxDEFINE_EVENT(kbEVT_NIC_SELECTED, wxCommandEvent);

// Clears all limit slots of the arrays given before reading the table, so unused slots read as
// zero. Each array given must hold limit elements; either may be null.
wxArrayString GetNetworkAdapters(std::uint32_t* addresses, int limit, std::uint32_t* masks)
{
    wxArrayString names;
    for (int i = 0; i < limit; ++i)
    {
        if (addresses != nullptr)
            addresses[i] = 0;
        if (masks != nullptr)
            masks[i] = 0;
    }
    // The table lists every address of every interface: an adapter counts once, with its
    // first address.
    std::vector<unsigned> seen;
    for (const platform::AdapterAddress& a : platform::GetAdapterTable())
    {
        if (static_cast<int>(names.size()) >= limit)
            break;
        if (std::find(seen.begin(), seen.end(), a.index) != seen.end())
            continue;
        seen.push_back(a.index);
        // Taken before the name is added, so that address, mask and name share one index.
        const std::size_t i = names.size();
        if (addresses != nullptr)
            addresses[i] = a.address;
        if (masks != nullptr)
            masks[i] = a.mask;
        names.push_back(wxString::FromUTF8(a.name));
    }
    return names;
}

namespace
{
wxString Dotted(std::uint32_t a)
{
    return wxString::Format("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF),
                            int((a >> 8) & 0xFF), int(a & 0xFF));
}
} // namespace

kbNICSelectionDialog::kbNICSelectionDialog(wxWindow* parent, const wxString& title, long)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    BuildPanel();
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_Panel, 1, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    SetSize(600, 500);
    Centre(wxBOTH);
    Bind(wxEVT_CLOSE_WINDOW, &kbNICSelectionDialog::OnClose, this);
}

void kbNICSelectionDialog::UpdateAdapters()
{
    DebugPrint("Update Network Interfaces\n");
    m_Entries.clear();
    m_BroadcastTexts.clear();
    m_Addresses.clear();
    m_Masks.clear();
    m_Broadcasts.clear();
    std::uint32_t addresses[10];
    std::uint32_t masks[10];
    m_Names = GetNetworkAdapters(addresses, 10, masks);
    for (std::size_t i = 0; i < m_Names.size(); ++i)
    {
        const std::uint32_t a = addresses[i];
        // Leaves out loopback (127) and multicast or reserved addresses (224 and up). From here on
        // the indexes of the kept lists may differ from those of m_Names.
        if ((a >> 24) == 127 || (a >> 24) >= 224)
            continue;
        const std::uint32_t broadcast = a | ~masks[i];
        m_BroadcastTexts.push_back(Dotted(broadcast));
        m_Broadcasts.push_back(broadcast);
        m_Masks.push_back(masks[i]);
        m_Addresses.push_back(a);
        m_Entries.push_back(m_Names[i] + " (IP: " + Dotted(a) + ", Broadcast Addr.: " +
                            Dotted(broadcast) + ")");
    }
}

wxRadioBox* kbNICSelectionDialog::MakeChoice()
{
    return new wxRadioBox(m_Panel, 1, _("Network Interface Options"), wxDefaultPosition,
                          wxDefaultSize, m_Entries, 1, wxRA_SPECIFY_COLS);
}

void kbNICSelectionDialog::BuildPanel()
{
    UpdateAdapters();
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxNO_BORDER);
    m_Sizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(m_Sizer);
    // Made once and kept for later rebuilds; it sits in the sizer only while there is no radio
    // box.
    m_Empty = new wxStaticText(m_Panel, wxID_ANY, _("No network adapters connected."));
    m_Empty->Hide();
    if (!m_Entries.empty())
    {
        m_Choice = MakeChoice();
        m_Sizer->Add(m_Choice, 0, wxEXPAND | wxALL, 5);
    }
    else
    {
        m_Empty->Show();
        m_Sizer->Add(m_Empty, 0, wxEXPAND | wxALL, 5);
    }
    UpdateSelection();
}

void kbNICSelectionDialog::RebuildChoices()
{
    UpdateAdapters();
    if (m_Entries.empty())
    {
        if (m_Choice != nullptr)
        {
            // Replace only swaps the sizer item, so the old box has to be destroyed separately.
            m_Sizer->Replace(m_Choice, m_Empty);
            m_Empty->Show();
            m_Choice->Destroy();
            m_Choice = nullptr;
        }
        m_Panel->Layout();
        return;
    }
    wxRadioBox* fresh = MakeChoice();
    m_Empty->Hide();
    if (m_Choice != nullptr)
    {
        // The text holds name, IP and broadcast, so an adapter that got a new address counts as a
        // different entry and the first one is selected instead.
        const wxString previous = m_Choice->GetStringSelection();
        m_Sizer->Replace(m_Choice, fresh);
        const int again = fresh->FindString(previous, true);
        fresh->SetSelection(again == wxNOT_FOUND ? 0 : again);
        m_Choice->Destroy();
    }
    else
    {
        m_Sizer->Detach(m_Empty);
        m_Sizer->Insert(0, fresh, 0, wxEXPAND | wxALL, 5);
        fresh->SetSelection(0);
    }
    m_Choice = fresh;
    m_Panel->Layout();
}

bool kbNICSelectionDialog::Show(bool show)
{
    RebuildChoices();
    return wxDialog::Show(show);
}

// Keeps the previous choice when there is nothing to select from.
void kbNICSelectionDialog::UpdateSelection()
{
    if (m_Choice == nullptr || m_Choice->GetCount() == 0)
        return;
    const int selected = m_Choice->GetSelection();
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_Addresses.size())
    {
        m_ChosenAddress = m_Addresses[static_cast<std::size_t>(selected)];
        m_ChosenBroadcast = m_Broadcasts[static_cast<std::size_t>(selected)];
    }
}

void kbNICSelectionDialog::OnClose(wxCloseEvent& event)
{
    UpdateSelection();
    if (m_Choice != nullptr && !m_Names.empty() && GetParent() != nullptr)
    {
        wxCommandEvent chosen(kbEVT_NIC_SELECTED, wxID_ANY);
        chosen.SetEventObject(this);
        // Runs the parent's handlers before returning, so they can read the chosen values from
        // this dialog, the event object.
        GetParent()->GetEventHandler()->ProcessEvent(chosen);
    }
    // Lets the default close handling run as well.
    event.Skip();
}
