/*
 * Offers the settings a device has answered as controls and stores the chosen ones as a profile.
 * The constructor records what it offered in m_Offered and m_OfferedPids, which Save reads back
 * together with the controls. Save first makes sure a profile file is set, then fills m_Chosen. If
 * manufacturer parameters are ticked, it hands them to the device's engine and a timer drives
 * Collect until they are answered or time runs out. Both routes end in StoreAndClose, while
 * closing the dialog or losing the device empties m_Asked and abandons the collection.
 */
#include "Dialog/tsSaveRDMProfileDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Settings/tsPathSettingsStore.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"

namespace
{
constexpr std::uint16_t LabelPidToSave = 0x0082;

struct SaveSettingBox
{
    const char* label;
    int id;
    int bit;
    std::uint16_t pid;
};
// The third column is the box's bit in m_Offered and must be unique; 2 is left out here because
// SaveLabelBit uses it.
constexpr SaveSettingBox SaveSettingBoxes[] = {
    {"Save Address", 6299, 0, 0x00F0},        {"Save Mode", 6300, 1, 0x00E0},
    {"Save Pan Invert", 6301, 3, 0x0600},     {"Save Tilt Invert", 6302, 4, 0x0601},
    {"Save Pan/Tilt Swap", 6303, 5, 0x0602},  {"Save Lamp State", 6304, 6, 0x0403},
    {"Save Lamp On Mode", 6305, 7, 0x0404},   {"Save Display Level", 6306, 8, 0x0501},
    {"Save Display Invert", 6307, 9, 0x0500},
};
constexpr int SaveLabelBit = 2;

// One chooser shared by all instances of the dialog. While it is empty, EnsureProfileFile falls
// back to SaveAskForFile.
tsSaveRDMProfileDialog::FileChooser& SaveChooser()
{
    static tsSaveRDMProfileDialog::FileChooser chooser;
    return chooser;
}

wxString SaveAskForFile(wxWindow* parent)
{
    wxFileDialog dialog(parent, "Save RDM Fixture Profiles", wxString(), "RdmProfiles.tpf",
                        "RDM Fixture Profile(*.tpf)|*.tpf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
} // namespace

void tsSaveRDMProfileDialog::SetFileChooser(FileChooser chooser)
{
    SaveChooser() = std::move(chooser);
}

// Cuts to 32 bytes of UTF-8 without splitting a character: each one is measured encoded and added
// only if it fits whole. With 31 ASCII letters followed by é (2 bytes), 31 + 2 = 33 exceeds 32, so
// the é is dropped and 31 bytes remain. The first character that does not fit ends the label, even
// if a later one would fit.
wxString tsSaveRDMProfileDialog::CutLabel(const wxString& label)
{
    constexpr std::size_t MaxBytes = 32;
    wxString cut;
    std::size_t bytes = 0;
    for (wxUniChar c : label)
    {
        const std::size_t size = wxString(c).utf8_str().length();
        if (bytes + size > MaxBytes)
        {
            break;
        }
        bytes += size;
        cut += c;
    }
    return cut;
}

tsSaveRDMProfileDialog::tsSaveRDMProfileDialog(wxWindow* parent, wxWindowID id,
                                               const wxString& title, tsRdmDevice* device)
    : tsBaseDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_CollectTimer(this, CollectTimerId), m_Device(device)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* scrolled =
        new wxScrolledWindow(m_Panel, wxID_ANY, wxDefaultPosition, wxSize(400, 400), wxVSCROLL);
    scrolled->SetScrollRate(0, 10);
    auto* list = new wxBoxSizer(wxVERTICAL);
    const auto add = [&](wxWindow* control) { list->Add(control, 0, wxEXPAND | wxALL, 5); };
    if (m_Device != nullptr)
    {
        for (const SaveSettingBox& box : SaveSettingBoxes)
        {
            if (m_Device->IsProfileSettingAnswered(box.pid))
            {
                auto* check = new wxCheckBox(scrolled, box.id, box.label);
                check->SetValue(true);
                add(check);
                m_Offered |= 1U << box.bit;
            }
        }
        if (m_Device->IsProfileSettingAnswered(LabelPidToSave))
        {
            const wxString choices[] = {"Don't save the label", "Save the current label",
                                        "Save a custom label:"};
            // Save reads this box by index, so the order of the choices matters: 0 leaves the
            // label out, 1 takes the device's label, 2 the typed text.
            auto* options =
                new wxRadioBox(scrolled, LabelOptionsId, "Label options", wxDefaultPosition,
                               wxDefaultSize, 3, choices, 1, wxRA_SPECIFY_COLS);
            options->SetSelection(2);
            add(options);
            m_CustomLabel = new wxTextCtrl(scrolled, LabelTextId, "Tested $DATE");
            add(m_CustomLabel);
            m_Offered |= 1U << SaveLabelBit;
        }
        if (tsRdmLibDevice* type = m_Device->GetTypeRecord())
        {
            for (const tsRdmManuafacturerSpecificPid& record : type->m_ManufacturerSpecificPids)
            {
                if (record.commandClass != 3 || record.libraryDescription == nullptr)
                {
                    continue;
                }
                // The id counts the parameters offered so far, not the records passed, and is
                // taken before the push_back below. That way box FirstParameterId + n belongs to
                // m_OfferedPids[n], which Save relies on.
                auto* check = new wxCheckBox(
                    scrolled, FirstParameterId + static_cast<int>(m_OfferedPids.size()),
                    "Save " + record.description);
                check->SetValue(true);
                add(check);
                m_OfferedPids.push_back(record.pid);
            }
        }
    }
    const wxString versions[] = {"Save for all software versions",
                                 "Save only for this software version"};
    add(new wxRadioBox(scrolled, SaveOptionId, "Save option", wxDefaultPosition, wxDefaultSize, 2,
                       versions, 1, wxRA_SPECIFY_COLS));
    scrolled->SetSizer(list);
    main->Add(scrolled, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(m_Panel, SaveId, "Save"), 0, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxEXPAND);
    m_Panel->SetSizer(main);
    FitDialog();
}

tsSaveRDMProfileDialog::~tsSaveRDMProfileDialog()
{
    m_CollectTimer.Stop();
}

// A negative bit skips the m_Offered test; the manufacturer parameters use that, having no bit of
// their own. A control that is missing or is no check box counts as unticked.
bool tsSaveRDMProfileDialog::IsOptionChecked(int id, int bit) const
{
    if (bit >= 0 && (m_Offered & (1U << bit)) == 0)
    {
        return false;
    }
    const auto* check = dynamic_cast<const wxCheckBox*>(FindWindow(id));
    return check != nullptr && check->GetValue();
}

// Asks for a file only when no location is set. False means that none was chosen or the file could
// not be created; Save then stops and the dialog stays open.
bool tsSaveRDMProfileDialog::EnsureProfileFile()
{
    if (!gSettings.RdmFixtureProfilesLocation.empty())
    {
        return true;
    }
    const wxString path = SaveChooser() ? SaveChooser()(this) : SaveAskForFile(this);
    if (path.empty())
    {
        return false;
    }
    // A valid profile file chosen again keeps its profiles; anything else starts empty.
    const wxString name = tsRdmProfileHandler::ProfileFileName(path);
    wxXmlDocument existing;
    if (tsRdmProfileHandler::ReadProfileFile(existing, name))
    {
        gSettings.RdmFixtureProfilesLocation = name;
    }
    else
    {
        // The location is set before writing and put back on failure, so a failed attempt leaves
        // none behind and the next Save asks again.
        const wxString previous = gSettings.RdmFixtureProfilesLocation;
        gSettings.RdmFixtureProfilesLocation = path;
        if (!tsRdmProfileHandler::WriteProfileFile())
        {
            gSettings.RdmFixtureProfilesLocation = previous;
            kbShowMessage("Could not create the RDM Fixture Profile file:\n" + name, "Message",
                          wxOK | wxCENTRE);
            return false;
        }
    }
    tsPathSettingsStore::Run();
    return true;
}

// Afterwards Save and Collect return at their first test, so a button press or a timer event still
// pending no longer reaches the device.
void tsSaveRDMProfileDialog::ForgetDevice()
{
    m_CollectTimer.Stop();
    m_Asked.clear();
    m_Device = nullptr;
}

void tsSaveRDMProfileDialog::OnSaveFile(wxCommandEvent&)
{
    Save();
}

void tsSaveRDMProfileDialog::Save()
{
    // The file is asked for last, so a second press during a collection opens no chooser and
    // leaves m_Chosen alone.
    if (m_Device == nullptr || IsCollecting() || !EnsureProfileFile())
    {
        return;
    }
    m_Chosen.clear();
    m_Asked.clear();
    for (const SaveSettingBox& box : SaveSettingBoxes)
    {
        if (IsOptionChecked(box.id, box.bit))
        {
            m_Chosen.push_back(box.pid);
        }
    }
    if ((m_Offered & (1U << SaveLabelBit)) != 0)
    {
        const auto* options = dynamic_cast<wxRadioBox*>(FindWindow(LabelOptionsId));
        const int selection = options != nullptr ? options->GetSelection() : 0;
        if (selection > 0)
        {
            m_Chosen.push_back(LabelPidToSave);
            m_Label =
                selection == 1 ? m_Device->GetLabelText() : CutLabel(m_CustomLabel->GetValue());
        }
    }
    const auto* versions = dynamic_cast<wxRadioBox*>(FindWindow(SaveOptionId));
    m_AllVersions = versions == nullptr || versions->GetSelection() == 0;
    for (std::size_t n = 0; n < m_OfferedPids.size(); ++n)
    {
        if (IsOptionChecked(FirstParameterId + static_cast<int>(n), -1))
        {
            m_Chosen.push_back(m_OfferedPids[n]);
            // Manufacturer PIDs go into both lists: m_Chosen is what gets stored, m_Asked what has
            // to be waited for first.
            m_Asked.push_back(m_OfferedPids[n]);
            m_Device->Engine().AddProfileParameter(m_OfferedPids[n]);
        }
    }
    if (!m_Asked.empty())
    {
        m_CollectTimeout = CollectTimeoutMs;
        m_CollectTimer.Start(CollectIntervalMs);
        return;
    }
    StoreAndClose();
}

void tsSaveRDMProfileDialog::OnCollect(wxTimerEvent&)
{
    Collect(CollectIntervalMs);
}

// Waits while an asked parameter is unanswered and time is left. With three asked and two
// answered, each call returns early until m_CollectTimeout reaches 0 or less; then the third PID
// is taken out of m_Chosen and the rest is stored. If all are answered, it stores without using up
// the time.
void tsSaveRDMProfileDialog::Collect(int elapsedMs)
{
    if (m_Device == nullptr || m_Asked.empty())
    {
        return;
    }
    m_CollectTimeout -= elapsedMs;
    for (std::uint32_t pid : m_Asked)
    {
        if (!m_Device->Engine().IsProfileParameterAnswered(pid) && m_CollectTimeout > 0)
        {
            return;
        }
    }
    for (std::uint32_t pid : m_Asked)
    {
        if (!m_Device->Engine().IsProfileParameterAnswered(pid))
        {
            DebugPrint(wxString::Format("Profile TimeOut, Skipping PID %04X\n", pid));
            std::erase(m_Chosen, pid);
        }
    }
    // Cleared before storing, so a tick that arrives while the profile is being stored returns at
    // the top instead of storing it again.
    m_Asked.clear();
    m_CollectTimer.Stop();
    StoreAndClose();
}

void tsSaveRDMProfileDialog::StoreAndClose()
{
    {
        tsRdmProfileHandler handler(this);
        handler.StoreDeviceProfile(*m_Device, m_Chosen, m_Label, m_AllVersions);
    }
    // EndModal is valid only for a dialog shown with ShowModal; one shown otherwise is hidden and
    // still has to be destroyed by its owner.
    if (IsModal())
    {
        EndModal(wxID_OK);
    }
    else
    {
        Hide();
    }
}

void tsSaveRDMProfileDialog::OnClose(wxCloseEvent& event)
{
    // Closed while collecting: nothing is stored.
    m_CollectTimer.Stop();
    m_Asked.clear();
    // Skip passes the event on to the inherited handling, which does the actual closing; without
    // it the dialog would stay open.
    event.Skip();
}

// clang-format off
wxBEGIN_EVENT_TABLE(tsSaveRDMProfileDialog, tsBaseDialog)
    EVT_BUTTON(tsSaveRDMProfileDialog::SaveId, tsSaveRDMProfileDialog::OnSaveFile)
    EVT_TIMER(tsSaveRDMProfileDialog::CollectTimerId, tsSaveRDMProfileDialog::OnCollect)
    EVT_CLOSE(tsSaveRDMProfileDialog::OnClose)
wxEND_EVENT_TABLE()
// clang-format on
