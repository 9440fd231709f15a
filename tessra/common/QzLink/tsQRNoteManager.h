#pragma once
// Ties the companion link to the show: QR entries (an RDM UID read beside a fixture ID) match
// devices to fixtures as soon as the device is known; notes received for a UID land on the
// device or its fixture; notes written here go to the announced companion application, are
// repeated until it acknowledges them and otherwise end in the notes log, a CSV file shared
// by stations through a lock file. The main window's five-second pass drives it.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

#include "Object/kbPoolTypeIndex.h"
#include "Protocol/tsQzLinkCodec.h"
#include "QzLink/tsQRRdmMatch.h"
#include "platform/HookSlot.h"

class kbPool;
class tsShow;
class tsFixture;
class tsRdmDevice;

class tsQRNoteManager
{
public:
    static constexpr int PassMs = 5000;
    static constexpr int KeepAliveMs = 10000;
    static constexpr int DiscoveryMs = 30000;
    static constexpr int SendCount = 3;
    /// Received notes waiting for their device; beyond this the oldest is dropped, so that
    /// notes for UIDs that never turn up cannot fill the memory.
    static constexpr std::size_t MaxWaitingNotes = 1024;
    /// A lock file older than this was left by a station that stopped while writing.
    static constexpr int StaleLockSeconds = 60;
    static constexpr const char* LogName = "FixtureNotesLog.csv";
    static constexpr const char* LockName = "FixtureNotesLog.lck";

    struct Hooks
    {
        /// A row of the program's log (no sender, no sound).
        std::function<void(const wxString&)> log;
        /// Sends a note to the companion application (host-order address).
        std::function<void(const tsQzLink::NoteLine&, std::uint32_t address)> sendNote;
        /// Empty: the host's adapters, host order.
        std::function<std::vector<std::uint32_t>()> localAddresses;
        /// Empty: an RDM discovery on every node that keeps the known devices.
        std::function<void()> startDiscovery;
        /// Empty: the wall clock, seconds since 1970.
        std::function<std::int64_t()> wallSeconds;
        /// Empty: the logged-in user's name from the password database.
        std::function<std::string()> userName;
    };

    /// pool: the open show's (not owned; null: no fixtures to match).
    /// show names the show to the companion application (none: an empty name).
    explicit tsQRNoteManager(kbPool* pool, const tsShow* show = nullptr);
    /// Writes what is still queued when a notes folder is set; counts it in the log otherwise.
    ~tsQRNoteManager();
    tsQRNoteManager(const tsQRNoteManager&) = delete;
    tsQRNoteManager& operator=(const tsQRNoteManager&) = delete;

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }

    // The main window.
    /// The periodic pass; elapsed is the time since the previous one.
    void OnTimer(int elapsedMs);
    /// Retries the QR entries whose match check failed.
    void MatchRdmDevices();

    // The companion socket.
    /// Takes the entry over; the fixture with its ID (matched now or waiting), or none.
    tsFixture* AddQrMatch(std::unique_ptr<tsQRRdmMatch> entry);
    void SetAppAddress(std::uint32_t address);
    std::uint32_t GetAppAddress() const { return m_AppAddress; }
    /// Takes the note over; the device of its UID when it was applied, else none (it waits).
    tsRdmDevice* ApplyNoteByUid(std::unique_ptr<tsQRRdmNoteMatch> note);
    void SetFixtureNoteById(const wxString& note, unsigned fixtureId);
    void HandleNoteAck(const wxString& stamp, const wxString& uid);
    void AddToLogQueue(tsQzLink::NoteLine line) { m_LogQueue.push_back(std::move(line)); }
    wxString ShowName() const;
    std::vector<std::uint32_t> LocalAddresses() const;

    // The document objects.
    void OnFixtureNoteChanged(tsFixture& fixture);
    void OnDeviceNoteChanged(tsRdmDevice& device);
    void OnRdmDeviceFound(tsRdmDevice& device);

    /// Sends new notes, repeats pending ones and writes the log queue; WriteNoteToLog's result.
    int RetryPendingNotes();
    /// 1 written, 0 nothing to write or the log could not be opened or written, -1 locked.
    int WriteNoteToLog();
    bool TakeLogLock();
    bool ReleaseLogLock();
    void ApplyPendingNotes();
    void AddPendingMatch(std::unique_ptr<tsQRRdmMatch> entry);

    tsFixture* FindFixtureById(unsigned id) const;
    tsRdmDevice* FindRdmDevice(const wxString& uid) const;

    /// Stamp, date and time fields of a note made now.
    tsQzLink::NoteLine FormatNoteDateTime() const;
    /// Local date "%Y-%m-%d" and time "%H:%M:%S" of a stamp in milliseconds since 1970.
    static void FormatStampDate(const std::string& stamp, std::string& date, std::string& time);
    static std::string PlatformUserName();

    // What the lists hold (views and tests).
    const tsQRRdmMatchList& GetWaitingList() const { return m_Waiting; }
    const tsQRRdmMatchList& GetRetryList() const { return m_Retry; }
    const tsQRRdmNoteMatchList& GetNoteList() const { return m_Notes; }
    const tsPendingNoteList& GetPendingNotes() const { return m_Pending; }
    const std::vector<tsQzLink::NoteLine>& GetLogQueue() const { return m_LogQueue; }
    int GetKeepAlive() const { return m_KeepAliveMs; }

private:
    void Log(const wxString& text) const;
    void AddNewNote(tsQzLink::NoteLine line);
    wxString Folder() const;
    kbPool* Pool() const;
    std::vector<tsFixture*> Fixtures() const;
    std::vector<tsRdmDevice*> Devices() const;
    std::string UserName() const;
    void FlushAtExit();

    kbPool* m_Pool;
    const tsShow* m_Show;
    Hooks m_Hooks;
    platform::HookSlot m_LogSlot{"tsQRNoteManager::Hooks.log",
                                 [this] { return bool(m_Hooks.log); }};
    platform::HookSlot m_SendNoteSlot{"tsQRNoteManager::Hooks.sendNote",
                                      [this] { return bool(m_Hooks.sendNote); }};
    tsQRRdmMatchList m_Waiting;
    tsQRRdmMatchList m_Retry;
    tsQRRdmNoteMatchList m_Notes;
    bool m_LogErrorShown = false;
    bool m_WriteErrorShown = false;
    int m_KeepAliveMs = 0;
    int m_DiscoveryMs = 0;
    std::uint32_t m_AppAddress = 0;
    std::vector<tsQzLink::NoteLine> m_NewNotes;
    std::vector<tsQzLink::NoteLine> m_LogQueue;
    tsPendingNoteList m_Pending;
    std::vector<tsRdmDevice*> m_Found; ///< not owned; checked against the pool before use
    std::unordered_set<const tsRdmDevice*> m_FoundSet; ///< what m_Found lists, to look up
    /// The pool's rewrite version when m_Found was last checked: until the pool drops an
    /// object, every device found is still in it.
    std::uint64_t m_FoundChecked = 0;
    const kbPool* m_FoundPool = nullptr;
    // The passes run every few seconds: the pool is cast once per change, not per pass.
    mutable kbPoolTypeIndex<tsFixture> m_FixtureIndex;
    mutable kbPoolTypeIndex<tsRdmDevice> m_DeviceIndex;
};
