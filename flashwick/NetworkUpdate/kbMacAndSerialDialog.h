#pragma once
// Picks the serial number for one device and derives its MAC address from the production
// MAC list file ("macaddress.txt"). The file's place is kept under "MAC_File". User-interface
// thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>

class wxButton;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class kbMacAndSerialDialog : public wxDialog
{
public:
    using Mac = std::array<std::uint8_t, 6>;
    static constexpr int SerialId = 6000;
    static constexpr int MaxSerial = 65535;
    /// Locally administered: no maker's block is claimed unless the setting names one.
    static constexpr std::uint32_t DefaultOui = 0x02564Bu;
    static constexpr const char* ConfigApp = "VEK_Firmware_Update_Settings";
    static constexpr const char* ConfigVendor = "VEK lighting";

    struct Generic
    {
        wxString description;
        std::uint32_t base = 0;
        int firstSerial = 1;
    };
    /// What one line of the list gives for a platform and serial.
    struct LineFit
    {
        bool fits = false;
        wxString description;
        std::uint32_t base = 0;
        int offset = 0;
    };

    kbMacAndSerialDialog(wxWindow* parent, wxWindowID id, std::uint16_t platform,
                         const wxString& title);

    const Mac& MacAddress() const { return m_Mac; }
    std::uint16_t Serial() const { return m_Serial; }
    std::uint32_t MacBase() const { return m_MacBase; }
    const wxString& DeviceText() const { return m_DeviceText; }
    const std::vector<Generic>& GenericEntries() const { return m_Generic; }
    wxSpinCtrl* SerialControl() const { return m_SerialControl; }
    wxButton* OkButton() const { return m_Ok; }

    /// Reads the list for platform and serial; false when the file cannot be opened.
    bool ReadMacFile(std::uint16_t platform, const wxString& path, int serial);
    /// One trimmed line of the list; generic lines (platform 0) are collected into generic.
    static LineFit ParseMacLine(const wxString& line, std::uint16_t platform, int serial,
                                std::vector<Generic>* generic = nullptr);
    /// The address for offset within base, after the three OUI bytes.
    static Mac MacFromBase(std::uint32_t oui, std::uint32_t base, int offset);
    void SetMacFromBase(int offset);

private:
    void OnSerialChanged(wxCommandEvent& event);
    void ShowValues();

    Mac m_Mac{};
    std::uint16_t m_Serial = 1;
    std::uint16_t m_Platform = 0;
    std::uint32_t m_MacBase = 0;
    std::uint32_t m_Oui = DefaultOui;
    wxString m_DeviceText;
    wxString m_Path;
    std::vector<Generic> m_Generic;
    wxStaticText* m_DeviceLabel = nullptr;
    wxSpinCtrl* m_SerialControl = nullptr;
    wxStaticText* m_MacLabel = nullptr;
    wxStaticText* m_SerialLabel = nullptr;
    wxButton* m_Ok = nullptr;
};
