/*
 * Moves QR matches and fixture notes between the companion application, the show's pool and a
 * shared CSV log. A QR entry is matched at once, waits for its device, or goes to the retry list
 * when the match check fails. Received notes wait in the same way until their device is known.
 * Notes made here pass from m_NewNotes to m_Pending while the application is present, and to
 * m_LogQueue when it is absent or does not acknowledge them. OnTimer drives the retries and
 * timeouts, and destruction moves what is left into the log queue for a last write.
 */
#include "QzLink/tsQRNoteManager.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Show/tsShow.h"
#include "Show/tsShowFile.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "platform/FileWrite.h"

namespace
{
// Read and write for owner and group, read for others, as far as the umask allows.
constexpr mode_t kFileMode = 0664;

std::string NoteUtf8(const wxString& text)
{
    // The buffer needs a name here, since it has to outlive the use of its data pointer on the
    // next line.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Loops because write may take only part of the text or be interrupted by a signal. On false, part
// of the text may already be in the file.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

tsQRNoteManager::tsQRNoteManager(kbPool* pool, const tsShow* show) : m_Pool(pool), m_Show(show) {}

tsQRNoteManager::~tsQRNoteManager()
{
    FlushAtExit();
}

// ---- helpers ----

void tsQRNoteManager::Log(const wxString& text) const
{
    DebugPrint(text + "\n");
    if (m_Hooks.log)
    {
        m_Hooks.log(text);
    }
}

wxString tsQRNoteManager::Folder() const
{
    return gSettings.FixtureNoteLogLocation;
}

kbPool* tsQRNoteManager::Pool() const
{
    return m_Pool;
}

std::vector<tsFixture*> tsQRNoteManager::Fixtures() const
{
    // The index is given the current pool before each read. The result is a list of plain pointers
    // that stay owned elsewhere, so callers use it within one call and do not store it.
    m_FixtureIndex.SetPool(Pool());
    return m_FixtureIndex.Get();
}

std::vector<tsRdmDevice*> tsQRNoteManager::Devices() const
{
    m_DeviceIndex.SetPool(Pool());
    return m_DeviceIndex.Get();
}

tsFixture* tsQRNoteManager::FindFixtureById(unsigned id) const
{
    for (tsFixture* fixture : Fixtures())
    {
        if (fixture->GetId() == id)
        {
            return fixture;
        }
    }
    return nullptr;
}

tsRdmDevice* tsQRNoteManager::FindRdmDevice(const wxString& uid) const
{
    for (tsRdmDevice* device : Devices())
    {
        if (device->GetUidText() == uid)
        {
            return device;
        }
    }
    return nullptr;
}

wxString tsQRNoteManager::ShowName() const
{
    return m_Show != nullptr ? tsShowFile::DisplayName(m_Show->Path()) : wxString();
}

std::vector<std::uint32_t> tsQRNoteManager::LocalAddresses() const
{
    return m_Hooks.localAddresses ? m_Hooks.localAddresses() : GetLocalHostOrderAddresses();
}

std::string tsQRNoteManager::PlatformUserName()
{
    // getpwuid_r places the strings of entry in this buffer, so pw_name is valid only until the
    // return, which copies it into a std::string. A buffer that is too small gives an error and
    // thus an empty name.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A result of 0 with found still null means that the user has no entry, so both have to be
    // tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr)
    {
        return std::string();
    }
    return found->pw_name;
}

std::string tsQRNoteManager::UserName() const
{
    return m_Hooks.userName ? m_Hooks.userName() : PlatformUserName();
}

// Reads the leading digits and drops the milliseconds: "1700000000000" gives 1700000000 seconds,
// shown in the station's time zone. A stamp without leading digits counts as 0.
void tsQRNoteManager::FormatStampDate(const std::string& stamp, std::string& date,
                                      std::string& time)
{
    long long ms = 0;
    for (char c : stamp)
    {
        // Tested before the multiplication, so ms cannot exceed about ten times this limit and
        // does not overflow, however long the stamp is.
        if (c < '0' || c > '9' || ms > 100000000000000LL)
        {
            break;
        }
        ms = ms * 10 + (c - '0');
    }
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    date = buffer;
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    time = buffer;
}

tsQzLink::NoteLine tsQRNoteManager::FormatNoteDateTime() const
{
    const std::int64_t seconds =
        m_Hooks.wallSeconds ? m_Hooks.wallSeconds() : static_cast<std::int64_t>(std::time(nullptr));
    tsQzLink::NoteLine line;
    // The stamp has whole-second resolution, so two notes made in the same second share it. That
    // is why HandleNoteAck compares the UID as well.
    line.stamp = std::to_string(seconds * 1000);
    FormatStampDate(line.stamp, line.date, line.time);
    return line;
}

// ---- the pass ----

void tsQRNoteManager::OnTimer(int elapsedMs)
{
    // Matching comes before the notes, so a note sees the fixture link made in this pass. The
    // keep-alive is counted down after the resend, which therefore still uses the address the
    // application had during the last interval.
    MatchRdmDevices();
    ApplyPendingNotes();
    RetryPendingNotes();
    if (m_KeepAliveMs > 0)
    {
        m_KeepAliveMs -= elapsedMs;
    }
    // SetAppAddress grants 10000 ms. With passes of 5000 ms the second pass without an
    // announcement reaches 0 and forgets the address. Testing the address too keeps the message
    // from repeating on later passes.
    if (m_KeepAliveMs <= 0 && m_AppAddress != 0)
    {
        m_AppAddress = 0;
        m_KeepAliveMs = 0;
        Log("Lost Tessra Q!Z Application");
    }
    if (gSettings.UseQRRDMAddress.Get() && gSettings.RdmMode2.Get() != 0)
    {
        // The countdown starts at 0, so the first pass with both settings on starts a discovery at
        // once, and later ones follow every 30000 ms. While a setting is off the countdown stands
        // still.
        if (m_DiscoveryMs > 0)
        {
            m_DiscoveryMs -= elapsedMs;
        }
        if (m_DiscoveryMs <= 0)
        {
            m_DiscoveryMs = DiscoveryMs;
            if (m_Hooks.startDiscovery)
            {
                m_Hooks.startDiscovery();
            }
            else
            {
                StartRdmDiscovery(Pool(), false, false, false);
            }
        }
    }
}

// Fetches both lists once for all entries. An entry leaves only when fixture and device are both
// present and SetModeFromFixture succeeds; otherwise it stays for the next pass, without a limit
// on tries.
void tsQRNoteManager::MatchRdmDevices()
{
    if (m_Retry.GetItems().empty())
    {
        return;
    }
    const std::vector<tsFixture*> fixtures = Fixtures();
    const std::vector<tsRdmDevice*> devices = Devices();
    auto& items = m_Retry.GetItems();
    for (auto it = items.begin(); it != items.end();)
    {
        tsFixture* fixture = nullptr;
        for (tsFixture* f : fixtures)
        {
            if (f->GetId() == (*it)->fixtureId)
            {
                fixture = f;
                break;
            }
        }
        tsRdmDevice* device = nullptr;
        for (tsRdmDevice* d : devices)
        {
            if (d->GetUidText() == (*it)->uid)
            {
                device = d;
                break;
            }
        }
        if (fixture != nullptr && device != nullptr && device->SetModeFromFixture(fixture))
        {
            it = items.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void tsQRNoteManager::SetAppAddress(std::uint32_t address)
{
    // Every announcement renews the full time, while the log gets a row only when the application
    // appears or its address changes. Address 0 stands for no application.
    m_KeepAliveMs = KeepAliveMs;
    if (m_AppAddress == 0)
    {
        Log("Detected Tessra Q!Z Application");
    }
    else if (m_AppAddress != address)
    {
        // Another station's application takes the notes from now on: say so.
        Log(wxString::Format("Tessra Q!Z Application changed from %s to %s",
                             IpToString(m_AppAddress), IpToString(address)));
    }
    m_AppAddress = address;
}

// ---- QR entries ----

tsFixture* tsQRNoteManager::AddQrMatch(std::unique_ptr<tsQRRdmMatch> entry)
{
    // The entry is owned here, so each early return with null also discards it. An unknown fixture
    // ID is not kept for later; only a missing device is waited for.
    if (entry == nullptr || !gSettings.UseQRRDMAddress.Get())
    {
        return nullptr;
    }
    tsFixture* fixture = FindFixtureById(entry->fixtureId);
    if (fixture == nullptr)
    {
        return nullptr;
    }
    DebugPrint("Matching [" + entry->uid + "]\n");
    bool failed = false;
    for (tsRdmDevice* device : Devices())
    {
        if (device->GetUidText() != entry->uid)
        {
            continue;
        }
        if (device->CheckFixtureMatch(fixture, false, false, true))
        {
            return fixture;
        }
        // The search goes on, since another device with the same UID may still match.
        failed = true;
    }
    if (failed)
    {
        // The device is linked but its mode did not fit: the retry list alone holds it.
        m_Retry.Append(std::move(entry));
        return fixture;
    }
    // Copied first, because the entry is moved away before its UID is needed for the fixture's
    // text.
    const wxString uid = entry->uid;
    AddPendingMatch(std::move(entry));
    fixture->SetRdmUidText("Pending " + uid, true);
    fixture->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    return fixture;
}

// Keeps one waiting entry per UID. A second scan of the same device with another fixture ID
// overwrites the first, so the latest scan wins.
void tsQRNoteManager::AddPendingMatch(std::unique_ptr<tsQRRdmMatch> entry)
{
    if (tsQRRdmMatch* waiting = m_Waiting.FindByUid(entry->uid))
    {
        waiting->fixtureId = entry->fixtureId;
        return;
    }
    m_Waiting.Append(std::move(entry));
}

void tsQRNoteManager::OnRdmDeviceFound(tsRdmDevice& device)
{
    if (!gSettings.UseQRRDMAddress.Get())
    {
        return;
    }
    // TakeByUid removes the entry from the waiting list. If its fixture has gone from the show
    // meanwhile, the entry ends here; if the match check fails, it moves to the retry list.
    if (std::unique_ptr<tsQRRdmMatch> entry = m_Waiting.TakeByUid(device.GetUidText()))
    {
        if (tsFixture* fixture = FindFixtureById(entry->fixtureId))
        {
            if (!device.CheckFixtureMatch(fixture, true, false, true))
            {
                m_Retry.Append(std::move(entry));
            }
        }
    }
    // The set keeps a device that is reported repeatedly from being listed twice. The note itself
    // is applied later by ApplyPendingNotes, once the device's match has been checked.
    if (m_FoundSet.insert(&device).second)
    {
        m_Found.push_back(&device);
        // Not known to be pooled: the next pass checks the list against the pool.
        m_FoundPool = nullptr;
    }
}

// ---- received notes ----

tsRdmDevice* tsQRNoteManager::ApplyNoteByUid(std::unique_ptr<tsQRRdmNoteMatch> note)
{
    if (note == nullptr)
    {
        return nullptr;
    }
    // Looks in the pool first, so a note for a known device is applied at once and does not enter
    // the waiting list.
    tsRdmDevice* device = FindRdmDevice(note->uid);
    if (device == nullptr)
    {
        if (m_Notes.size() >= MaxWaitingNotes)
        {
            m_Notes.GetItems().erase(m_Notes.GetItems().begin());
        }
        m_Notes.Append(std::move(note));
        return nullptr;
    }
    // A matched device passes the note on to its fixture, and its own note is left unchanged.
    if (tsFixture* fixture = device->GetMatchedFixture())
    {
        fixture->SetNote(note->note);
    }
    else
    {
        device->SetNote(note->note);
    }
    return device;
}

void tsQRNoteManager::ApplyPendingNotes()
{
    // A device not yet checked against the fixtures waits for a later pass on its own: one
    // that no fixture of the show takes must not hold up the notes of the others.
    if (m_Found.empty())
    {
        return;
    }
    // Removed since they were found: checked once after new ones came, and again only when
    // the pool dropped objects.
    kbPool* pool = Pool();
    if (pool == nullptr)
    {
        m_Found.clear();
        m_FoundSet.clear();
        return;
    }
    if (pool != m_FoundPool || pool->GetRewriteVersion() != m_FoundChecked)
    {
        // m_Found may hold pointers to devices that no longer exist. They are compared by address
        // only, and this has to happen before the loop below reads through them.
        const std::vector<tsRdmDevice*> devices = Devices();
        const std::unordered_set<const tsRdmDevice*> pooled(devices.begin(), devices.end());
        std::erase_if(m_Found, [&](const tsRdmDevice* d) { return pooled.count(d) == 0; });
        m_FoundSet = {m_Found.begin(), m_Found.end()};
        m_FoundChecked = pool->GetRewriteVersion();
        m_FoundPool = pool;
    }
    std::vector<tsRdmDevice*> unchecked;
    // A checked device leaves the list after this pass whether or not a note was waiting. Notes
    // that arrive later find it through the pool in ApplyNoteByUid.
    for (tsRdmDevice* device : m_Found)
    {
        if (!device->m_MatchChecked)
        {
            unchecked.push_back(device);
            continue;
        }
        // At most one note per device and pass.
        if (std::unique_ptr<tsQRRdmNoteMatch> note = m_Notes.TakeByUid(device->GetUidText()))
        {
            ApplyNoteByUid(std::move(note));
        }
    }
    // unchecked is a subset of m_Found, so equal sizes mean equal contents and the set need not be
    // rebuilt.
    if (unchecked.size() != m_Found.size())
    {
        m_FoundSet = {unchecked.begin(), unchecked.end()};
    }
    m_Found = std::move(unchecked);
}

void tsQRNoteManager::SetFixtureNoteById(const wxString& note, unsigned fixtureId)
{
    if (tsFixture* fixture = FindFixtureById(fixtureId))
    {
        fixture->SetNote(note);
    }
}

// ---- notes made here ----

void tsQRNoteManager::OnFixtureNoteChanged(tsFixture& fixture)
{
    // Without a notes folder the change is neither logged nor sent to the companion application.
    if (Folder().empty())
    {
        return;
    }
    tsQzLink::NoteLine line = FormatNoteDateTime();
    const wxString uid = fixture.GetRdmUidText();
    // A fixture without a UID is sent as "N/A"; HandleNoteAck turns the all-zero UID of the reply
    // back into this text to find the note.
    line.uid = uid.empty() ? std::string("N/A") : NoteUtf8(uid);
    line.note = NoteUtf8(fixture.GetNote());
    line.show = NoteUtf8(ShowName());
    line.fixtureId = std::to_string(fixture.GetId());
    line.user = UserName();
    AddNewNote(std::move(line));
}

void tsQRNoteManager::OnDeviceNoteChanged(tsRdmDevice& device)
{
    if (Folder().empty())
    {
        return;
    }
    tsQzLink::NoteLine line = FormatNoteDateTime();
    line.uid = NoteUtf8(device.GetUidText());
    line.note = NoteUtf8(device.GetNote());
    line.show = NoteUtf8(ShowName());
    // The fixture ID is the matched fixture's, so the row names "N/A" for a device that is not
    // linked to one.
    line.fixtureId = device.GetMatchedFixture() != nullptr
                         ? std::to_string(device.GetMatchedFixture()->GetId())
                         : std::string("N/A");
    line.user = UserName();
    AddNewNote(std::move(line));
}

// Sends or queues the note right away instead of waiting for the timer. The call also counts as a
// round for the notes already pending, so their repeats can follow faster than the timer.
void tsQRNoteManager::AddNewNote(tsQzLink::NoteLine line)
{
    m_NewNotes.push_back(std::move(line));
    RetryPendingNotes();
}

// Pending notes are handled before new ones, so a note is not sent twice in one call. With the
// application absent, new notes go straight to the log queue, while pending ones stay untouched
// until it returns or the manager is destroyed.
int tsQRNoteManager::RetryPendingNotes()
{
    if (m_KeepAliveMs > 0)
    {
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
        {
            tsPendingNote& pending = **it;
            // With SendCount 3 a note goes out once when new, then again at 2 and at 1. The fourth
            // call brings it to 0 and moves it to the log queue, after three sends in all.
            --pending.sendsLeft;
            if (pending.sendsLeft <= 0)
            {
                m_LogQueue.push_back(pending.line);
                it = m_Pending.erase(it);
                DebugPrint("Retry Failed 3 times, write to file..\n");
                continue;
            }
            DebugPrint(wxString::Format("Retry %d\n", pending.sendsLeft));
            if (m_Hooks.sendNote)
            {
                m_Hooks.sendNote(pending.line, m_AppAddress);
            }
            ++it;
        }
        for (tsQzLink::NoteLine& line : m_NewNotes)
        {
            if (m_Hooks.sendNote)
            {
                // Has to come before the move below, which empties the line.
                m_Hooks.sendNote(line, m_AppAddress);
            }
            auto pending = std::make_unique<tsPendingNote>();
            pending->line = std::move(line);
            pending->sendsLeft = SendCount;
            m_Pending.push_back(std::move(pending));
        }
    }
    else
    {
        for (tsQzLink::NoteLine& line : m_NewNotes)
        {
            m_LogQueue.push_back(std::move(line));
        }
    }
    m_NewNotes.clear();
    return WriteNoteToLog();
}

// Removes at most one pending note, the first with this stamp and UID. An acknowledgement for a
// note that has already gone to the log queue finds nothing and changes nothing.
void tsQRNoteManager::HandleNoteAck(const wxString& stamp, const wxString& uid)
{
    DebugPrint("Handle ACK\n");
    const std::string wantUid = uid == "0000-00000000" ? std::string("N/A") : NoteUtf8(uid);
    const std::string wantStamp = NoteUtf8(stamp);
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
    {
        if ((*it)->line.stamp == wantStamp && (*it)->line.uid == wantUid)
        {
            m_Pending.erase(it);
            DebugPrint("ACK!\n");
            return;
        }
    }
}

// ---- the notes log ----

bool tsQRNoteManager::TakeLogLock()
{
    // The lock is the existence of the file: O_EXCL lets the open succeed for one station only.
    // Errors other than EEXIST, such as a missing folder, also give false, and WriteNoteToLog then
    // reports -1 as for a held lock.
    const std::string path = NoteUtf8(wxFileName(Folder(), LockName).GetFullPath());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0 && errno == EEXIST)
    {
        struct stat info
        {
        };
        // Compares the file's modification time with this station's clock: at 60 seconds the lock
        // still counts, at 61 it is taken over.
        if (::stat(path.c_str(), &info) == 0 &&
            std::time(nullptr) - info.st_mtime > StaleLockSeconds)
        {
            // Its station stopped while writing; nobody else would ever remove it.
            Log(wxString::Format("Took over the notes log lock %s, older than %d s",
                                 wxString::FromUTF8(path), StaleLockSeconds));
            ::unlink(path.c_str());
            // Exclusive again, so this fails if another station has created the file since the
            // unlink.
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        }
    }
    if (fd < 0)
    {
        return false;
    }
    std::string text = "In use by:\n";
    for (std::uint32_t a : LocalAddresses())
    {
        text += IpToString(a) + "\n";
    }
    // The text only tells people who holds the lock, so a failed write does not matter.
    WriteAll(fd, text);
    ::close(fd);
    return true;
}

// Removes the file by name without checking whose it is, so it may be called only after
// TakeLogLock returned true.
bool tsQRNoteManager::ReleaseLogLock()
{
    const std::string path = NoteUtf8(wxFileName(Folder(), LockName).GetFullPath());
    DebugPrint(wxString::FromUTF8(path) + "\n");
    return ::unlink(path.c_str()) == 0;
}

// Writes the whole queue in one append under the lock. On each result but 1 the queue is left as
// it is, so a later pass tries the same lines again.
int tsQRNoteManager::WriteNoteToLog()
{
    if (Folder().empty() || m_LogQueue.empty())
    {
        return 0;
    }
    if (!TakeLogLock())
    {
        return -1;
    }
    const std::string path = NoteUtf8(wxFileName(Folder(), LogName).GetFullPath());
    // Has to be asked before the open, which creates the file. Asking under the lock keeps two
    // stations from both writing the header line.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0)
    {
        if (!m_LogErrorShown)
        {
            m_LogErrorShown = true;
            kbShowMessage("Could not open the Fixture Note Log..", "Message", wxOK | wxCENTRE);
        }
        ReleaseLogLock();
        return 0;
    }
    m_LogErrorShown = false;
    std::string text;
    if (!existed)
    {
        text += tsQzLink::LogHeader;
        text += "\n";
    }
    for (const tsQzLink::NoteLine& line : m_LogQueue)
    {
        text += tsQzLink::FormatCsvLine(line) + "\n";
    }
    // Opened above for its own message and its mode; written through the checked writer.
    ::close(fd);
    int error = 0;
    const bool written = platform::AppendToFile(path, text, &error);
    // Released whether or not the append worked; a lock left behind would stop every station until
    // it counts as stale.
    ReleaseLogLock();
    if (!written)
    {
        // The lines stay queued for the next pass; one report until a write succeeds.
        if (!m_WriteErrorShown)
        {
            m_WriteErrorShown = true;
            const wxString text = wxString::Format("Could not write the Fixture Note Log %s: %s",
                                                   wxString::FromUTF8(path),
                                                   wxString::FromUTF8(std::strerror(error)));
            Log(text);
            kbShowMessage(text, "Error", wxOK | wxICON_ERROR);
        }
        return 0;
    }
    m_WriteErrorShown = false;
    // Reached only after a successful append, so a line leaves the queue once it is in the file.
    m_LogQueue.clear();
    return 1;
}

// Adds pending notes, then new ones, behind what is already queued. Runs from the destructor and
// may call the log hook, so whatever that hook uses has to outlive the manager.
void tsQRNoteManager::FlushAtExit()
{
    // Nothing may be lost at exit: unsent and unacknowledged notes join the queue.
    for (std::unique_ptr<tsPendingNote>& pending : m_Pending)
    {
        m_LogQueue.push_back(pending->line);
    }
    m_Pending.clear();
    for (tsQzLink::NoteLine& line : m_NewNotes)
    {
        m_LogQueue.push_back(std::move(line));
    }
    m_NewNotes.clear();
    if (m_LogQueue.empty())
    {
        return;
    }
    if (!Folder().empty())
    {
        WriteNoteToLog();
    }
    // Lines are left here when no folder is set, the lock is held or the write failed. There is no
    // further pass, so their number is reported.
    if (!m_LogQueue.empty())
    {
        Log(wxString::Format("%zu fixture notes were not written to the Fixture Note Log",
                             m_LogQueue.size()));
    }
}
