/*
 * Fills a panel with the RDM functions of one shown device and sends the commands behind its
 * buttons. Handlers pass a parameter id and data to helpers, which collect the selected devices
 * and hand the command to each one's engine; answers return through OnRdmDeviceUpdated, which
 * refreshes the matching section. m_Device decides which sections exist, while the helpers address
 * the selection, which need not include it. BuildControls recreates the whole content, so window
 * pointers last only until the next rebuild, and a rebuild waits while a row's dialog is open.
 */
#include "Panes/tsControlPanelRdmDevice.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsRdmParameterDialogs.h"
#include "Dialog/tsStringDialog.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "platform/HookSlot.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelRdmDevice, wxPanel);

namespace
{
// These ids serve three purposes: asking whether the device type supports a function, addressing a
// request, and recognising the answer in OnRdmDeviceUpdated.
constexpr std::uint16_t PanelStatusMessagesPid = 0x0030;
constexpr std::uint16_t PanelFactoryDefaultsPid = 0x0090;
constexpr std::uint16_t PanelSlotInfoPid = 0x0120;
constexpr std::uint16_t PanelSensorValuePid = 0x0201;
constexpr std::uint16_t PanelDeviceHoursPid = 0x0400;
constexpr std::uint16_t PanelLampHoursPid = 0x0401;
constexpr std::uint16_t PanelLampStrikesPid = 0x0402;
constexpr std::uint16_t PanelDevicePowerCyclesPid = 0x0405;
constexpr std::uint16_t PanelLockStatePid = 0x0641;
constexpr std::uint16_t PanelResetDevicePid = 0x1001;
constexpr std::uint8_t RdmPanelStatusAdvisoryAndUp = 0x02;
// The button label "Identify On (10 Sec)" states this time in words, so change both together.
constexpr int RdmPanelTimedIdentifyMs = 10000;

// One prompt is shared by all panels. It is created on first use, which makes it independent of
// the order in which static objects are initialised.
tsControlPanelRdmDevice::PinPrompt& RdmPinPromptStore()
{
    static tsControlPanelRdmDevice::PinPrompt prompt;
    return prompt;
}

// Two devices share a profile type only if manufacturer, model and software version all agree. The
// same model with another software version therefore counts as different and leads to the question
// in ChooseProfileTargets.
bool SameRdmProfileType(const tsRdmLibDevice& a, const tsRdmLibDevice& b)
{
    return a.m_ManufacturerId == b.m_ManufacturerId && a.m_DeviceModelId == b.m_DeviceModelId &&
           a.m_SoftwareVersionId == b.m_SoftwareVersionId;
}

int RdmPanelButtonWidth()
{
    return static_cast<int>(140 * gScaleFactor);
}
} // namespace

// Setting an empty prompt brings back the built-in string dialog, since OnSetLockState tests the
// stored function before calling it.
void tsControlPanelRdmDevice::SetPinPrompt(PinPrompt prompt)
{
    RdmPinPromptStore() = std::move(prompt);
}

tsControlPanelRdmDevice::tsControlPanelRdmDevice() = default;

tsControlPanelRdmDevice::tsControlPanelRdmDevice(wxWindow* parent, bool fixtureMode, kbPool* pool)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_FixtureMode(fixtureMode), m_ProfileHandler(std::make_unique<tsRdmProfileHandler>(this)),
      m_Pool(pool)
{
    // Button clicks are command events and travel up from the scrolled child window to this panel.
    // Binding here by id, once, keeps the handlers working although BuildControls destroys and
    // recreates the buttons.
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnIdentifyOn, this, IdentifyOnId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnIdentifyOnTimed, this, IdentifyOnTimedId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnIdentifyOff, this, IdentifyOffId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnIdentifyRepeat, this, IdentifyRepeatId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnSaveProfile, this, SaveProfileId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnLoadProfile, this, LoadProfileId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnTestButton, this, TestButtonId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnWarmReset, this, WarmResetId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnColdReset, this, ColdResetId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnRefreshSensors, this, RefreshSensorsId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnGetStatus, this, GetStatusId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnRefreshLampInfo, this, RefreshLampId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnRefreshDeviceInfo, this, RefreshDeviceId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnSetFactoryDefaults, this, FactoryDefaultsId);
    Bind(wxEVT_BUTTON, &tsControlPanelRdmDevice::OnSetLockState, this, SetLockStateId);
    Bind(wxEVT_UPDATE_UI, &tsControlPanelRdmDevice::OnUpdateUI, this);
    // The program sends update-UI events only to the windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    BuildControls();
}

tsControlPanelRdmDevice::~tsControlPanelRdmDevice()
{
    // The rows are plain pointers owned by this panel, so they are deleted by hand. The child
    // windows still exist at this point, because the base class destroys them later; in
    // BuildControls the windows go first. Deleting a row has to work in both orders.
    DeleteRows();
}

void tsControlPanelRdmDevice::DeleteRows()
{
    for (tsControlPanelManSpecificParameter* row : m_Rows)
    {
        delete row;
    }
    // Emptying the list at once matters, because BuildControls and OnRdmDeviceUpdated walk it and
    // would otherwise meet deleted rows.
    m_Rows.Clear();
}

void tsControlPanelRdmDevice::SetRdmDevice(tsRdmDevice* device)
{
    // Null is ignored and does not clear the panel; ForgetObject does that. Passing the device
    // already shown also does nothing, so it cannot be used to force a rebuild.
    if (device == nullptr || device == m_Device)
    {
        return;
    }
    m_Device = device;
    m_Title = device->GetUidText();
    BuildControls();
}

// Called with an object that must no longer be used. Only the address is compared and nothing is
// read through the pointer.
void tsControlPanelRdmDevice::ForgetObject(const wxObject* object)
{
    if (object == nullptr || object != static_cast<const wxObject*>(m_Device))
    {
        return;
    }
    m_Device = nullptr;
    m_Title.clear();
    // The rows have to drop the device before the rebuild, because BuildControls returns early
    // while a dialog is open and the old rows then live on.
    for (tsControlPanelManSpecificParameter* row : m_Rows)
    {
        row->ForgetDevice();
    }
    BuildControls();
}

void tsControlPanelRdmDevice::OnRowDialogClosed()
{
    // Makes up for a rebuild that BuildControls put off. The flag is cleared first, so that
    // several requests made during one dialog lead to a single rebuild.
    if (m_RebuildPending)
    {
        m_RebuildPending = false;
        // The row's button handler is still on the stack: rebuild after it returned.
        CallAfter([this] { BuildControls(); });
    }
}

// Answers false without a device or without a type record, so callers need no check of their own
// before asking.
bool tsControlPanelRdmDevice::Offers(std::uint16_t pid) const
{
    const tsRdmLibDevice* type = m_Device != nullptr ? m_Device->GetTypeRecord() : nullptr;
    return type != nullptr && type->IsSupported(pid);
}

// Reads the selection anew at each call, so a command reaches what is selected at the time of the
// click. Without a pool the list is empty and commands go nowhere. The pointers are not owned.
std::vector<tsRdmDevice*> tsControlPanelRdmDevice::CollectTargets() const
{
    std::vector<tsRdmDevice*> targets;
    kbPool* pool = m_Pool;
    if (pool == nullptr)
    {
        return targets;
    }
    kbObjectWithPropertiesPool objects;
    // The mode decides what the selection consists of: fixtures, which are followed to their
    // matched RDM device, or RDM devices themselves.
    pool->GetFilteredObjects(&objects, m_FixtureMode ? "GenericDescription==Fixture"
                                                     : "GenericDescription==RDM Device");
    for (kbObjectWithProperties* object : objects)
    {
        if (!object->IsSelected())
        {
            continue;
        }
        if (!m_FixtureMode)
        {
            if (auto* device = dynamic_cast<tsRdmDevice*>(object))
            {
                targets.push_back(device);
            }
        }
        else if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            // A fixture without a matched device is left out without a message.
            if (tsRdmDevice* device = fixture->GetMatchedRdmDevice())
            {
                targets.push_back(device);
            }
        }
    }
    return targets;
}

// The same bytes go to each target. Support for the id is not asked per target here; sections are
// offered according to the shown device's type.
void tsControlPanelRdmDevice::SendGetToTargets(std::uint16_t pid, const std::uint8_t* data,
                                               std::size_t length)
{
    for (tsRdmDevice* device : CollectTargets())
    {
        device->Engine().SendGetCommand(pid, data, length);
    }
}

void tsControlPanelRdmDevice::SendSetToTargets(std::uint16_t pid, const std::uint8_t* data,
                                               std::size_t length)
{
    for (tsRdmDevice* device : CollectTargets())
    {
        device->Engine().SendSetCommand(pid, data, length);
    }
}

void tsControlPanelRdmDevice::IdentifyTargets(std::uint8_t on, int durationMs)
{
    for (tsRdmDevice* device : CollectTargets())
    {
        device->Engine().SetIdentify(on, durationMs);
    }
}

void tsControlPanelRdmDevice::ResetTargets(std::uint8_t resetType)
{
    for (tsRdmDevice* device : CollectTargets())
    {
        device->Engine().SendReset(resetType);
    }
}

bool tsControlPanelRdmDevice::HasStoredProfile() const
{
    // The order of the tests matters: the device is dereferenced for its type record and for the
    // profile lookup only after it is known to exist.
    return m_Device != nullptr && m_Device->GetTypeRecord() != nullptr &&
           tsRdmProfileHandler::HasProfile(gSettings.RdmFixtureProfilesLocation, *m_Device);
}

void tsControlPanelRdmDevice::AddHeading(wxWindow* parent, wxSizer* sizer, const wxString& text)
{
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    auto* heading = new wxStaticText(parent, wxID_STATIC, text);
    heading->SetForegroundColour(GetTextColour());
    heading->SetFont(GetAppFont(-1));
    line->Add(heading, 0, 0, 0);
    sizer->Add(line, 0, wxEXPAND | wxLEFT | wxTOP, 5);
    // Records the headings in the order in which they are added, so GetSectionHeadings reports the
    // sections of the latest build.
    m_Headings.Add(text);
}

wxStaticText* tsControlPanelRdmDevice::AddText(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(GetAppFontForPixels(-1));
    label->SetForegroundColour(GetTextColour());
    return label;
}

wxArrayString tsControlPanelRdmDevice::GetSectionHeadings() const
{
    return m_Headings;
}

// Destroys and recreates the whole content from m_Device. The sections for profile, identify and
// communication test are built in any case; the others need a type record and depend on what it
// supports.
void tsControlPanelRdmDevice::BuildControls()
{
    // A row's dialog runs its modal loop from that row's button: its row and button stay
    // until it closes.
    for (tsControlPanelManSpecificParameter* row : m_Rows)
    {
        if (row->IsDialogOpen())
        {
            // Even one open dialog postpones the whole rebuild. OnRowDialogClosed sees this flag
            // and starts it later.
            m_RebuildPending = true;
            return;
        }
    }
    // Painting is held back until Thaw at the end, so that the half-built content does not
    // flicker. A return added between the two would leave the panel frozen.
    Freeze();
    DestroyChildren();
    DeleteRows();
    // DestroyChildren has just deleted these windows. A null pointer also means "section not
    // shown" to the handlers, so every pointer to a rebuilt control has to be reset here.
    m_LampText = m_SensorText = m_UsageText = m_PersonalityText = m_StatusText = nullptr;
    m_PollInterval = nullptr;
    m_LockStateChoice = nullptr;
    m_Headings.Clear();

    auto* scroll =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel");
    scroll->SetBackgroundColour(GetBackgroundColour());
    scroll->SetForegroundColour(GetTextColour());
    auto* content = new wxBoxSizer(wxVERTICAL);

    auto* title = new wxStaticText(scroll, wxID_STATIC, m_Title, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL);
    title->SetForegroundColour(GetTextColour());
    title->SetFont(GetAppFont(-1));
    content->Add(title, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    AddHeading(scroll, content, _("Profile Settings"));
    auto* profileRow = new wxBoxSizer(wxHORIZONTAL);
    profileRow->Add(new tsCPButton(scroll, SaveProfileId, _("Save"), RdmPanelButtonWidth()), 0, 0,
                    0);
    auto* load = new tsCPButton(scroll, LoadProfileId, _("Load"), RdmPanelButtonWidth());
    profileRow->Add(load, 0, wxLEFT, 4);
    content->Add(profileRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    AddHeading(scroll, content, _("Identify"));
    auto* identifyRow = new wxBoxSizer(wxHORIZONTAL);
    identifyRow->Add(new tsCPButton(scroll, IdentifyOnId, _("Identify On"), RdmPanelButtonWidth()),
                     0, 0, 0);
    identifyRow->Add(
        new tsCPButton(scroll, IdentifyOffId, _("Identify Off"), RdmPanelButtonWidth()), 0, wxLEFT,
        4);
    content->Add(identifyRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    auto* identifyRow2 = new wxBoxSizer(wxHORIZONTAL);
    identifyRow2->Add(
        new tsCPButton(scroll, IdentifyOnTimedId, _("Identify On (10 Sec)"), RdmPanelButtonWidth()),
        0, 0, 0);
    identifyRow2->Add(
        new tsCPButton(scroll, IdentifyRepeatId, _("Identify Repeat"), RdmPanelButtonWidth()), 0,
        wxLEFT, 4);
    content->Add(identifyRow2, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);

    AddHeading(scroll, content, _("Test RDM Communication"));
    auto* testRow = new wxBoxSizer(wxHORIZONTAL);
    // A test may be running while the panel is rebuilt, so the label is taken from the engine and
    // not assumed to be "Start Test".
    const bool testRuns = m_Device != nullptr && m_Device->Engine().IsConnectionTestRunning();
    testRow->Add(new tsCPButton(scroll, TestButtonId, testRuns ? "Stop Test" : "Start Test",
                                RdmPanelButtonWidth()),
                 0, 0, 0);
    auto* pollLabel = new wxStaticText(scroll, wxID_STATIC, "Poll Interval (ms)");
    pollLabel->SetForegroundColour(GetTextColour());
    testRow->Add(pollLabel, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 20);
    // The interval is limited to 50..10000 ms. Being a new control, it starts at 500 again after
    // each rebuild.
    m_PollInterval = new wxSpinCtrl(scroll, PollIntervalId, "500", wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 50, 10000, 500, "wxSpinCtrl");
    testRow->Add(m_PollInterval, 0, wxALIGN_CENTER_VERTICAL, 0);
    content->Add(testRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    tsRdmLibDevice* type = m_Device != nullptr ? m_Device->GetTypeRecord() : nullptr;
    if (type != nullptr)
    {
        // Loading is enabled only if a profile is stored for the shown device. The check is made
        // at build time, so the button keeps this state until the next rebuild.
        load->Enable(HasStoredProfile());
        if (Offers(PanelStatusMessagesPid))
        {
            AddHeading(scroll, content, _("Status Message"));
            content->Add(
                new tsCPButton(scroll, GetStatusId, _("Get Status"), RdmPanelButtonWidth()), 0,
                wxLEFT | wxRIGHT, 4);
            m_StatusText = AddText(scroll, m_Device->GetStatusMessageText());
            content->Add(m_StatusText, 0, wxALL, 4);
        }
        if (m_Device->m_SensorCount != 0)
        {
            AddHeading(scroll, content, _("Sensors"));
            content->Add(
                new tsCPButton(scroll, RefreshSensorsId, _("Refresh"), RdmPanelButtonWidth()), 0,
                wxLEFT | wxRIGHT, 4);
            m_SensorText = AddText(scroll, m_Device->GetSensorText());
            content->Add(m_SensorText, 0, wxALL, 4);
        }
        // Hours and power cycles share one section and one text, so support for either id is
        // enough to show it. The lamp section below works the same way.
        if (Offers(PanelDeviceHoursPid) || Offers(PanelDevicePowerCyclesPid))
        {
            AddHeading(scroll, content, _("Device"));
            content->Add(
                new tsCPButton(scroll, RefreshDeviceId, _("Refresh"), RdmPanelButtonWidth()), 0,
                wxLEFT | wxRIGHT, 4);
            m_UsageText = AddText(scroll, m_Device->GetUsageText());
            content->Add(m_UsageText, 0, wxALL, 4);
        }
        if (Offers(PanelResetDevicePid))
        {
            AddHeading(scroll, content, _("Reset"));
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(new tsCPButton(scroll, WarmResetId, _("Warm Reset"), RdmPanelButtonWidth()), 0,
                     0, 0);
            row->Add(new tsCPButton(scroll, ColdResetId, _("Cold Reset"), RdmPanelButtonWidth()), 0,
                     0, 0);
            content->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        }
        if (Offers(PanelFactoryDefaultsPid))
        {
            AddHeading(scroll, content, _("Factory Defaults"));
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(new tsCPButton(scroll, FactoryDefaultsId, _("Set Factory Defaults"),
                                    RdmPanelButtonWidth()),
                     0, 0, 0);
            content->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        }
        if (Offers(PanelLockStatePid))
        {
            AddHeading(scroll, content, _("Lock State"));
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(
                new tsCPButton(scroll, SetLockStateId, _("Set Lock State"), RdmPanelButtonWidth()),
                0, 0, 0);
            m_LockStateChoice =
                new wxChoice(scroll, LockStateChoiceId, wxDefaultPosition, wxDefaultSize,
                             type->m_LockStateNames, 0, wxDefaultValidator, "choice");
            // The state is used as a zero-based index into the type's names. With three names, 0
            // to 2 are selected, while -1 or 3 leaves the choice without a selection.
            if (m_Device->m_LockState >= 0 &&
                m_Device->m_LockState < static_cast<int>(m_LockStateChoice->GetCount()))
            {
                m_LockStateChoice->SetSelection(m_Device->m_LockState);
            }
            row->Add(m_LockStateChoice, 1, wxALIGN_CENTER_VERTICAL, 0);
            content->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        }
        if (Offers(PanelLampHoursPid) || Offers(PanelLampStrikesPid))
        {
            AddHeading(scroll, content, _("Lamp"));
            m_LampText = AddText(scroll, m_Device->GetLampText());
            content->Add(m_LampText, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
            content->Add(new tsCPButton(scroll, RefreshLampId, _("Refresh Lamp Info"),
                                        RdmPanelButtonWidth()),
                         0, wxALL, 5);
        }
        if (Offers(PanelSlotInfoPid))
        {
            AddHeading(scroll, content, _("DMX Personality"));
            m_PersonalityText = AddText(scroll, m_Device->GetSlotText());
            m_PersonalityText->SetMinSize(wxSize(200, -1));
            content->Add(m_PersonalityText, 0, wxALL, 4);
        }
        // The loop variable must be a reference, because its address is handed to the row; a copy
        // would be gone at the end of each pass.
        for (tsRdmManuafacturerSpecificPid& record : type->m_ManufacturerSpecificPids)
        {
            auto* row = new tsControlPanelManSpecificParameter(this, m_Device, &record);
            // Added before its controls are made, so a row that returns no sizer is still deleted
            // with the others and still receives answers.
            m_Rows.Append(row);
            if (wxSizer* sizer = row->CreateControls(scroll))
            {
                content->Add(sizer, 0, wxEXPAND, 0);
            }
        }
    }

    scroll->SetSizer(content);
    // In fixture mode no scroll rate is set, so this window does not scroll by itself. Otherwise
    // it scrolls vertically in steps of 10 pixels, and the rate of 0 turns horizontal scrolling
    // off.
    if (!m_FixtureMode)
    {
        scroll->FitInside();
        scroll->SetScrollRate(0, 10);
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(scroll, 1, wxEXPAND, 0);
    SetSizer(outer);
    Layout();
    Thaw();
}

void tsControlPanelRdmDevice::OnRdmDeviceUpdated(tsRdmDevice* device,
                                                 const std::vector<std::uint8_t>* response)
{
    // Updates from devices other than the shown one are dropped, even though commands also go to
    // other selected devices.
    if (device == nullptr || device != m_Device)
    {
        return;
    }
    // The parameter id takes two bytes, so a usable response needs at least OffsetPid + 2 bytes. A
    // null or shorter one is treated as a general update, which refreshes only the slot text.
    if (response == nullptr || response->size() <= tsRdm::OffsetPid + 1)
    {
        if (m_PersonalityText != nullptr)
        {
            m_PersonalityText->SetLabel(m_Device->GetSlotText());
        }
        return;
    }
    const std::uint16_t pid = RdmU16(*response, tsRdm::OffsetPid);
    wxStaticText* text = nullptr;
    wxString value;
    switch (pid)
    {
    case PanelSensorValuePid:
        text = m_SensorText;
        // The text is composed only if its section exists; otherwise the work would be thrown
        // away.
        value = text != nullptr ? m_Device->GetSensorText() : wxString();
        break;
    case PanelStatusMessagesPid:
        text = m_StatusText;
        value = text != nullptr ? m_Device->GetStatusMessageText() : wxString();
        break;
    case PanelDeviceHoursPid:
    case PanelDevicePowerCyclesPid:
        text = m_UsageText;
        value = text != nullptr ? m_Device->GetUsageText() : wxString();
        break;
    case PanelLampHoursPid:
    case PanelLampStrikesPid:
        text = m_LampText;
        value = text != nullptr ? m_Device->GetLampText() : wxString();
        break;
    default:
        // Ids without a section of their own may belong to a manufacturer-specific row. The first
        // row with the id gets the whole response and updates itself, so the label code below is
        // skipped.
        for (tsControlPanelManSpecificParameter* row : m_Rows)
        {
            if (row->GetPid() == pid)
            {
                row->OnResponse(*response);
                break;
            }
        }
        return;
    }
    if (text != nullptr)
    {
        text->SetLabel(value);
        // The new text may have more or fewer lines than the old one, so the layout is computed
        // again.
        Layout();
    }
}

void tsControlPanelRdmDevice::OnIdentifyOn(wxCommandEvent&)
{
    IdentifyTargets(1, 0);
}

void tsControlPanelRdmDevice::OnIdentifyOnTimed(wxCommandEvent&)
{
    IdentifyTargets(1, RdmPanelTimedIdentifyMs);
}

void tsControlPanelRdmDevice::OnIdentifyOff(wxCommandEvent&)
{
    // Identify is switched off for all targets, but repeating is stopped only on the shown device,
    // the one on which OnIdentifyRepeat starts it.
    IdentifyTargets(0, 0);
    if (m_Device != nullptr)
    {
        m_Device->Engine().StopBlinking();
    }
}

void tsControlPanelRdmDevice::OnIdentifyRepeat(wxCommandEvent&)
{
    if (m_Device != nullptr)
    {
        m_Device->Engine().StartBlinking();
    }
}

void tsControlPanelRdmDevice::OnSaveProfile(wxCommandEvent&)
{
    if (m_Device == nullptr || m_Device->GetTypeRecord() == nullptr)
    {
        return;
    }
    // Saving concerns a single device, the first target in pool order. With nothing selected,
    // nothing happens.
    const std::vector<tsRdmDevice*> targets = CollectTargets();
    if (!targets.empty())
    {
        tsRdmParameterDialogs::SaveProfile(this, *targets.front());
    }
}

void tsControlPanelRdmDevice::OnLoadProfile(wxCommandEvent&)
{
    if (m_Device == nullptr)
    {
        return;
    }
    std::optional<std::vector<tsRdmDevice*>> taken = ChooseProfileTargets();
    // No value means that no target had a known type, and the profile handler is then not called.
    // An empty list is different: types were known, but no device qualified.
    if (taken)
    {
        m_ProfileHandler->ApplyToDevices(*taken);
    }
}

// Picks the selected devices that may receive profiles, and asks at most once if their types
// differ. Take targets A1, B1, A2, B2 of types A and B, all ready: B1 raises the question. Yes
// takes all four; no takes only A1 and A2, and B2 is passed over without asking again.
std::optional<std::vector<tsRdmDevice*>> tsControlPanelRdmDevice::ChooseProfileTargets()
{
    const std::vector<tsRdmDevice*> targets = CollectTargets();
    // The first target whose type is known is the reference; without one nothing is loaded.
    const tsRdmLibDevice* reference = nullptr;
    for (tsRdmDevice* device : targets)
    {
        if (device->GetTypeRecord() != nullptr)
        {
            reference = device->GetTypeRecord();
            break;
        }
    }
    if (reference == nullptr)
    {
        return std::nullopt;
    }
    bool asked = false;
    bool all = false;
    std::vector<tsRdmDevice*> taken;
    for (tsRdmDevice* device : targets)
    {
        const tsRdmLibDevice* type = device->GetTypeRecord();
        if (type == nullptr)
        {
            continue;
        }
        // A device in refresh stage 1 or 2 is not ready and is left out; stage 0 and stages from 3
        // upwards are accepted.
        const int step = device->Engine().GetRefreshStage();
        const bool ready = step == 0 || step > 2;
        // After a yes, the type no longer matters, but readiness still does.
        if (all || SameRdmProfileType(*type, *reference))
        {
            if (ready)
            {
                taken.push_back(device);
            }
            continue;
        }
        if (asked)
        {
            continue;
        }
        // Set before the answer is known, so a no also counts as asked and later devices of other
        // types are skipped.
        asked = true;
        const int answer = kbShowMessage(
            _("Various Fixture Types / Software versions are selected.\nDo you want to load the "
              "fixture profiles for all fixtures"),
            _("Warning"), wxYES_NO);
        if (answer == wxYES)
        {
            all = true;
            // The device that raised the question may itself not be ready; its type still triggers
            // the question, but it is not taken.
            if (ready)
            {
                taken.push_back(device);
            }
        }
    }
    return taken;
}

void tsControlPanelRdmDevice::OnTestButton(wxCommandEvent&)
{
    if (m_Device == nullptr || m_PollInterval == nullptr)
    {
        return;
    }
    // The shown device sets the direction for all targets, so one click never starts some tests
    // and stops others. If it is running, running targets are stopped and idle ones left alone; if
    // it is idle, only idle targets are started.
    const bool running = m_Device->Engine().IsConnectionTestRunning();
    const int interval = m_PollInterval->GetValue();
    DebugPrint(wxString::Format("Start Test with interval: %d\n", interval));
    for (tsRdmDevice* device : CollectTargets())
    {
        if (running && device->Engine().IsConnectionTestRunning())
        {
            device->Engine().StopConnectionTest();
        }
        else if (!running && !device->Engine().IsConnectionTestRunning())
        {
            device->Engine().StartConnectionTest(interval);
        }
    }
}

void tsControlPanelRdmDevice::OnWarmReset(wxCommandEvent&)
{
    ResetTargets(1);
}

void tsControlPanelRdmDevice::OnColdReset(wxCommandEvent&)
{
    ResetTargets(0xFF);
}

void tsControlPanelRdmDevice::OnRefreshSensors(wxCommandEvent&)
{
    if (m_Device == nullptr)
    {
        return;
    }
    // The sensor count comes from the shown device, but each request goes to all targets. With a
    // count of 3, sensors 0, 1 and 2 are requested from each of them.
    for (int sensor = 0; sensor < m_Device->m_SensorCount; ++sensor)
    {
        const std::uint8_t number = static_cast<std::uint8_t>(sensor);
        SendGetToTargets(PanelSensorValuePid, &number, 1);
    }
}

void tsControlPanelRdmDevice::OnGetStatus(wxCommandEvent&)
{
    const std::uint8_t type = RdmPanelStatusAdvisoryAndUp;
    SendGetToTargets(PanelStatusMessagesPid, &type, 1);
}

void tsControlPanelRdmDevice::OnRefreshLampInfo(wxCommandEvent&)
{
    // Asks only for the values that the shown device's type supports, because the section appears
    // when just one of the two is available.
    if (Offers(PanelLampStrikesPid))
    {
        SendGetToTargets(PanelLampStrikesPid);
    }
    if (Offers(PanelLampHoursPid))
    {
        SendGetToTargets(PanelLampHoursPid);
    }
}

void tsControlPanelRdmDevice::OnRefreshDeviceInfo(wxCommandEvent&)
{
    if (Offers(PanelDeviceHoursPid))
    {
        SendGetToTargets(PanelDeviceHoursPid);
    }
    if (Offers(PanelDevicePowerCyclesPid))
    {
        SendGetToTargets(PanelDevicePowerCyclesPid);
    }
}

void tsControlPanelRdmDevice::OnSetFactoryDefaults(wxCommandEvent&)
{
    // The command carries no data. Only the shown device is then asked to refresh, so that the
    // panel can pick up its changed values.
    SendSetToTargets(PanelFactoryDefaultsPid);
    if (m_Device != nullptr)
    {
        m_Device->Engine().RequestRefresh();
    }
}

void tsControlPanelRdmDevice::OnSetLockState(wxCommandEvent&)
{
    // The PIN is typed into a masked field and kept nowhere.
    wxString pin;
    const PinPrompt& prompt = RdmPinPromptStore();
    // With a prompt set, it replaces the dialog and fills in the same string. Either way, false
    // means cancelled and nothing is sent.
    const bool entered = prompt ? prompt(this, pin)
                                : tsStringDialog::Ask(this, "Lock State PIN Code",
                                                      "Please enter the PIN code", pin, true);
    if (!entered)
    {
        return;
    }
    long value = 0;
    // The PIN must be a decimal number that fits in 16 bits. Text that is not a number, a negative
    // value or 65536 leads to the message, and nothing is sent.
    if (!pin.ToLong(&value, 10) || value < 0 || value > 65535)
    {
        kbShowMessage("Invalid PIN Code", "Message", wxOK | wxCENTRE);
        return;
    }
    const int choice = m_LockStateChoice != nullptr ? m_LockStateChoice->GetSelection() : -1;
    // The PIN is sent with its high byte first, followed by the index of the chosen state. PIN
    // 1234 is 0x04D2, so with state 1 the bytes are 04 D2 01.
    const std::uint8_t data[3] = {static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF),
                                  static_cast<std::uint8_t>(choice & 0xFF)};
    SendSetToTargets(PanelLockStatePid, data, sizeof data);
}

void tsControlPanelRdmDevice::OnUpdateUI(wxUpdateUIEvent& event)
{
    // Skipping the event lets other handlers see it too, also when this one returns early below.
    event.Skip();
    if (m_Device == nullptr)
    {
        return;
    }
    // Looked up by id each time, because a rebuild replaces the button and a stored pointer would
    // dangle.
    auto* button = dynamic_cast<tsCPButton*>(FindWindow(TestButtonId));
    if (button == nullptr)
    {
        return;
    }
    const bool running = m_Device->Engine().IsConnectionTestRunning();
    const wxString label = button->GetLabelAt(0);
    // Keeps the label in step with a test that starts or ends without a click here. The label
    // itself serves as the stored state, so these strings must match the ones in BuildControls
    // exactly; translating them in one place only would stop the switching. SetLabel runs only on
    // a change, since this handler is called often.
    if (label == "Start Test" && running)
    {
        button->SetLabel("Stop Test");
    }
    else if (label == "Stop Test" && !running)
    {
        button->SetLabel("Start Test");
    }
}
