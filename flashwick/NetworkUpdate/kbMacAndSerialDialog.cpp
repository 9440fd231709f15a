/*
 * Derives a device's MAC address from a serial number and a text file of address ranges. The
 * constructor finds the file, through the settings or by asking, and builds the controls;
 * ReadMacFile then looks for the first line that ParseMacLine accepts for the platform and serial.
 * MacFromBase joins the configured OUI, the line's base and the serial's offset. Each valid change
 * of the serial repeats the search, and OK is enabled only while a line fits.
 */
#include "NetworkUpdate/kbMacAndSerialDialog.h"

#include <fstream>

#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "NetworkUpdate/kbFileChooser.h"
#include "NetworkUpdate/kbUpdateSocket.h"
#include "platform/Cp1252.h"
#include "Dialog/kbSettingsFlush.h"
#include <wx/fileconf.h>

namespace
{
// Text that is not a whole number, zero, a negative number and anything above MaxSerial all give
// the fallback.
int DecimalOr(const wxString& text, int fallback)
{
    long value = 0;
    return text.ToLong(&value) && value > 0 && value <= kbMacAndSerialDialog::MaxSerial
               ? static_cast<int>(value)
               : fallback;
}
} // namespace

kbMacAndSerialDialog::kbMacAndSerialDialog(wxWindow* parent, wxWindowID id,
                                           std::uint16_t platform, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_Serial(static_cast<std::uint16_t>(gNextSerial & 0xFFFF)), m_Platform(platform)
{
    // The mask to 16 bits can leave 0, as 65536 does, but serials start at 1, which is also the
    // spin control's minimum.
    if (m_Serial == 0)
        m_Serial = 1;
    wxConfig config(ConfigApp, ConfigVendor);
    m_Path = config.Read("MAC_File", wxString());
    // An OUI is three bytes, so anything above 24 bits in the stored setting is cut off.
    m_Oui = static_cast<std::uint32_t>(config.ReadLong("MAC_OUI", long{DefaultOui})) & 0xFFFFFF;
    // Asks only when no path is stored or the file is gone. After a cancel the old path stays, and
    // ReadMacFile reports that it cannot be opened.
    if (m_Path.empty() || !wxFileName::FileExists(m_Path))
    {
        const wxString chosen = kbChooseFile(this, _("Select a macaddress.txt file"),
                                             "macaddress.txt (macaddress.txt)|*.txt", wxString(),
                                             false);
        if (!chosen.empty())
        {
            m_Path = chosen;
            config.Write("MAC_File", m_Path);
            kbFlushSettings(config, wxFileConfig::GetLocalFileName(ConfigApp));
        }
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_DeviceLabel = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_DeviceLabel, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("Serial:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_SerialControl = new wxSpinCtrl(this, SerialId, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 1, MaxSerial, m_Serial);
    row->Add(m_SerialControl, 0, wxALL, 5);
    sizer->Add(row, 0, wxALL, 5);
    m_MacLabel = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_MacLabel, 0, wxALL, 5);
    m_SerialLabel = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_SerialLabel, 0, wxALL, 5);
    m_Ok = new wxButton(this, wxID_OK, _("OK"));
    sizer->Add(m_Ok, 0, wxALL, 5);
    SetSizer(sizer);

    // All zeros stand for "no address"; ReadMacFile writes m_Mac only when a line fits.
    m_Mac = {};
    if (!ReadMacFile(m_Platform, m_Path, m_Serial))
        m_Ok->Enable(false);
    ShowValues();
    // Both events are bound, since the value can change by the arrows or by typing. Binding comes
    // after the first reading, when all controls the handler uses exist.
    Bind(wxEVT_SPINCTRL, &kbMacAndSerialDialog::OnSerialChanged, this, SerialId);
    Bind(wxEVT_TEXT, &kbMacAndSerialDialog::OnSerialChanged, this, SerialId);
    SetSize(400, 200);
    Centre(wxBOTH);
}

// Expects macitem...="description",base in hex,first serial,last serial,platform. A line of
// another shape gives a result that does not fit, without a message. Example: base 500000, range 1
// to 4000 and serial 25 give offset 25.
kbMacAndSerialDialog::LineFit kbMacAndSerialDialog::ParseMacLine(const wxString& line,
                                                                 std::uint16_t platform,
                                                                 int serial,
                                                                 std::vector<Generic>* generic)
{
    LineFit fit;
    if (!line.StartsWith("macitem") || line.Find('=') == wxNOT_FOUND)
        return fit;
    wxArrayString fields = wxSplit(line.AfterFirst('=').Trim(true).Trim(false), ',', '\0');
    // Commas are split even inside the quotes, so a description containing one makes six fields
    // and the line is ignored.
    if (fields.size() != 5)
        return fit;
    for (wxString& f : fields)
        f.Trim(true).Trim(false);
    const wxString description = fields[0].AfterFirst('"').BeforeLast('"');
    unsigned long base = 0;
    const bool baseRead = !fields[1].empty() && fields[1].ToULong(&base, 16);
    // An unreadable or zero limit does not reject the line; the range then defaults to 1 and 4000.
    const int first = DecimalOr(fields[2], 1);
    const int last = DecimalOr(fields[3], 4000);
    long linePlatform = -1;
    if (!fields[4].ToLong(&linePlatform))
        return fit;
    // Platform 0 marks a generic line: it is collected for the caller if its base is readable, but
    // it is never a fit itself.
    if (linePlatform == 0)
    {
        if (baseRead && generic != nullptr)
            generic->push_back({description, static_cast<std::uint32_t>(base), first});
        return fit;
    }
    if (!baseRead || linePlatform != platform || serial < first || serial > last)
        return fit;
    // Offsets start at 1, so the first serial of a range does not get the bare base address.
    const int offset = serial - first + 1;
    // The offset is ORed into the base: where they share bits two serials would get one
    // address, so such a serial does not fit.
    if ((base & 0xFFFFu & static_cast<unsigned>(offset)) != 0 || offset > 0xFFFF)
        return fit;
    fit.fits = true;
    fit.description = description;
    fit.base = static_cast<std::uint32_t>(base);
    fit.offset = offset;
    return fit;
}

// The OUI gives bytes one to three and the base the fourth; the last two are base OR offset. OUI
// 0A0B0C, base 500000 and offset 300 (0x012C) give 0A:0B:0C:50:01:2C. OR equals adding only
// because ParseMacLine refuses shared bits.
kbMacAndSerialDialog::Mac kbMacAndSerialDialog::MacFromBase(std::uint32_t oui, std::uint32_t base,
                                                            int offset)
{
    const auto o = static_cast<std::uint32_t>(offset);
    return {static_cast<std::uint8_t>(oui >> 16),
            static_cast<std::uint8_t>(oui >> 8),
            static_cast<std::uint8_t>(oui),
            static_cast<std::uint8_t>(base >> 16),
            static_cast<std::uint8_t>(((base >> 8) | (o >> 8)) & 0xFF),
            static_cast<std::uint8_t>((base | o) & 0xFF)};
}

void kbMacAndSerialDialog::SetMacFromBase(int offset)
{
    m_Mac = MacFromBase(m_Oui, m_MacBase, offset);
}

// The result tells whether the file could be opened, not whether a line fitted: that shows in m_Ok
// and m_DeviceText. On false the button is left as it was, so callers disable it themselves. They
// also clear m_Mac beforehand, or a failed search would keep the previous address.
bool kbMacAndSerialDialog::ReadMacFile(std::uint16_t platform, const wxString& path, int serial)
{
    std::ifstream file(path.utf8_string(), std::ios::binary);
    if (path.empty() || !file)
    {
        kbShowMessage(_("Could not open MAC Address file: ") + path, _("Message"),
                      wxOK | wxCENTRE);
        return false;
    }
    m_Generic.clear();
    std::string raw;
    bool found = false;
    char c = 0;
    auto evaluate = [&] {
        wxString line = wxString::FromUTF8(platform::Cp1252ToUtf8(raw));
        raw.clear();
        line.Trim(true).Trim(false);
        if (line.empty() || line.StartsWith("//"))
            return;
        DebugPrint("Line: " + line + "\n");
        const LineFit fit = ParseMacLine(line, platform, serial, &m_Generic);
        if (fit.fits)
        {
            m_MacBase = fit.base;
            m_DeviceText = fit.description;
            SetMacFromBase(fit.offset);
            found = true;
        }
    };
    // Stops at the first fit, so earlier lines win and m_Generic holds only the generic lines
    // before it. CR and LF each end a line; the empty line between them in a CRLF file is skipped.
    while (!found && file.get(c))
    {
        if (c == '\r' || c == '\n')
            evaluate();
        else
            raw.push_back(c);
    }
    // The last line may lack a line end and would otherwise be lost.
    if (!found && !raw.empty())
        evaluate();
    if (m_Ok != nullptr)
        m_Ok->Enable(found);
    if (!found)
    {
        m_MacBase = 0;
        m_DeviceText = _("Serial Out of Range!");
    }
    return true;
}

void kbMacAndSerialDialog::OnSerialChanged(wxCommandEvent&)
{
    const int value = m_SerialControl->GetValue();
    // While a number is being typed the value can be out of range; the last valid serial and its
    // address then stay in place.
    if (value < 1 || value > MaxSerial)
        return;
    m_Serial = static_cast<std::uint16_t>(value);
    m_Mac = {};
    if (!ReadMacFile(m_Platform, m_Path, m_Serial))
        m_Ok->Enable(false);
    ShowValues();
}

void kbMacAndSerialDialog::ShowValues()
{
    m_DeviceLabel->SetLabel(_("Device: ") + m_DeviceText);
    m_MacLabel->SetLabel(wxString::Format(_("MAC Address: %02X:%02X:%02X:%02X:%02X:%02X"),
                                          m_Mac[0], m_Mac[1], m_Mac[2], m_Mac[3], m_Mac[4],
                                          m_Mac[5]));
    m_SerialLabel->SetLabel(wxString::Format(_("Serial: %d"), int(m_Serial)));
}
