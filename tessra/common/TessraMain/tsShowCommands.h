#pragma once
// The show file commands of the main window: save, load, New, Open, the recent files and the
// questions around them ("Save Changes?", "Keep Layouts?"). A cancelled or failed save in
// answer to "Save Changes?" stops the command, so a show is never replaced unsaved. Saves are
// atomic and only a written file reaches the recent list, the title and "LastShow". A file
// beyond the show file bounds is refused before the current show changes; a load stops at the
// next section on Cancel or a close signal, and what it dropped or changed is told after it.
// Owned by the main window; user-interface thread only.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"

class kbLoadNotes;
class wxAuiManager;
class wxFileHistory;
class wxTimer;
class wxWindow;
class wxXmlDocument;
class tsShow;

/// One file dialog that a command asks for.
struct tsFileRequest
{
    wxString message;
    wxString defaultFile;
    wxString wildcard;
    bool save = false;
};

class tsShowCommands
{
public:
    static constexpr const char* ShowWildcard = "Tessra v4 settings(*.tsl)|*.tsl";
    static constexpr const char* OpenWildcard =
        "Tessra v4 settings(*.tsl)|*.tsl|Published ZIP files (*.zip)|*.zip";
    /// Notes of a load shown in its box; the log has them all.
    static constexpr std::size_t MaxNotesShown = 15;
    /// The longest the load and the comparison after it keep the window unserved (on an idle
    /// core).
    static constexpr int ServeEveryMs = 30;

    /// The chosen path, or empty when the dialog was cancelled.
    using FileChooser = std::function<wxString(const tsFileRequest& request)>;

    /// What the commands ask of the window that shows the show.
    class Window
    {
    public:
        /// How the views start over once the show's objects are gone: after keeping its
        /// layouts, for a new show, for a file about to load, or after a stopped load.
        enum class Clearing
        {
            KeepingLayouts,
            ForNewShow,
            ForLoad,
            Stopped
        };
        virtual void ClearShow(Clearing clearing) = 0;
        /// true while the show is replaced or merged: the network input waits meanwhile.
        virtual void SuspendNetworkInput(bool suspend) = 0;
        /// Answers the web remote's waiting requests during a long command.
        virtual void ServeWebRemote() = 0;
        /// The title follows the show's path.
        virtual void UpdateTitle() = 0;
        /// After a load or its stop: the title and the toolbar's layout.
        virtual void UpdateViews() = 0;
        /// A written or loaded file goes to the recent files; a written one becomes "LastShow".
        virtual void Remember(const wxString& path, bool written) = 0;

    protected:
        ~Window() = default;
    };

    /// The window's parts the commands use beside it: the dialogs' parent, the docking of
    /// the views, the recent files and the main timer. All and show outlive the commands.
    struct Parts
    {
        wxWindow& parent;
        wxAuiManager& docking;
        wxFileHistory& recent;
        wxTimer& timer;
    };

    tsShowCommands(Window& window, const Parts& parts, tsShow& show);
    ~tsShowCommands();
    tsShowCommands(const tsShowCommands&) = delete;
    tsShowCommands& operator=(const tsShowCommands&) = delete;

    /// The sections an import brings (elements of tsShowSections::ImportableSections), or
    /// nothing when the choice was cancelled.
    using SectionChooser = std::function<std::optional<std::vector<wxString>>()>;

    /// Tests script the file dialogs here; the default shows the toolkit's file dialog.
    void SetFileChooser(FileChooser chooser) { m_Chooser = std::move(chooser); }
    /// Tests script the import's "Select Items" here; the default shows the dialog.
    void SetSectionChooser(SectionChooser chooser) { m_SectionChooser = std::move(chooser); }
    /// Tests serve the comparison after a load more often, and watch each serve (called
    /// before the window is served).
    void SetLoadedDigestServing(std::chrono::milliseconds every, std::function<void()> watch)
    {
        m_ServeEvery = every;
        m_ServeWatch = std::move(watch);
    }
    /// Tests serve the load itself more often, and watch each serve inside its sections
    /// (called before the window is served).
    void SetLoadServing(std::chrono::milliseconds every, std::function<void()> watch)
    {
        m_LoadServeEvery = every;
        m_LoadServeWatch = std::move(watch);
    }
    tsShowSections& Sections() { return m_Sections; }
    tsShowContext Context() const;

    /// Writes the show; false when the name was not chosen or the file not written.
    bool Save(const wxString& path);
    /// Replaces the show by the file's (empty path: a new show). A file that cannot be used
    /// leaves the current show, its path, undo and placement as they were.
    void Load(const wxString& path);
    bool IsReadOnly() const;

    void New();
    void Open();
    void SaveCommand();
    void SaveAs();
    void OpenRecent(std::size_t index);
    /// Opens a show that arrived from elsewhere (a station's download) after Open's question.
    void OpenAfterAsking(const wxString& path);
    /// The close question; false when the close must not go on.
    bool ConfirmClose();
    /// True when the show would be saved otherwise than it was last loaded, saved or begun:
    /// only then is "Save Changes?" asked.
    bool IsChanged() const;

    // Published archives, partial files and the section import (tsShowVariants.cpp).
    /// Packs the saved show file and both library folders into an archive the user names.
    void Publish();
    /// Unpacks a published show beside it, points the library locations at its libraries for
    /// this run and answers the unpacked show file (empty when there is none to load). What
    /// went wrong is shown in one error message.
    wxString OpenArchive(const wxString& path);
    /// Writes the selected devices of the maker into a partial file the user names.
    void SavePartial();
    /// Merges a partial file into the show and programs the matching devices; an empty path
    /// asks (save question, file, confirmation), a given one loads at once.
    void LoadPartial(const wxString& path);
    /// Adds the chosen sections of another show file to the open show.
    void Import();

private:
    /// False when the command must stop: Cancel, or a save that did not happen.
    bool AskSaveChanges(const wxString& caption);
    /// Open's and the recent files' question, asked only when the pool holds objects; on
    /// false the main timer runs again as it did.
    bool AskBeforeOpening();
    bool HasShow() const;
    wxString Choose(const tsFileRequest& request);
    /// What every replacement of the show does first: log, placement and undo cleared, the
    /// network input suspended (the caller releases it).
    void BeginReplacingShow(const wxString& path);
    void StartNewShow();
    bool LoadFile(const wxString& path);
    /// After a load stopped by Cancel or a close signal: the half-loaded show goes.
    void StopLoading(const wxString& path);
    /// One load note naming the fixture IDs that two or more fixtures of the show hold.
    void NoteDuplicateFixtureIds() const;
    /// What the load dropped or changed: one box with the first notes, every note in the log.
    /// heading names the file; empty: the load's words.
    static void ReportLoadNotes(const wxString& path, const kbLoadNotes& notes,
                                const wxString& heading = wxString());

    /// The main timer stops for a question; answers whether it ran.
    bool PauseTimer();
    void ResumeTimer(bool run);

    Window& m_Frame;
    Parts m_Parts;
    tsShow& m_Show;
    tsShowSections m_Sections;
    FileChooser m_Chooser;
    SectionChooser m_SectionChooser;
    /// The show as it would be saved, reduced to a number for comparison.
    std::size_t Digest() const;
    /// Digest() of a show just loaded, the window served meanwhile (repaints and the window
    /// manager's pings; input, the network and the web remote's commands wait, so nothing
    /// edits the show during it); its close box is answered once it is done. Nothing when a
    /// close signal stopped it or the pool changed meanwhile: the show then counts as changed.
    std::optional<std::size_t> LoadedDigest();
    /// Runs work on a worker thread (on this one when none can start) while the window is
    /// served as LoadedDigest serves it; work must not touch the show.
    void RunServed(const std::function<void()>& work, bool webRemote);
    /// Repaints and the window manager's pings, and the web remote's waiting requests.
    void ServeWindow(bool webRemote);
    /// tsShowFile::Read on a worker, the window served: the document lives in that thread's
    /// heap, so its frees leave nothing for this thread's next large allocation to merge (a
    /// pause of a second at 100,000 fixtures). The web remote waits: its commands could start
    /// another load.
    tsShowFile::Opened ReadServed(const wxString& path);
    /// A read document freed on a worker, beside what this thread does next.
    void FreeBeside(std::unique_ptr<wxXmlDocument> document);

    /// The digest of the show when it was last loaded, saved or begun.
    std::optional<std::size_t> m_SavedDigest;
    /// Frees the last load's document beside the comparison; joined before the next read.
    std::thread m_Freeing;
    std::chrono::milliseconds m_ServeEvery{ServeEveryMs};
    std::function<void()> m_ServeWatch;
    std::chrono::milliseconds m_LoadServeEvery{ServeEveryMs};
    std::function<void()> m_LoadServeWatch;
};
