#pragma once
// Lists the host's adapters that have a usable IPv4 address and reports the one chosen with
// kbEVT_NIC_SELECTED to its parent when it is closed. Modeless; hidden, not destroyed, on
// close. User-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxPanel;
class wxRadioBox;
class wxStaticText;
class wxBoxSizer;

wxDECLARE_EVENT(kbEVT_NIC_SELECTED, wxCommandEvent);

/// The first limit adapters with an IPv4 address: names, and addresses and masks (host
/// order) in the parallel arrays when given. Adapters without IPv4 are not listed.
wxArrayString GetNetworkAdapters(std::uint32_t* addresses, int limit, std::uint32_t* masks);

class kbNICSelectionDialog : public wxDialog
{
public:
    kbNICSelectionDialog(wxWindow* parent, const wxString& title, long unused = 0);

    bool Show(bool show = true) override;
    /// Number of usable adapters of the last enumeration.
    std::size_t UsableCount() const { return m_Addresses.size(); }
    const wxArrayString& EntryTexts() const { return m_Entries; }
    std::uint32_t ChosenAddress() const { return m_ChosenAddress; }
    std::uint32_t ChosenBroadcast() const { return m_ChosenBroadcast; }
    wxRadioBox* ChoiceBox() const { return m_Choice; }

    void UpdateAdapters();
    void UpdateSelection();

private:
    void BuildPanel();
    void RebuildChoices();
    wxRadioBox* MakeChoice();
    void OnClose(wxCloseEvent& event);

    wxArrayString m_Names;
    wxArrayString m_Entries;
    wxArrayString m_BroadcastTexts;
    std::vector<std::uint32_t> m_Addresses;
    std::vector<std::uint32_t> m_Masks;
    std::vector<std::uint32_t> m_Broadcasts;
    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_Sizer = nullptr;
    wxRadioBox* m_Choice = nullptr;
    wxStaticText* m_Empty = nullptr;
    std::uint32_t m_ChosenAddress = 0;
    std::uint32_t m_ChosenBroadcast = 0;
};
