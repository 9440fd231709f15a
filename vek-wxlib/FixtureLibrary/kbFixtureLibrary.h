#pragma once
// The application's access to its text fixture library: the main library file, an optional
// custom library (which wins for a fixture that both hold) and the GDTF library beside
// the main file. Lists manufacturers, fixtures and modes, builds the fixture index, finds
// and caches library fixtures, and holds the parameter categories and the test macros.
//
// One instance per program (the application's subclass); everything runs on the
// user-interface thread. Messages go through the message sink. Fixtures handed out stay
// owned by the cache until ClearFixtures; their parameters are shared, so a refresh
// (ContainsFixture, LoadAllFixtures) never frees one that a show fixture still holds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibMacro.h"
#include "Object/kbObject.h"
#include "Update/kbFileDownloader.h"

class wxWindow;
class kbDialogHandler;
struct kbGDTFFixtureInfo;

class kbFixtureLibrary : public kbObject
{
public:
    explicit kbFixtureLibrary(wxWindow* mainWindow = nullptr);
    ~kbFixtureLibrary() override;

    /// Written to the settings by the application's library; nothing here.
    virtual void StoreLibraryPaths();
    /// The picture of the library's messages; none here.
    virtual wxBitmap GetMessageBitmap();
    /// Full path of the main library file ("fixture.txt").
    virtual wxString GetLibraryPath() const;
    virtual void SetLibraryPath(const wxString& path);
    /// Full path of the custom library's main file, empty when none.
    virtual wxString GetCustomLibraryPath() const;
    virtual void SetCustomLibraryPath(const wxString& path);

    void Load();
    /// As Load, and the fixture index is built again on its next use.
    void Reload();
    void ClearFixtures();

    wxArrayString GetManufacturers();
    wxArrayString GetFixturesOfManufacturer(const wxString& manufacturer);
    wxArrayString GetModes(const wxString& manufacturer, const wxString& name);
    /// Groups of "~~~", the fixture name and its modes.
    wxArrayString ListFixturesOfManufacturer(const wxString& manufacturer);
    /// Entries manufacturer~~~name[~~~mode]~~~(channels).
    wxArrayString GetFixtureList();

    /// From the cache or the library files; with a target, the target is refreshed and
    /// returned and the cache is left alone. Misses are remembered.
    kbLibFixture* FindFixture(const wxString& manufacturer, const wxString& name,
                              const wxString& mode, kbLibFixture* target = nullptr);
    kbLibFixture* FindFixtureFromString(const wxString& entry);
    /// Refreshes the fixture from the library files; true when found there.
    bool ContainsFixture(kbLibFixture* fixture);
    void LoadAllFixtures();

    kbLibMacro* GetTestMacro(int position) const;
    int GetTestMacroCount() const { return static_cast<int>(m_TestMacros.size()); }
    void LoadTestMacros();

    /// Copies a GDTF file into GDTF/OriginalFiles of the library folder; the destination
    /// path, or empty when the copy failed (the folder is not created here), with the reason
    /// naming the destination in error when it could not be written.
    wxString CopyGdtfToLibrary(const wxString& sourcePath, const wxString& name,
                               wxString* error = nullptr);
    /// Appends fixtures converted from another format (one file, one manufacturer) to the
    /// GDTF library; a fixture whose name and mode it holds already is skipped. Writes only
    /// inside the GDTF folder, each file whole through a temporary file; creates no folder.
    /// False, with the reason naming the file in error, when a file could not be written:
    /// the library is then as it was.
    bool WriteTextFixture(const kbFixtureList& list, wxString* error = nullptr);
    /// Copies a GDTF file into the library, reads it and writes its modes to the GDTF
    /// library, then reloads. One "manufacturer name mode" entry per fixture written or
    /// already present; empty, with the reason in message, when nothing was read.
    wxArrayString ImportGdtf(const wxString& path, wxString* message = nullptr);
    /// The library fixture that ImportGdtf made of that mode of a GDTF file (its info, with
    /// the file's name in it, which carries the revision), or none.
    kbLibFixture* FindImportedGdtf(const kbGDTFFixtureInfo& info, const wxString& mode);
    /// The manufacturer file's name: letters, digits, "-", "_", "[" and "]" kept, every
    /// other character "_", then ".txt".
    static wxString ManufacturerFileName(const wxString& manufacturer);
    /// Quotes, line breaks and control characters removed, cut to at most limit characters,
    /// so that a written line reads back whole.
    static wxString LibraryText(const wxString& text, size_t limit);

    /// Expands variables and "~", resolves "." and "..", makes the path absolute.
    static bool NormalizePath(wxString& fileName);

    /// True when a regular file exists at the normalised path.
    static bool LibraryExists(const wxString& path);
    /// Makes sure a library is where the path points, offering the maker's library (once
    /// per path, and only when an address is set) when none is. Whether one exists now.
    bool FindLibrary(const wxString& path);

    /// Results of UpdateFixtureLibrary.
    static constexpr int UpdateOk = 0;
    static constexpr int UpdateNoConnection = 1; ///< the server unreachable, or the transfer failed
    static constexpr int UpdateBadAddress = 2;   ///< the address can never be fetched
    static constexpr int UpdateRefused = 3;      ///< folder not writable, or the archive unusable
    static constexpr int UpdateCancelled = 4;    ///< the warning or the transfer was cancelled

    /// The maker's download addresses (settings, empty by default) and, for tests, the file
    /// of certificates to trust instead of the system's.
    struct Endpoints
    {
        std::string archive;
        std::string fallback;
        std::string version;
        std::string caFile;
    };
    void SetEndpoints(const Endpoints& endpoints) { m_Endpoints = endpoints; }
    const Endpoints& GetEndpoints() const { return m_Endpoints; }

    /// A transfer's job: told its progress function, which returns false to stop it.
    using ProgressFunction = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    using TransferJob = std::function<kbDownloadResult(const ProgressFunction&)>;
    /// Runs a job on a worker thread and returns its result; the program's shows a
    /// cancellable progress meanwhile. None: a worker thread, waited for.
    using TransferRunner = std::function<kbDownloadResult(const wxString& title, const TransferJob&)>;
    void SetTransferRunner(TransferRunner runner);

    /// The first address, and the fallback after a failed connection or transfer; true
    /// when the library was replaced.
    bool DownloadFixtureLibrary(wxWindow* parent, kbDialogHandler* handler, bool noWarning,
                                bool noMessage);
    /// One attempt (Update* result). The archive arrives in a private folder and is unpacked
    /// flat into a staging folder; the library files are replaced only when all is there.
    int UpdateFixtureLibrary(wxWindow* parent, kbDialogHandler* handler, const wxString& url,
                             bool noWarning, bool noMessage);
    /// What the last attempt ran into, for the log.
    const wxString& GetLastUpdateMessage() const { return m_LastUpdateMessage; }
    /// False when the local "LibVersion.txt" is missing or older than the published one;
    /// true when it is as new, or when no check can be made (no address, no answer).
    bool IsFixtureLibraryUpToDate(const wxString& url);
    /// The same for any thread: touches no member.
    static bool IsLibraryUpToDate(const std::string& libraryFolder, const std::string& url,
                                  const kbDownloadOptions& options);
    wxString GetGdtfLibraryPath() const;
    /// The folder of a library file, normalised, without a trailing separator.
    static wxString FolderOf(const wxString& path);

    // Readers of one library file.
    /// Positions the file after the matching line; false (with a message for a file that
    /// is not open) when there is none.
    bool SeekFixture(tsConfigFile& file, const wxString& manufacturer, const wxString& name,
                     const wxString& mode);
    void ReadModes(const wxString& path, const wxString& manufacturer, const wxString& name,
                   wxArrayString& list);
    wxArrayString ReadFixturesWithModes(const wxString& path, const wxString& manufacturer);
    void ReadFixtureNames(const wxString& path, const wxString& manufacturer, wxArrayString& list);
    void ReadManufacturers(const wxString& path, wxArrayString& list);
    void IndexLibraryFolder(const wxString& path);
    /// The file (the given one or one it includes) with that manufacturer's line.
    wxString FindManufacturerFile(const wxString& manufacturer, const wxString& path);
    void ReadParameterCategories();
    void ReadTestFile(const wxString& path);

    static wxArrayString MergeFixtureLists(const wxArrayString& first, const wxArrayString& second);

    /// Opens a library file with this library's error messages; includes stay inside the
    /// file's folder. Text of unknown origin is read with includes off.
    std::unique_ptr<tsConfigFile> OpenConfigFile(const wxString& path, bool includes = true);
    /// Top-level library files opened so far (tests and benchmarks watch it).
    long GetFilesOpened() const { return m_FilesOpened; }

    const kbFixtureList& GetFixtures() const { return m_Fixtures; }
    void AddFixture(std::shared_ptr<kbLibFixture> fixture);
    const wxArrayString& GetNotFound() const { return m_NotFound; }
    const wxArrayString& GetBasicNames() const { return m_BasicNames; }
    const wxArrayString& GetColourNames() const { return m_ColourNames; }
    const wxArrayString& GetBeamNames() const { return m_BeamNames; }
    const wxArrayString& GetTestMacroNames() const { return m_TestMacroNames; }
    const wxColour& GetDefaultFixtureColour() const { return m_DefaultFixtureColour; }
    void SetDefaultFixtureColour(const wxColour& colour) { m_DefaultFixtureColour = colour; }
    kbDialogHandler* GetDialogHandler() const { return m_DialogHandler; }
    void SetDialogHandler(kbDialogHandler* handler) { m_DialogHandler = handler; }
    wxWindow* GetMainWindow() const { return m_MainWindow; }

private:
    kbDownloadResult RunTransfer(const wxString& title, const TransferJob& job);
    static void ShowModeless(wxWindow* parent, kbDialogHandler* handler, const wxString& caption,
                             const wxString& text);
    void AddIndexEntry(std::wstring entry);
    /// Opens the custom library (when it exists) and then the main one, seeking the
    /// fixture; the positioned file, or none.
    std::unique_ptr<tsConfigFile> SeekInLibraries(const wxString& manufacturer,
                                                  const wxString& name, const wxString& mode);

    kbFixtureList m_Fixtures;
    wxArrayString m_NotFound;
    kbMacroList m_TestMacros;
    wxArrayString m_BasicNames;
    wxArrayString m_ColourNames;
    wxArrayString m_BeamNames;
    wxArrayString m_TestMacroNames;
    kbDialogHandler* m_DialogHandler = nullptr;
    wxColour m_DefaultFixtureColour;
    wxWindow* m_MainWindow = nullptr;
    std::vector<wxString> m_FixtureIndex;       // moves rather than copies as it grows
    std::unordered_set<std::wstring> m_Indexed; // entries of m_FixtureIndex, for speed
    wxString m_LibraryPath;
    wxString m_CustomLibraryPath;
    long m_FilesOpened = 0;
    Endpoints m_Endpoints;
    TransferRunner m_TransferRunner;
    wxString m_DeclinedPath;
    wxString m_LastUpdateMessage;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbFixtureLibrary);
};
