#pragma once
// The user's preferences: one field per key of the configuration store, named like the key
// (the two keys with blanks become MaxToleratedSacnPriority and DefaultHighlightLevel).
//
// Loaded and saved on the user-interface thread, page by page as the settings dialog groups
// them. Number and flag fields are atomic words, so a worker that was handed the record (or
// reads one of them) never sees a torn value; text fields are for the user-interface thread
// only. Password holds the plain text in memory; at rest it lives in the secret store, never
// in the settings file, and it is never logged.
#include <wx/config.h>
#include <wx/string.h>

#include "Settings/tsAtomicSetting.h"

namespace platform
{
class SecretStore;
}
class tsDefaultPaths;

class tsSettings
{
public:
    static constexpr const char* VendorName = "VEK lighting";
    static constexpr const char* ApplicationName = "Tessrav4";
    /// Writes the program's settings store to its file, a failure said once a run.
    static bool FlushStore(wxConfigBase& config);
    /// Key of the node password in the secret store.
    static constexpr const char* PasswordSecretKey = "Password";

    /// Entries of the model box that DefaultNodeChoice indexes.
    static constexpr int NodeModelCount = 17;
    static wxString NodeModelName(int index);

    /// Every field 0, false or empty; Load or SetDefaults fills them.
    tsSettings() = default;

    /// The defaults of every key (the fixture library location stays empty: only a load
    /// resolves it against the folders of the host).
    void SetDefaults();

    // Universe page
    tsAtomicSetting<int> DefaultUniverseType;      ///< 0 sACN, 1 Art-Net, 2 Veldcast
    tsAtomicSetting<bool> ArtNetHex;               ///< Art-Net universe numbers in hex
    tsAtomicSetting<int> MaxToleratedSacnPriority; ///< 1..200, read by receive threads
    tsAtomicSetting<int> UniverseControlWindow;    ///< 0 channel 1 upper left, 1 lower left
    tsAtomicSetting<int> UniverseEnumerateStyle;   ///< 0 numerical, 1 alphabetical
    tsAtomicSetting<int> DefaultHighlightLevel;    ///< 1..100 percent
    /// Universes that DMX from the network may add to the show, all types together; what
    /// the show or the user makes is never refused. 1..64000.
    tsAtomicSetting<int> MaxNetworkUniverses;

    // Node page
    tsAtomicSetting<int> DefaultNodeChoice;   ///< 0..NodeModelCount-1
    tsAtomicSetting<int> SoftpatchGeneration; ///< 3 or 2
    tsAtomicSetting<int> RdmMode2;       ///< 0 disabled, 1 load on refresh, 2 load automatically
    tsAtomicSetting<int> UsedNodeBrands; ///< bit 0 own nodes, bit 1 NRK, bit 2 Tarn-Beam
    wxString Password;

    // Paths page
    wxString FixtureLibraryLocation;
    wxString CustomFixtureLibraryLocation;
    wxString DefaultLayoutLocation;
    tsAtomicSetting<bool> UseDefaultLayout;
    wxString RdmFixtureProfilesLocation;
    wxString FixtureNoteLogLocation;
    /// Download addresses (https only) and the certificates of a private server; empty: none.
    wxString FixtureLibraryUrl;
    wxString FixtureLibraryFallbackUrl;
    wxString FixtureLibraryVersionUrl;
    wxString FixtureLibraryCaFile;
    wxString FirmwareArchiveUrl;
    wxString FirmwareArchiveCaFile;

    // Log page
    tsAtomicSetting<bool> LogEnable;
    tsAtomicSetting<int> LogTime; ///< 10..1000 seconds
    tsAtomicSetting<bool> UseLogSound;
    tsAtomicSetting<bool> IgnoreFeedbackMessages;

    // Network page
    wxString NetworkInterface; ///< "All" or an interface name
    tsAtomicSetting<bool> EnableWebServer;
    tsAtomicSetting<int> DefaultWebServerPort; ///< 1..64000
    tsAtomicSetting<bool> EnableMA2Net;
    tsAtomicSetting<bool> EnableMA3Net;
    tsAtomicSetting<bool> EnablePSN;
    wxString PSNIpAddress;
    tsAtomicSetting<int> PSNPort; ///< 1..64000

    // Plan View page: colours as "(r,g,b)" text
    wxString GridColour;
    tsAtomicSetting<int> GridSize; ///< 10..1000
    wxString BackgroundColour440;

    // Fixture page
    tsAtomicSetting<bool> AlwaysFade;
    tsAtomicSetting<int> ControlFadeTime; ///< 0..600 seconds
    tsAtomicSetting<bool> OnlyAllowValidPatch;
    tsAtomicSetting<bool> SaveRDMMatch;
    tsAtomicSetting<bool> UseQRRDMAddress;
    tsAtomicSetting<bool> UseQRRDMNotes;

    /// Each page load sets its fields to their defaults, reads the keys that the store has
    /// and brings odd values back into range. UseQRRDMNotes keeps its value when its key is
    /// missing.
    void LoadUniverseSettings(wxConfigBase& config);
    void LoadNodeSettings(wxConfigBase& config, const platform::SecretStore& secrets);
    void LoadPathSettings(wxConfigBase& config, const tsDefaultPaths& paths);
    void LoadLogSettings(wxConfigBase& config);
    void LoadNetworkSettings(wxConfigBase& config);
    void LoadPlanViewSettings(wxConfigBase& config);
    void LoadFixtureSettings(wxConfigBase& config);
    /// All pages, in the order the settings dialog builds them.
    void Load(wxConfigBase& config, const platform::SecretStore& secrets,
              const tsDefaultPaths& paths);

    /// Each page save brings its fields into range and writes every key of the page; write
    /// errors are not reported. The dialog copies its controls into the fields first.
    void SaveUniverseSettings(wxConfigBase& config);
    void SavePathSettings(wxConfigBase& config);
    /// The password goes to the secret store (removed there when empty), and any "Password"
    /// key that an older settings file still holds is deleted from the file.
    void SaveNodeSettings(wxConfigBase& config, platform::SecretStore& secrets);
    void SaveLogSettings(wxConfigBase& config);
    /// Writes NetworkInterface as it stands; see tsInterfaceChoice::SaveNetworkSettings for
    /// the save that takes the interface from the dialog's choice.
    void SaveNetworkSettings(wxConfigBase& config);
    void SavePlanViewSettings(wxConfigBase& config);
    void SaveFixtureSettings(wxConfigBase& config);
    /// All pages, in the order the settings dialog stores them when it closes.
    void Save(wxConfigBase& config, platform::SecretStore& secrets);

    /// Library locations that hold for this run only (an opened published show): the page
    /// save keeps writing the stored values until the user chooses another location.
    void SetLibraryLocationsForThisRun(const wxString& library, const wxString& custom);

private:
    struct RunOnlyPath
    {
        bool active = false;
        wxString runValue;
        wxString storedValue;
    };
    RunOnlyPath m_RunLibrary;
    RunOnlyPath m_RunCustomLibrary;

    void NormaliseUniverse();
    void NormaliseNode();
    void NormaliseLog();
    void NormaliseNetwork();
    void NormalisePlanView();
    void NormaliseFixture();
};

/// The process-wide record, read by every part when it acts.
extern tsSettings gSettings;
