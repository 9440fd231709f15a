#pragma once
// RDM fixture profiles: one XML file (the setting RdmFixtureProfilesLocation) that keeps, per
// manufacturer, model and software version (or all versions), the parameter values taken
// from one configured device, so they can be sent to every device of that type. Stores a
// device's settings as its type's profile and applies profiles to devices; a change of DMX
// start address or personality waits behind one modeless question per apply, each device
// keeping the values of its own type's profile. GUI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

class kbPool;

class kbMessageDialog;
class tsRdmDevice;
class wxXmlDocument;
class wxXmlNode;

class tsRdmProfileHandler : public wxEvtHandler
{
public:
    static constexpr int ConfirmTimerId = 6000;
    static constexpr int ConfirmIntervalMs = 100;

    /// owner: parent of the handler's messages (may be null).
    explicit tsRdmProfileHandler(wxWindow* owner);
    /// A question still open goes with the handler, unanswered: nothing is sent.
    ~tsRdmProfileHandler() override;

    /// The profile file's name: the setting, with ".tpf" appended when it lacks it.
    static wxString ProfileFileName(const wxString& setting);
    /// Writes a file holding only the root under ProfileFileName of the setting, and points
    /// the setting at that name. False (and nothing replaced) when it cannot be written.
    static bool WriteProfileFile();
    /// Loads the file at the path; false when it is missing, not XML, wrongly rooted or of
    /// another version.
    static bool ReadProfileFile(wxXmlDocument& document, const wxString& path);
    /// Whether the file at the path holds a profile for the device (which has its type).
    static bool HasProfile(const wxString& path, const tsRdmDevice& device);

    static wxXmlNode* FindManufacturerElement(wxXmlNode* root, const tsRdmDevice& device,
                                              bool create);
    /// version -1: the profile for all versions.
    static wxXmlNode* FindDeviceTypeElement(wxXmlNode* manufacturer, const tsRdmDevice& device,
                                            long version, bool create);
    static wxXmlNode* FindProfileElement(wxXmlNode* root, const tsRdmDevice& device);

    /// Stores the device's settings for the listed parameters as its type's profile. False,
    /// with a message, when the file is missing or invalid or cannot be written.
    bool StoreDeviceProfile(tsRdmDevice& device, const std::vector<std::uint32_t>& pids,
                            const wxString& label, bool allVersions);
    void WriteSettings(wxXmlNode* profile, const std::vector<std::uint32_t>& pids,
                       const wxString& label);
    static void AddPidElement(wxXmlNode* profile, std::uint32_t pid, const wxString& description,
                              const wxString& value);

    /// Sends each device its type's profile; devices must have their type record. Types
    /// without a profile are named in one message.
    void ApplyToDevices(const std::vector<tsRdmDevice*>& devices);
    void ApplyProfile(wxXmlNode* profile, tsRdmDevice& device);

    /// "$DATE" replaced by the date and time, as the C locale writes them ("%x %X").
    static wxString ExpandDate(const wxString& text);

    /// The open question, or null (tests answer it as a user does).
    kbMessageDialog* GetQuestion() const;
    /// Runs one confirmation tick (the timer's handler).
    void CheckQuestion();
    /// How many profile lookups the last apply made.
    int GetLookupCount() const { return m_Lookups; }

private:
    struct Held
    {
        tsRdmDevice* device = nullptr;
        /// The pool that held the device when asked (not owned; expired: that show is gone).
        kbPool* pool = nullptr;
        std::weak_ptr<const void> poolAlive;
        bool inPool = false;
        wxString address;
        wxString personality;
    };

    void OnConfirmTimer(wxTimerEvent& event);
    static wxString TypeText(const tsRdmDevice& device);
    Held& HeldFor(tsRdmDevice& device);
    bool StillThere(const Held& held) const;
    void DropQuestion();

    wxWindow* m_Owner;
    tsRdmDevice* m_Device = nullptr;
    std::vector<wxString> m_MissingTypes;
    // A toolkit timer of its own, not on the main timer's beat: its handler may open a
    // message box, which on the beat would hold the main timer for as long as it is open.
    wxTimer m_ConfirmTimer;
    /// Weak: the question may go with its parent window first.
    wxWeakRef<wxWindow> m_Question;
    /// Every device of the applies the open question covers, in order, with what its own
    /// profile held back.
    std::vector<Held> m_Held;
    std::vector<tsRdmDevice*> m_Devices;
    int m_Lookups = 0;

    wxDECLARE_EVENT_TABLE();
};
