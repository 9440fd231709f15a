/*
 * Lets the user choose between dynamic and static addressing and edit three addresses as dotted
 * text. The constructor fills the fields from numbers and picks the mode from the address; after
 * that the radio box drives which fields are enabled. The getters parse the text anew on each
 * call, so nothing is cached. Numbers go in with the first octet in the highest byte and come out
 * with it in the lowest.
 */
#include "Update/kbIpSettingsDialog.h"

#include <cstdlib>
#include <vector>

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
wxString Dotted(std::uint32_t a)
{
    return wxString::Format("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}
} // namespace

kbIpSettingsDialog::kbIpSettingsDialog(wxWindow* parent, wxWindowID id, std::uint32_t address,
                                       std::uint32_t mask, std::uint32_t gateway,
                                       const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxString choices[] = {"Dynamic", "Static"};
    m_ModeBox = new wxRadioBox(this, ModeId, "IP Mode", wxDefaultPosition, wxDefaultSize, 2,
                               choices, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    top->Add(m_ModeBox, 0, wxEXPAND | wxALL, 5);
    const char* labels[] = {"IP Address", "Network Mask", "Gateway"};
    const std::uint32_t values[] = {address, mask, gateway};
    wxTextCtrl* fields[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // Labels get the ids 6001 to 6003 and fields 6004 to 6006, so the two ranges stay apart
        // only while there are three rows. The dialog, as parent, owns these controls and deletes
        // them.
        m_Labels[i] = new wxStaticText(this, 6001 + i, labels[i], wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
        row->Add(m_Labels[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields[i] = new wxTextCtrl(this, 6004 + i, Dotted(values[i]), wxDefaultPosition,
                                   wxSize(150, -1), 0, wxDefaultValidator, "text");
        row->Add(fields[i], 0, wxALL, 5);
        top->Add(row, 0, wxEXPAND | wxALL, 5);
    }
    m_Address = fields[0];
    m_Mask = fields[1];
    m_Gateway = fields[2];
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    Bind(wxEVT_RADIOBOX, &kbIpSettingsDialog::OnModeChanged, this, ModeId);

    // Address 0 stands for dynamic addressing. The radio box starts on its first choice, so only
    // the fields need disabling then; for a static address they are already enabled.
    if (address != 0)
        m_ModeBox->SetSelection(1);
    else
        EnableFields(false);
    Layout();
    top->Fit(this);
    Centre();
}

int kbIpSettingsDialog::GetMode() const
{
    return m_ModeBox->GetSelection();
}

void kbIpSettingsDialog::SetMode(int mode)
{
    m_ModeBox->SetSelection(mode);
    // SetSelection sends no radio box event, so OnModeChanged does not run and the fields must be
    // switched here.
    EnableFields(mode == 1);
}

void kbIpSettingsDialog::OnModeChanged(wxCommandEvent&)
{
    EnableFields(m_ModeBox->GetSelection() == 1);
}

void kbIpSettingsDialog::EnableFields(bool enable)
{
    for (auto* label : m_Labels)
        label->Enable(enable);
    m_Address->Enable(enable);
    m_Mask->Enable(enable);
    m_Gateway->Enable(enable);
}

// Reads the field even while it is disabled, so a caller must check GetMode to know whether the
// address applies.
std::uint32_t kbIpSettingsDialog::GetIpAddress() const
{
    return TextToAddress(m_Address->GetValue());
}
std::uint32_t kbIpSettingsDialog::GetNetworkMask() const
{
    return TextToAddress(m_Mask->GetValue());
}
std::uint32_t kbIpSettingsDialog::GetGateway() const
{
    return TextToAddress(m_Gateway->GetValue());
}

std::uint32_t kbIpSettingsDialog::TextToAddress(const wxString& text)
{
    const std::string s = text.ToStdString();
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < s.size())
    {
        const std::size_t dot = s.find('.', at);
        if (dot == std::string::npos)
        {
            parts.push_back(s.substr(at));
            break;
        }
        parts.push_back(s.substr(at, dot - at));
        at = dot + 1;
    }
    if (parts.size() != 4)
        return 0;
    std::uint32_t result = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        // strtol stops at the first non-digit and saturates, so "12abc" is 12 and a huge
        // part cannot wrap into range.
        const long value = std::strtol(parts[i].c_str(), nullptr, 10);
        if (value < 0 || value > 255)
            return 0;
        result |= static_cast<std::uint32_t>(value) << (8 * i);
    }
    return result;
}
