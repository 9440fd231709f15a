/*
 * Moves the user's preferences between the gSettings record and a wxConfigBase store, one group of
 * keys per settings page. A page load puts the default in a field, lets the Read helpers overwrite
 * it if the key is there, and ends with the page's Normalise function where it has one; a page
 * save runs the same Normalise function before it writes. Two values take their own way: the
 * password goes through the secret store, and library locations set for one run are held apart
 * from the stored ones. Saving fills only the config object; FlushStore is the step that asks for
 * the file.
 */
#include "Settings/tsSettings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Settings/tsColourText.h"
#include "Settings/tsDefaultPaths.h"
#include "platform/SecretStore.h"
#include "Dialog/kbSettingsFlush.h"
#include "platform/ConfigStore.h"

// Holds zeros and empty texts until Load or SetDefaults has run, and some of these lie outside the
// ranges kept later: PSNPort is 0 then, though its range starts at 1.
tsSettings gSettings;

namespace
{
// DefaultNodeChoice is stored as an index into this table, so moving an entry changes which model
// an existing settings file selects. An entry too many does not compile, but one too few leaves a
// null pointer at the end; change NodeModelCount together with the table.
constexpr const char* NodeModels[tsSettings::NodeModelCount] = {
    "VEK Tessra Wrenlet",         "VEK Tessra Node Pell",      "VEK Tessra Node Corrin",
    "VEK Tessra Node Amsel",      "VEK Tessra Node Veshel",    "VEK Tessra Node Brisco",
    "VEK Tessra Node Tolva",      "VEK Tessra Node Quenby",    "VEK Tessra Node Osmer",
    "VEK Tessra NodeZel Ambry",   "VEK Tessra Node Haskel/k",  "VEK Tessra Switchmarl Tamo",
    "VEK Tessra SwitchZel Aster", "VEK Tessra Switchmarl Pim", "VEK Tessra SwitchZel Bryn",
    "VEK PlayVaultZel",           "VEK PlayVault Orla",
};

constexpr const char* DefaultNetworkInterface = "All";
constexpr const char* DefaultPsnAddress = "236.10.10.10";
constexpr int DefaultMaxNetworkUniverses = 4096;
const tsColourText::Rgb DefaultGridColour{150, 150, 150};
const tsColourText::Rgb DefaultBackgroundColour{0, 0, 0};

// Texts in the store are taken as written: a path or colour holding '$' is no variable.
class NoEnvExpansion
{
public:
    // The old state is noted before the constructor's body switches expansion off, so the
    // destructor can put back what the caller had, be it on or off.
    explicit NoEnvExpansion(wxConfigBase& config)
        : m_Config(config), m_Was(config.IsExpandingEnvVars())
    {
        // With expansion on, wxConfigBase would replace text such as $HOME while reading. Saves
        // need no such guard, because writing does not expand.
        m_Config.SetExpandEnvVars(false);
    }
    ~NoEnvExpansion() { m_Config.SetExpandEnvVars(m_Was); }
    // A copy that died early would switch expansion back on while the first guard's reads are
    // still going on.
    NoEnvExpansion(const NoEnvExpansion&) = delete;
    NoEnvExpansion& operator=(const NoEnvExpansion&) = delete;

private:
    // Held by reference, so the config must outlive the guard; each page load keeps the guard as a
    // local for its whole body.
    wxConfigBase& m_Config;
    bool m_Was;
};

// A missing key, or one that holds no number, leaves the field as it is.
void ReadFlag(const wxConfigBase& config, const char* key, tsAtomicSetting<bool>& field)
{
    long value = 0;
    if (config.Read(key, &value))
    {
        // Any number but 0 counts as true, so 2 or -1 in the store reads as true and is written
        // back as 1.
        field = value != 0;
    }
}

// As with ReadFlag, a failed read leaves the field alone, which is why callers set the default
// first.
void ReadNumber(const wxConfigBase& config, const char* key, tsAtomicSetting<int>& field)
{
    long value = 0;
    if (config.Read(key, &value))
    {
        // Where long has 64 bits, a plain cast could wrap into a believable number: 4294967297
        // would become 1. Clamped first, it becomes 2147483647, which the page's Normalise
        // function then treats as out of range.
        field = static_cast<int>(std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
    }
}

// A key that is present but empty counts as read and empties the field; only a missing key keeps
// the default.
void ReadText(const wxConfigBase& config, const char* key, wxString& field)
{
    wxString value;
    if (config.Read(key, &value))
    {
        field = value;
    }
}

void WriteFlag(wxConfigBase& config, const char* key, bool value)
{
    // Written as a number, the form that ReadFlag expects.
    config.Write(key, value ? 1L : 0L);
}

void WriteNumber(wxConfigBase& config, const char* key, int value)
{
    config.Write(key, static_cast<long>(value));
}

void WriteText(wxConfigBase& config, const char* key, const wxString& value)
{
    config.Write(key, value);
}

// For quantities, where the nearest limit is a sensible substitute: with limits 1 and 200, a value
// of 250 becomes 200 and 0 becomes 1. Numbers that select an entry go through Choice instead.
void Clamp(tsAtomicSetting<int>& field, int low, int high)
{
    field = std::clamp(field.Get(), low, high);
}

// A choice number outside its entries falls back to the default entry, so no reader ever
// indexes past its table.
void Choice(tsAtomicSetting<int>& field, int count, int fallback)
{
    // The upper bound is exclusive: with a count of 3, entries 0 to 2 stay and 3 becomes the
    // fallback, not the last entry as clamping would give.
    if (field < 0 || field >= count)
    {
        field = fallback;
    }
}

// The download addresses and their certificate files: stored under their own names, empty
// when not set.
struct DownloadKey
{
    const char* key;
    // A pointer to member names the field without an object; this->*d.field applies it to the
    // record at hand.
    wxString tsSettings::*field;
};
// SetDefaults, LoadPathSettings and SavePathSettings all loop over this table, so a new row is
// cleared, loaded and saved without further code.
constexpr DownloadKey DownloadKeys[] = {
    {"FixtureLibraryUrl", &tsSettings::FixtureLibraryUrl},
    {"FixtureLibraryFallbackUrl", &tsSettings::FixtureLibraryFallbackUrl},
    {"FixtureLibraryVersionUrl", &tsSettings::FixtureLibraryVersionUrl},
    {"FixtureLibraryCaFile", &tsSettings::FixtureLibraryCaFile},
    {"FirmwareArchiveUrl", &tsSettings::FirmwareArchiveUrl},
    {"FirmwareArchiveCaFile", &tsSettings::FirmwareArchiveCaFile},
};
} // namespace

// Gives an empty text for an index outside the table, so a caller may pass an unchecked number.
wxString tsSettings::NodeModelName(int index)
{
    if (index < 0 || index >= NodeModelCount)
    {
        return wxString();
    }
    return NodeModels[index];
}

// The page loads set the same defaults again, many as literals of their own, so a changed default
// must be changed in both places. The bookkeeping of run-only library locations is not touched
// here.
void tsSettings::SetDefaults()
{
    DefaultUniverseType = 0;
    ArtNetHex = true;
    MaxToleratedSacnPriority = 150;
    UniverseControlWindow = 0;
    UniverseEnumerateStyle = 0;
    DefaultHighlightLevel = 80;
    MaxNetworkUniverses = DefaultMaxNetworkUniverses;

    DefaultNodeChoice = 0;
    SoftpatchGeneration = 3;
    RdmMode2 = 1;
    UsedNodeBrands = 1;
    Password.clear();

    FixtureLibraryLocation.clear();
    CustomFixtureLibraryLocation.clear();
    DefaultLayoutLocation.clear();
    UseDefaultLayout = false;
    RdmFixtureProfilesLocation.clear();
    FixtureNoteLogLocation.clear();
    for (const DownloadKey& d : DownloadKeys)
    {
        (this->*d.field).clear();
    }

    LogEnable = true;
    LogTime = 300;
    UseLogSound = true;
    IgnoreFeedbackMessages = false;

    NetworkInterface = DefaultNetworkInterface;
    EnableWebServer = true;
    DefaultWebServerPort = 8080;
    EnableMA2Net = true;
    EnableMA3Net = true;
    EnablePSN = false;
    PSNIpAddress = DefaultPsnAddress;
    PSNPort = 56565;

    GridColour = tsColourText::Format(DefaultGridColour);
    GridSize = 50;
    BackgroundColour440 = tsColourText::Format(DefaultBackgroundColour);

    AlwaysFade = true;
    ControlFadeTime = 1;
    OnlyAllowValidPatch = true;
    SaveRDMMatch = false;
    UseQRRDMAddress = false;
    UseQRRDMNotes = false;
}

// Runs at the end of the page load and at the start of the page save, so both a hand-edited store
// and a value set by the program are brought into range. The defaults here must lie inside these
// limits, or they would be altered at once.
void tsSettings::NormaliseUniverse()
{
    Choice(DefaultUniverseType, 3, 0);
    Clamp(MaxToleratedSacnPriority, 1, 200);
    Choice(UniverseControlWindow, 2, 0);
    Choice(UniverseEnumerateStyle, 2, 0);
    Clamp(DefaultHighlightLevel, 1, 100);
    Clamp(MaxNetworkUniverses, 1, 64000);
}

void tsSettings::NormaliseNode()
{
    // A typed model name that matches no entry arrives as -1; the wizard needs an index.
    Choice(DefaultNodeChoice, NodeModelCount, 0);
    // The page offers only the tick "generation 3"; anything else is generation 2.
    if (SoftpatchGeneration != 3)
    {
        // A stored 4 or 0 ends up as 2, although a missing key gives the default 3.
        SoftpatchGeneration = 2;
    }
    // Falls back to 1, the default of this field, where the other choices fall back to entry 0.
    Choice(RdmMode2, 3, 1);
    // Keeps the three lowest bits and drops the rest: 13 (binary 1101) becomes 5 (binary 101). No
    // bit set is allowed, so 0 stays 0.
    UsedNodeBrands = UsedNodeBrands & 7;
}

void tsSettings::NormaliseLog()
{
    Clamp(LogTime, 10, 1000);
}

// Limits the two ports only; the interface name and the PSN address are kept as written. A port of
// 65000 becomes 64000.
void tsSettings::NormaliseNetwork()
{
    Clamp(DefaultWebServerPort, 1, 64000);
    Clamp(PSNPort, 1, 64000);
}

// Both colours are rewritten by tsColourText on load and on save, so the text in the store can
// differ from what was typed.
void tsSettings::NormalisePlanView()
{
    GridColour = tsColourText::Normalise(GridColour);
    BackgroundColour440 = tsColourText::Normalise(BackgroundColour440);
    Clamp(GridSize, 10, 1000);
}

void tsSettings::NormaliseFixture()
{
    // The lower limit is 0 here, so a fade time of 0 is a valid setting and survives a save.
    Clamp(ControlFadeTime, 0, 600);
}

// Every read follows the assignment of its default, because the Read helpers leave the field alone
// when the key is missing. Without that assignment a second load would keep the value of the
// first. The other page loads work in the same way.
void tsSettings::LoadUniverseSettings(wxConfigBase& config)
{
    NoEnvExpansion plain(config);
    DefaultUniverseType = 0;
    ReadNumber(config, "DefaultUniverseType", DefaultUniverseType);
    ArtNetHex = true;
    ReadFlag(config, "ArtNetHex", ArtNetHex);
    MaxToleratedSacnPriority = 150;
    // Key names are part of the stored format: this one, blanks included, must match the one in
    // SaveUniverseSettings, or the user's value is no longer found.
    ReadNumber(config, "Max Tolerated sACN Priority", MaxToleratedSacnPriority);
    UniverseControlWindow = 0;
    ReadNumber(config, "UniverseControlWindow", UniverseControlWindow);
    UniverseEnumerateStyle = 0;
    ReadNumber(config, "UniverseEnumerateStyle", UniverseEnumerateStyle);
    DefaultHighlightLevel = 80;
    ReadNumber(config, "Default Highlight Level", DefaultHighlightLevel);
    MaxNetworkUniverses = DefaultMaxNetworkUniverses;
    ReadNumber(config, "MaxNetworkUniverses", MaxNetworkUniverses);
    NormaliseUniverse();
}

void tsSettings::LoadNodeSettings(wxConfigBase& config, const platform::SecretStore& secrets)
{
    NoEnvExpansion plain(config);
    DefaultNodeChoice = 0;
    ReadNumber(config, "DefaultNodeChoice", DefaultNodeChoice);
    SoftpatchGeneration = 3;
    ReadNumber(config, "SoftpatchGeneration", SoftpatchGeneration);
    RdmMode2 = 1;
    ReadNumber(config, "RdmMode2", RdmMode2);
    UsedNodeBrands = 1;
    ReadNumber(config, "UsedNodeBrands", UsedNodeBrands);
    // The secret store holds the password; a value left in an older settings file is taken
    // as it stands and moves to the secret store at the next save.
    Password.clear();
    // A password found in the secret store wins; the settings file is asked only when there is
    // none.
    if (auto secret = secrets.Load(PasswordSecretKey))
    {
        // Counterpart of the utf8_string call in SaveNodeSettings: the secret store holds UTF-8
        // bytes.
        Password = wxString::FromUTF8(*secret);
    }
    else
    {
        ReadText(config, "Password", Password);
    }
    NormaliseNode();
}

void tsSettings::LoadPathSettings(wxConfigBase& config, const tsDefaultPaths& paths)
{
    // Forgets the run-only locations, since the fields are about to be filled from the store. If
    // an old one stayed active and the loaded location happened to equal it, the next save would
    // write the older remembered value instead.
    m_RunLibrary = RunOnlyPath();
    m_RunCustomLibrary = RunOnlyPath();
    NoEnvExpansion plain(config);
    FixtureLibraryLocation.clear();
    ReadText(config, "FixtureLibraryLocation", FixtureLibraryLocation);
    // Called even when the key was missing, with an empty text, so that the default folders can
    // supply a location.
    FixtureLibraryLocation = paths.ResolveFixtureLibraryLocation(FixtureLibraryLocation);
    CustomFixtureLibraryLocation.clear();
    ReadText(config, "CustomFixtureLibraryLocation", CustomFixtureLibraryLocation);
    // A custom library whose file is not there is treated as not set. The standard library goes
    // through ResolveFixtureLibraryLocation instead, and the other paths on this page are not
    // checked.
    if (!tsDefaultPaths::NamesExistingFile(CustomFixtureLibraryLocation))
    {
        CustomFixtureLibraryLocation.clear();
    }
    DefaultLayoutLocation.clear();
    ReadText(config, "DefaultLayoutLocation", DefaultLayoutLocation);
    UseDefaultLayout = false;
    ReadFlag(config, "UseDefaultLayout", UseDefaultLayout);
    RdmFixtureProfilesLocation.clear();
    ReadText(config, "RdmFixtureProfilesLocation", RdmFixtureProfilesLocation);
    FixtureNoteLogLocation.clear();
    ReadText(config, "FixtureNoteLogLocation", FixtureNoteLogLocation);
    for (const DownloadKey& d : DownloadKeys)
    {
        (this->*d.field).clear();
        // Uses the guard set up above, so a '$' in an address stays as it is.
        ReadText(config, d.key, this->*d.field);
    }
}

void tsSettings::LoadLogSettings(wxConfigBase& config)
{
    NoEnvExpansion plain(config);
    LogEnable = true;
    ReadFlag(config, "LogEnable", LogEnable);
    LogTime = 300;
    ReadNumber(config, "LogTime", LogTime);
    UseLogSound = true;
    ReadFlag(config, "UseLogSound", UseLogSound);
    IgnoreFeedbackMessages = false;
    ReadFlag(config, "IgnoreFeedbackMessages", IgnoreFeedbackMessages);
    NormaliseLog();
}

void tsSettings::LoadNetworkSettings(wxConfigBase& config)
{
    NoEnvExpansion plain(config);
    NetworkInterface = DefaultNetworkInterface;
    ReadText(config, "NetworkInterface", NetworkInterface);
    EnableWebServer = true;
    ReadFlag(config, "EnableWebServer", EnableWebServer);
    DefaultWebServerPort = 8080;
    ReadNumber(config, "DefaultWebServerPort", DefaultWebServerPort);
    EnableMA2Net = true;
    ReadFlag(config, "EnableMA2Net", EnableMA2Net);
    EnableMA3Net = true;
    ReadFlag(config, "EnableMA3Net", EnableMA3Net);
    EnablePSN = false;
    ReadFlag(config, "EnablePSN", EnablePSN);
    PSNIpAddress = DefaultPsnAddress;
    ReadText(config, "PSNIpAddress", PSNIpAddress);
    PSNPort = 56565;
    ReadNumber(config, "PSNPort", PSNPort);
    NormaliseNetwork();
}

void tsSettings::LoadPlanViewSettings(wxConfigBase& config)
{
    NoEnvExpansion plain(config);
    GridColour = tsColourText::Format(DefaultGridColour);
    ReadText(config, "GridColour", GridColour);
    GridSize = 50;
    ReadNumber(config, "GridSize", GridSize);
    BackgroundColour440 = tsColourText::Format(DefaultBackgroundColour);
    ReadText(config, "BackgroundColour440", BackgroundColour440);
    NormalisePlanView();
}

void tsSettings::LoadFixtureSettings(wxConfigBase& config)
{
    NoEnvExpansion plain(config);
    AlwaysFade = true;
    ReadFlag(config, "AlwaysFade", AlwaysFade);
    ControlFadeTime = 1;
    ReadNumber(config, "ControlFadeTime", ControlFadeTime);
    OnlyAllowValidPatch = true;
    ReadFlag(config, "OnlyAllowValidPatch", OnlyAllowValidPatch);
    SaveRDMMatch = false;
    ReadFlag(config, "SaveRDMMatch", SaveRDMMatch);
    UseQRRDMAddress = false;
    ReadFlag(config, "UseQRRDMAddress", UseQRRDMAddress);
    // No default is assigned first: a missing key gives false on a fresh record or after
    // SetDefaults, but on a later load the value in memory stays.
    ReadFlag(config, "UseQRRDMNotes", UseQRRDMNotes);
    NormaliseFixture();
}

// Each page sets up its own guard and its own defaults, so a single page can also be loaded alone
// without the others.
void tsSettings::Load(wxConfigBase& config, const platform::SecretStore& secrets,
                      const tsDefaultPaths& paths)
{
    LoadUniverseSettings(config);
    LoadNodeSettings(config, secrets);
    LoadPathSettings(config, paths);
    LoadLogSettings(config);
    LoadNetworkSettings(config);
    LoadPlanViewSettings(config);
    LoadFixtureSettings(config);
}

void tsSettings::SaveUniverseSettings(wxConfigBase& config)
{
    NormaliseUniverse();
    WriteNumber(config, "DefaultUniverseType", DefaultUniverseType);
    WriteFlag(config, "ArtNetHex", ArtNetHex);
    WriteNumber(config, "Max Tolerated sACN Priority", MaxToleratedSacnPriority);
    WriteNumber(config, "UniverseControlWindow", UniverseControlWindow);
    WriteNumber(config, "Default Highlight Level", DefaultHighlightLevel);
    WriteNumber(config, "UniverseEnumerateStyle", UniverseEnumerateStyle);
    WriteNumber(config, "MaxNetworkUniverses", MaxNetworkUniverses);
}

// Puts the given locations into the fields and remembers what was there for SavePathSettings. An
// empty argument leaves that location unchanged. Call it after LoadPathSettings, which discards
// this state.
void tsSettings::SetLibraryLocationsForThisRun(const wxString& library, const wxString& custom)
{
    const auto set = [](RunOnlyPath& run, wxString& field, const wxString& value)
    {
        if (value.empty())
        {
            return;
        }
        // Only the first call remembers the field. With A stored, a run value B and then a run
        // value C, the remembered value remains A; otherwise B would be saved as if the user had
        // chosen it.
        if (!run.active)
        {
            run.storedValue = field;
        }
        run.active = true;
        run.runValue = value;
        field = value;
    };
    set(m_RunLibrary, FixtureLibraryLocation, library);
    set(m_RunCustomLibrary, CustomFixtureLibraryLocation, custom);
}

void tsSettings::SavePathSettings(wxConfigBase& config)
{
    // A location chosen by the user replaces the run-only one; until then the store keeps
    // the value it had.
    const auto stored = [](RunOnlyPath& run, const wxString& field) -> const wxString&
    {
        // With A stored and B set for this run, a field still holding B writes A. Once the user
        // picks C the comparison fails, and C is written.
        if (run.active && field == run.runValue)
        {
            return run.storedValue;
        }
        // The run-only state ends for good here, so from now on the field is saved as it stands,
        // even if it returns to the run value.
        run.active = false;
        return field;
    };
    // The lambda returns a reference to a member of this record, so the text lives beyond the call
    // and needs no copy.
    WriteText(config, "FixtureLibraryLocation", stored(m_RunLibrary, FixtureLibraryLocation));
    WriteText(config, "CustomFixtureLibraryLocation",
              stored(m_RunCustomLibrary, CustomFixtureLibraryLocation));
    WriteText(config, "DefaultLayoutLocation", DefaultLayoutLocation);
    WriteFlag(config, "UseDefaultLayout", UseDefaultLayout);
    WriteText(config, "RdmFixtureProfilesLocation", RdmFixtureProfilesLocation);
    WriteText(config, "FixtureNoteLogLocation", FixtureNoteLogLocation);
    for (const DownloadKey& d : DownloadKeys)
    {
        WriteText(config, d.key, this->*d.field);
    }
}

void tsSettings::SaveNodeSettings(wxConfigBase& config, platform::SecretStore& secrets)
{
    NormaliseNode();
    WriteNumber(config, "DefaultNodeChoice", DefaultNodeChoice);
    WriteNumber(config, "SoftpatchGeneration", SoftpatchGeneration);
    WriteNumber(config, "UsedNodeBrands", UsedNodeBrands);
    WriteNumber(config, "RdmMode2", RdmMode2);
    // Even when the secret store refuses, the password never falls back to the file.
    if (Password.empty())
    {
        // An emptied password must also leave the secret store, or the next load would bring the
        // old one back.
        secrets.Remove(PasswordSecretKey);
    }
    else
    {
        secrets.Store(PasswordSecretKey, Password.utf8_string());
    }
    // Besides leaving plain text in the file, a remaining key would return as the password at the
    // next load whenever the secret store has none.
    if (config.HasEntry("Password"))
    {
        // The false keeps the group even if this was its last entry; wxConfigBase would otherwise
        // delete the emptied group too.
        config.DeleteEntry("Password", false);
    }
}

void tsSettings::SaveLogSettings(wxConfigBase& config)
{
    NormaliseLog();
    WriteNumber(config, "LogTime", LogTime);
    WriteFlag(config, "LogEnable", LogEnable);
    WriteFlag(config, "UseLogSound", UseLogSound);
    WriteFlag(config, "IgnoreFeedbackMessages", IgnoreFeedbackMessages);
}

void tsSettings::SaveNetworkSettings(wxConfigBase& config)
{
    NormaliseNetwork();
    WriteText(config, "NetworkInterface", NetworkInterface);
    WriteNumber(config, "DefaultWebServerPort", DefaultWebServerPort);
    WriteFlag(config, "EnableWebServer", EnableWebServer);
    WriteFlag(config, "EnableMA2Net", EnableMA2Net);
    WriteFlag(config, "EnableMA3Net", EnableMA3Net);
    WriteFlag(config, "EnablePSN", EnablePSN);
    WriteText(config, "PSNIpAddress", PSNIpAddress);
    WriteNumber(config, "PSNPort", PSNPort);
}

// Normalising changes the fields themselves, not just the written text, so after a save the record
// in memory and the store agree. The same holds for the other pages with a Normalise function.
void tsSettings::SavePlanViewSettings(wxConfigBase& config)
{
    NormalisePlanView();
    WriteText(config, "BackgroundColour440", BackgroundColour440);
    WriteText(config, "GridColour", GridColour);
    WriteNumber(config, "GridSize", GridSize);
}

void tsSettings::SaveFixtureSettings(wxConfigBase& config)
{
    NormaliseFixture();
    WriteNumber(config, "ControlFadeTime", ControlFadeTime);
    WriteFlag(config, "AlwaysFade", AlwaysFade);
    WriteFlag(config, "OnlyAllowValidPatch", OnlyAllowValidPatch);
    WriteFlag(config, "SaveRDMMatch", SaveRDMMatch);
    WriteFlag(config, "UseQRRDMAddress", UseQRRDMAddress);
    WriteFlag(config, "UseQRRDMNotes", UseQRRDMNotes);
}

// Does not write the file by itself; call FlushStore afterwards when the values must be on disk.
void tsSettings::Save(wxConfigBase& config, platform::SecretStore& secrets)
{
    SaveUniverseSettings(config);
    SavePathSettings(config);
    SaveNodeSettings(config, secrets);
    SaveLogSettings(config);
    SaveNetworkSettings(config);
    SavePlanViewSettings(config);
    SaveFixtureSettings(config);
}

bool tsSettings::FlushStore(wxConfigBase& config)
{
    // The path is built from the vendor and application names, not asked of config, so changing
    // either constant changes the file location used here.
    return kbFlushSettings(config, platform::ConfigFilePath(VendorName, ApplicationName));
}
