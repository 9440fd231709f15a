#pragma once
// The device IP mode dialog: "Dynamic" or "Static" with address, mask and gateway as dotted
// text. Shared by the main program and the updater. Numbers passed in are in host order; the
// getters give table order (first octet in the lowest byte), as the 0x88 message takes them.
#include <cstdint>

#include <wx/dialog.h>

class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

class kbIpSettingsDialog : public wxDialog
{
public:
    static constexpr int ModeId = 6000;

    kbIpSettingsDialog(wxWindow* parent, wxWindowID id, std::uint32_t address, std::uint32_t mask,
                       std::uint32_t gateway, const wxString& title);

    /// 0 "Dynamic", 1 "Static".
    int GetMode() const;
    void SetMode(int mode);
    std::uint32_t GetIpAddress() const;
    std::uint32_t GetNetworkMask() const;
    std::uint32_t GetGateway() const;
    /// Four dot-separated decimal parts, each 0..255, in table order; 0 for anything else.
    static std::uint32_t TextToAddress(const wxString& text);

    wxTextCtrl* AddressField() const { return m_Address; }
    wxTextCtrl* MaskField() const { return m_Mask; }
    wxTextCtrl* GatewayField() const { return m_Gateway; }

private:
    void OnModeChanged(wxCommandEvent& event);
    void EnableFields(bool enable);

    wxRadioBox* m_ModeBox = nullptr;
    wxStaticText* m_Labels[3] = {};
    wxTextCtrl* m_Address = nullptr;
    wxTextCtrl* m_Mask = nullptr;
    wxTextCtrl* m_Gateway = nullptr;
};
