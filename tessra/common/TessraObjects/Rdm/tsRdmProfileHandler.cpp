/*
 * Keeps the parameter values of one configured RDM device in an XML tree of Manufacturer,
 * DeviceType and PID elements, and sends them to other devices of that type. Storing loads the
 * whole file, finds or creates the two outer elements in ID order, refills the PID list and writes
 * the file back. Applying sends a profile's values at once, except start address and personality,
 * which are copied into m_Held. A timer then polls the question dialog until CheckQuestion sends
 * or drops the held values and requests the refreshes.
 */
#include "TessraObjects/Rdm/tsRdmProfileHandler.h"
#include "platform/FileWrite.h"
#include <wx/mstream.h>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

namespace
{
const wxString ProfileRootName = "Tessra_RDM_Fixture_Profiles";
const wxString ProfileFileVersion = "1.0";
constexpr std::uint16_t PidStartAddress = 0x00F0;
constexpr std::uint16_t PidPersonality = 0x00E0;
constexpr std::uint16_t PidLabel = 0x0082;

struct ProfileStandardSetting
{
    std::uint16_t pid;
    const char* description;
};
// WriteSettings takes parameters below 0x8000 from this table only: one that is not listed leaves
// no element in the profile.
constexpr ProfileStandardSetting ProfileStandardSettings[] = {
    {0x00F0, "StartAddress"}, {0x00E0, "Personality"}, {0x0082, "Label"},
    {0x0403, "LampState"},    {0x0404, "LampOnMode"},  {0x0500, "DisplayInvert"},
    {0x0501, "DisplayLevel"}, {0x0600, "PanInvert"},   {0x0601, "TiltInvert"},
    {0x0602, "PanTiltSwap"},
};

// Accepts the text only when the whole of it is a base-16 number: "00E0" gives 224, while "00E0h"
// and an empty attribute fail.
bool ProfileParseHex(const wxString& text, unsigned long& value)
{
    return !text.empty() && text.ToULong(&value, 16);
}

// Gives the number the search compares: "All" becomes -1, "12" becomes 12, and text that is no
// decimal number counts as version 0.
long ProfileParseVersion(const wxString& text)
{
    if (text == "All")
    {
        return -1;
    }
    long value = 0;
    return text.ToLong(&value) ? value : 0;
}

bool ProfileIsElement(const wxXmlNode* node, const wxString& name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

/// Puts the node after the last child passed, else before where the walk stopped, else as
/// the only child.
void ProfileInsert(wxXmlNode* parent, wxXmlNode* node, wxXmlNode* last, wxXmlNode* stop)
{
    if (last != nullptr)
    {
        parent->InsertChildAfter(node, last);
    }
    else if (stop != nullptr)
    {
        parent->InsertChild(node, stop);
    }
    else
    {
        parent->AddChild(node);
    }
}

/// Written to a temporary file beside it and renamed over the old one only when complete.
bool ProfileSaveDocument(wxXmlDocument& document, const wxString& path)
{
    wxMemoryOutputStream out;
    if (!document.Save(out, 2))
    {
        return false;
    }
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return platform::ReplaceFile(std::string(path.fn_str()), text);
}

const tsRdmLibDevice* ProfileTypeOf(const tsRdmDevice& device)
{
    return device.GetTypeRecord();
}

bool ProfileSameType(const tsRdmDevice& a, const tsRdmDevice& b)
{
    const tsRdmLibDevice* x = ProfileTypeOf(a);
    const tsRdmLibDevice* y = ProfileTypeOf(b);
    return x != nullptr && y != nullptr && x->m_ManufacturerId == y->m_ManufacturerId &&
           x->m_DeviceModelId == y->m_DeviceModelId &&
           x->m_SoftwareVersionId == y->m_SoftwareVersionId;
}
} // namespace

tsRdmProfileHandler::tsRdmProfileHandler(wxWindow* owner)
    : m_Owner(owner), m_ConfirmTimer(this, ConfirmTimerId)
{
}

tsRdmProfileHandler::~tsRdmProfileHandler()
{
    m_ConfirmTimer.Stop();
    DropQuestion();
}

kbMessageDialog* tsRdmProfileHandler::GetQuestion() const
{
    return static_cast<kbMessageDialog*>(m_Question.get());
}

void tsRdmProfileHandler::DropQuestion()
{
    if (wxWindow* question = m_Question.get())
    {
        question->Hide();
        question->Destroy();
    }
    // Destroying a top-level window may only queue its deletion, so the weak reference is cleared
    // by hand; otherwise the next apply could find the old dialog and not ask again.
    m_Question = nullptr;
    m_Held.clear();
}

// "rig" becomes "rig.tpf", while "Rig.TPF" stays as it is because the test ignores case. An empty
// setting stays empty, which WriteProfileFile answers with false.
wxString tsRdmProfileHandler::ProfileFileName(const wxString& setting)
{
    if (setting.empty() || setting.Lower().EndsWith(".tpf"))
    {
        return setting;
    }
    return setting + ".tpf";
}

bool tsRdmProfileHandler::WriteProfileFile()
{
    const wxString name = ProfileFileName(gSettings.RdmFixtureProfilesLocation);
    if (name.empty())
    {
        return false;
    }
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, ProfileRootName);
    root->AddAttribute("version", ProfileFileVersion);
    document.SetRoot(root);
    if (!ProfileSaveDocument(document, name))
    {
        return false;
    }
    // Later reads use the setting: it names the file that was written.
    gSettings.RdmFixtureProfilesLocation = name;
    return true;
}

// The document may already be filled when this returns false, for example after a version
// mismatch, so callers must go by the result.
bool tsRdmProfileHandler::ReadProfileFile(wxXmlDocument& document, const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path))
    {
        return false;
    }
    wxLogNull quiet;
    if (!document.Load(path, "UTF-8") || document.GetRoot() == nullptr)
    {
        return false;
    }
    const wxXmlNode* root = document.GetRoot();
    return root->GetName() == ProfileRootName &&
           root->GetAttribute("version") == ProfileFileVersion;
}

bool tsRdmProfileHandler::HasProfile(const wxString& path, const tsRdmDevice& device)
{
    wxXmlDocument document;
    return ProfileTypeOf(device) != nullptr && ReadProfileFile(document, path) &&
           FindProfileElement(document.GetRoot(), device) != nullptr;
}

// Walks the manufacturers in ascending ID order and stops at the first larger one, so the file has
// to stay sorted for a match to be found. With 1900 and 4D50 in the file and 2B00 wanted, last is
// 1900 and stop is 4D50, and a new element lands between them. The tree owns the element returned.
wxXmlNode* tsRdmProfileHandler::FindManufacturerElement(wxXmlNode* root, const tsRdmDevice& device,
                                                        bool create)
{
    const tsRdmLibDevice* type = ProfileTypeOf(device);
    if (root == nullptr || type == nullptr)
    {
        return nullptr;
    }
    wxXmlNode* last = nullptr;
    wxXmlNode* stop = nullptr;
    for (wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext())
    {
        unsigned long id = 0;
        if (ProfileIsElement(child, "Manufacturer") &&
            ProfileParseHex(child->GetAttribute("ID"), id))
        {
            if (id == type->m_ManufacturerId)
            {
                return child;
            }
            if (id > type->m_ManufacturerId)
            {
                stop = child;
                break;
            }
        }
        last = child;
    }
    if (!create)
    {
        return nullptr;
    }
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "Manufacturer");
    element->AddAttribute("ID", wxString::Format("%04X", type->m_ManufacturerId));
    element->AddAttribute("Name", type->m_ManufacturerLabel);
    ProfileInsert(root, element, last, stop);
    return element;
}

// The same sorted walk, with the version as second key. If a model has versions 1 and 5 in the
// file and 3 is wanted, the walk passes 1 and stops at 5, and a new element goes between them.
wxXmlNode* tsRdmProfileHandler::FindDeviceTypeElement(wxXmlNode* manufacturer,
                                                      const tsRdmDevice& device, long version,
                                                      bool create)
{
    const tsRdmLibDevice* type = ProfileTypeOf(device);
    if (manufacturer == nullptr || type == nullptr)
    {
        return nullptr;
    }
    wxXmlNode* last = nullptr;
    wxXmlNode* stop = nullptr;
    for (wxXmlNode* child = manufacturer->GetChildren(); child != nullptr; child = child->GetNext())
    {
        unsigned long id = 0;
        if (ProfileIsElement(child, "DeviceType") && ProfileParseHex(child->GetAttribute("ID"), id))
        {
            if (id > type->m_DeviceModelId)
            {
                stop = child;
                break;
            }
            if (id == type->m_DeviceModelId)
            {
                const long existing = ProfileParseVersion(child->GetAttribute("Version", "0"));
                if (existing == version)
                {
                    return child;
                }
                // Versioned profiles stand in ascending order; "All" stays where it was put.
                if (version != -1 && version < existing)
                {
                    // A new "All" never stops here, so it lands behind the model's other elements
                    // and ahead of the next larger model ID.
                    stop = child;
                    break;
                }
            }
        }
        last = child;
    }
    if (!create)
    {
        return nullptr;
    }
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "DeviceType");
    element->AddAttribute("ID", wxString::Format("%04X", type->m_DeviceModelId));
    element->AddAttribute("Name", type->m_ModelDescription);
    element->AddAttribute("Version",
                          version == -1 ? wxString("All") : wxString::Format("%ld", version));
    ProfileInsert(manufacturer, element, last, stop);
    return element;
}

// A profile for the device's own software version wins; the one for all versions is the fallback.
// Null means that neither exists.
wxXmlNode* tsRdmProfileHandler::FindProfileElement(wxXmlNode* root, const tsRdmDevice& device)
{
    wxXmlNode* manufacturer = FindManufacturerElement(root, device, false);
    if (manufacturer == nullptr)
    {
        return nullptr;
    }
    // The record needs no null check here, because FindManufacturerElement returns null for a
    // device without one.
    const long version = static_cast<long>(ProfileTypeOf(device)->m_SoftwareVersionId);
    if (wxXmlNode* own = FindDeviceTypeElement(manufacturer, device, version, false))
    {
        return own;
    }
    return FindDeviceTypeElement(manufacturer, device, -1, false);
}

// Edits the loaded tree and saves it whole, so the profiles of other types are carried over. An
// existing profile for the same version is refilled, not duplicated. A device without a type
// record gives false with no message.
bool tsRdmProfileHandler::StoreDeviceProfile(tsRdmDevice& device,
                                             const std::vector<std::uint32_t>& pids,
                                             const wxString& label, bool allVersions)
{
    m_Device = &device;
    const tsRdmLibDevice* type = ProfileTypeOf(device);
    const wxString path = gSettings.RdmFixtureProfilesLocation;
    wxXmlDocument document;
    if (type == nullptr)
    {
        return false;
    }
    if (!ReadProfileFile(document, path))
    {
        // Said, not swallowed: the user would take the profile for stored.
        kbShowMessage("Could not store the RDM Fixture Profile, the profile file is missing or "
                      "not a valid profile file:\n" +
                          path,
                      "Message", wxOK | wxCENTRE);
        return false;
    }
    const long version = allVersions ? -1 : static_cast<long>(type->m_SoftwareVersionId);
    wxXmlNode* manufacturer = FindManufacturerElement(document.GetRoot(), device, true);
    wxXmlNode* profile = FindDeviceTypeElement(manufacturer, device, version, true);
    WriteSettings(profile, pids, label);
    if (!ProfileSaveDocument(document, path))
    {
        kbShowMessage("Could not save the RDM Fixture Profile to:\n" + path, "Message",
                      wxOK | wxCENTRE);
        return false;
    }
    return true;
}

// Replaces the element's content with new PID children in the order of pids, which is also the
// order ApplyProfile sends them in. The values come from m_Device, which StoreDeviceProfile sets
// beforehand and which must still exist.
void tsRdmProfileHandler::WriteSettings(wxXmlNode* profile, const std::vector<std::uint32_t>& pids,
                                        const wxString& label)
{
    if (profile == nullptr || m_Device == nullptr)
    {
        return;
    }
    while (wxXmlNode* child = profile->GetChildren())
    {
        profile->RemoveChild(child);
        delete child;
    }
    for (std::uint32_t pid : pids)
    {
        // From 0x8000 up, the description comes from the type record and is empty when the record
        // does not list the parameter; the value is the engine's text for it.
        if (pid >= 0x8000)
        {
            tsRdmLibDevice* type = m_Device->GetTypeRecord();
            const tsRdmManuafacturerSpecificPid* record =
                type != nullptr ? type->FindManufacturerSpecificPid(static_cast<std::uint16_t>(pid))
                                : nullptr;
            AddPidElement(profile, pid, record != nullptr ? record->description : wxString(),
                          m_Device->Engine().GetProfileParameterText(pid));
            continue;
        }
        for (const ProfileStandardSetting& setting : ProfileStandardSettings)
        {
            if (setting.pid != pid)
            {
                continue;
            }
            // The label is the caller's text and not read from the device, so it can carry "$DATE"
            // for ApplyProfile to expand.
            if (pid == PidLabel)
            {
                AddPidElement(profile, pid, setting.description, label);
            }
            else if (const std::optional<int> value =
                         m_Device->GetProfileSettingValue(static_cast<std::uint16_t>(pid)))
            {
                // Values are decimal, unlike the hexadecimal PID attribute. A setting the device
                // has no value for gets no element, so applying the profile leaves it alone.
                AddPidElement(profile, pid, setting.description, wxString::Format("%d", *value));
            }
        }
    }
}

void tsRdmProfileHandler::AddPidElement(wxXmlNode* profile, std::uint32_t pid,
                                        const wxString& description, const wxString& value)
{
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "PID");
    element->AddAttribute("Description", description);
    element->AddAttribute("Value", value);
    element->AddAttribute("PID", wxString::Format("%04X", pid));
    profile->AddChild(element);
}

wxString tsRdmProfileHandler::TypeText(const tsRdmDevice& device)
{
    const tsRdmLibDevice* type = ProfileTypeOf(device);
    if (type == nullptr)
    {
        return wxString();
    }
    return type->m_ManufacturerLabel + " - " + type->m_ModelDescription + " - " +
           type->m_SoftwareVersionLabel;
}

// An unreadable file ends the apply without a message. A lookup's result, even a null one, is
// reused while the following devices have the same type: types A, A, B, A take three lookups, so a
// list grouped by type costs least.
void tsRdmProfileHandler::ApplyToDevices(const std::vector<tsRdmDevice*>& devices)
{
    m_Devices = devices;
    m_MissingTypes.clear();
    m_Lookups = 0;
    wxXmlDocument document;
    if (!ReadProfileFile(document, gSettings.RdmFixtureProfilesLocation))
    {
        return;
    }
    const tsRdmDevice* previous = nullptr;
    wxXmlNode* profile = nullptr;
    for (tsRdmDevice* device : m_Devices)
    {
        if (device == nullptr || ProfileTypeOf(*device) == nullptr)
        {
            continue;
        }
        if (previous == nullptr || !ProfileSameType(*previous, *device))
        {
            ++m_Lookups;
            profile = FindProfileElement(document.GetRoot(), *device);
            if (profile == nullptr)
            {
                const wxString text = TypeText(*device);
                if (std::find(m_MissingTypes.begin(), m_MissingTypes.end(), text) ==
                    m_MissingTypes.end())
                {
                    m_MissingTypes.push_back(text);
                }
            }
        }
        previous = device;
        if (profile != nullptr)
        {
            ApplyProfile(profile, *device);
        }
    }
    if (m_Question)
    {
        // The question covers this apply too: every device of it gets its refresh then.
        for (tsRdmDevice* device : m_Devices)
        {
            if (device != nullptr)
            {
                HeldFor(*device);
            }
        }
    }
    if (!m_MissingTypes.empty())
    {
        wxString text = "Could not find a RDM Fixture Profile for:\n";
        for (const wxString& type : m_MissingTypes)
        {
            text += type + "\n";
        }
        kbShowMessage(text, "Message", wxOK | wxCENTRE);
    }
}

// Keeps one entry per device, so a second apply while the question is open overwrites what was
// held: address 1, then 101, leaves 101 to be sent. The reference holds only until the next call,
// since adding an entry may move the vector's storage.
tsRdmProfileHandler::Held& tsRdmProfileHandler::HeldFor(tsRdmDevice& device)
{
    for (Held& held : m_Held)
    {
        if (held.device == &device)
        {
            return held;
        }
    }
    Held held;
    held.device = &device;
    if (kbPool* pool = device.GetHoldingPool())
    {
        held.pool = pool;
        held.poolAlive = pool->Lifetime();
        held.inPool = true;
    }
    m_Held.push_back(held);
    return m_Held.back();
}

// The lifetime token is tested before the pool pointer is used, and the pool is asked before the
// device is touched. A device that was in no pool counts as present, so it has to outlive the
// question.
bool tsRdmProfileHandler::StillThere(const Held& held) const
{
    // A device removed while the question was open is not written to.
    return !held.inPool || (!held.poolAlive.expired() && held.pool->Contains(held.device));
}

// The local time comes out as month/day/two-digit year and hours:minutes:seconds, 17 characters in
// all, so "Rig $DATE" grows from 9 characters to 21. Each occurrence of the placeholder is
// replaced.
wxString tsRdmProfileHandler::ExpandDate(const wxString& text)
{
    if (!text.Contains("$DATE"))
    {
        return text;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    // put_time formats by the stream's locale; without this the text would follow the program's
    // global locale.
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%x %X");
    wxString expanded = text;
    expanded.Replace("$DATE", wxString::FromUTF8(out.str()));
    return expanded;
}

// Sends the element's values in document order. Those that need the question are copied into
// m_Held, because the XML tree is gone once ApplyToDevices returns.
void tsRdmProfileHandler::ApplyProfile(wxXmlNode* profile, tsRdmDevice& device)
{
    bool queued = false;
    for (wxXmlNode* child = profile->GetChildren(); child != nullptr; child = child->GetNext())
    {
        unsigned long pid = 0;
        // The limit has to come before the cast: 100F0 would otherwise wrap to 00F0 and be taken
        // for the start address.
        if (!ProfileIsElement(child, "PID") || !ProfileParseHex(child->GetAttribute("PID"), pid) ||
            pid > 0xFFFF)
        {
            continue;
        }
        const wxString value = child->GetAttribute("Value");
        const auto id = static_cast<std::uint16_t>(pid);
        if (id == PidLabel)
        {
            // The label is read back at once, and only if the engine took it. It does not set
            // queued, so a profile holding just a label requests no refresh.
            if (device.Engine().SetParameterFromText(id, ExpandDate(value)))
            {
                device.Engine().SendGetCommand(PidLabel);
            }
        }
        else if (id == PidStartAddress || id == PidPersonality)
        {
            if (!m_Question)
            {
                wxWindow* parent = m_Owner != nullptr ? m_Owner : wxTheApp->GetTopWindow();
                m_Question = new kbMessageDialog(
                    parent, wxID_ANY, "Warning, Mode or Address will be changed!",
                    "The selected RDM Fixture Profile will change the Mode and/or DMX Start "
                    "Address. Are you sure you want to change the Mode and/or Address?",
                    wxYES | wxNO | wxNO_DEFAULT);
                // The dialog starts out as Cancel; the ticks read 0 as not answered yet.
                GetQuestion()->SetReturnCode(0);
            }
            Held& held = HeldFor(device);
            (id == PidStartAddress ? held.address : held.personality) = value;
        }
        else if (device.Engine().SetParameterFromText(id, value))
        {
            queued = true;
        }
    }
    // While a question is open no refresh is requested here, even for values already sent;
    // CheckQuestion does that for the held devices once the question is settled.
    if (wxWindow* question = m_Question.get())
    {
        if (!m_ConfirmTimer.IsRunning())
        {
            m_ConfirmTimer.Start(ConfirmIntervalMs);
        }
        if (!question->IsShown())
        {
            question->Show();
        }
    }
    else if (queued)
    {
        device.Engine().RequestRefresh();
    }
}

void tsRdmProfileHandler::OnConfirmTimer(wxTimerEvent&)
{
    CheckQuestion();
}

// Waits as long as the dialog is shown without a result; any other state settles the question. A
// dialog hidden with result 0 sends none of the held values. The held list is cleared at the end,
// so a further tick has nothing to send.
void tsRdmProfileHandler::CheckQuestion()
{
    auto* question = static_cast<kbMessageDialog*>(m_Question.get());
    // A button stores its result before it hides the dialog; the toolkit may still show a
    // dialog whose first showing it had put off, so the result decides.
    if (question != nullptr && question->GetReturnCode() == 0 && question->IsShown())
    {
        return;
    }
    m_ConfirmTimer.Stop();
    // Gone with its parent unanswered counts as No.
    const bool yes = question != nullptr && question->GetReturnCode() == kbMessageDialog::ResultYes;
    for (const Held& held : m_Held)
    {
        if (!StillThere(held))
        {
            continue;
        }
        if (yes)
        {
            // Empty means the profile held nothing back for this parameter, so a profile with only
            // a personality leaves the address alone.
            if (!held.address.empty())
            {
                held.device->Engine().SetParameterFromText(PidStartAddress, held.address);
            }
            if (!held.personality.empty())
            {
                held.device->Engine().SetParameterFromText(PidPersonality, held.personality);
            }
        }
        // Runs after a No as well, because the profile's other values went out before the question
        // was answered.
        held.device->Engine().RequestRefresh();
    }
    DropQuestion();
}

// clang-format off
wxBEGIN_EVENT_TABLE(tsRdmProfileHandler, wxEvtHandler)
    EVT_TIMER(tsRdmProfileHandler::ConfirmTimerId, tsRdmProfileHandler::OnConfirmTimer)
wxEND_EVENT_TABLE()
// clang-format on
