#pragma once
// One DMX universe of 512 channels, named by its type (0 sACN, 1 Art-Net, 2 Veldcast) and
// number: a document object of the pool with its properties, frame ring, sender records,
// channel overrides, activity and status.
//
// Threads: the receive entry points (SelectSender, ReceiveArtDmx, ReceiveSacn,
// ReceiveVeldcast) run on the receive thread of the universe's protocol; they write values
// and sender records under the universe's own lock. Matches() may be called from any thread.
// Everything else runs on the user-interface thread; the readers take the same lock, so they
// see one consistent state. Only the user-interface thread creates, deletes or removes records.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <wx/event.h>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "TessraObjects/Universes/tsUniverseFrameRing.h"
#include "TessraObjects/Universes/tsUniverseInfoProperty.h"
#include "TessraObjects/Universes/tsUniverseSender.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "TessraObjects/Universes/tsUniverseSnapshot.h"

class kbPool;
class tsSingleTypeList;
class wxXmlNode;

/// Sent from a universe when its patched fixtures changed.
wxDECLARE_EVENT(tsEVT_UNIVERSE_PATCH_CHANGED, wxCommandEvent);

class tsUniverse : public tsObjectWithPropertiesDV,
                   public tsDmxUniverseTarget,
                   public tsDmxOverrideTarget
{
public:
    static constexpr int Channels = 512;
    static constexpr int FramesPerSecond = 44;
    /// Sources one universe keeps records for; a further one is dropped (logged once).
    static constexpr std::size_t MaxSenders = 64;

    enum Status : int
    {
        StatusNone = 0,
        StatusLost = 1,
        StatusNormal = 2,
        StatusMultiple = 3,
        StatusSacnCount = 4,
    };

    struct ViewUniverse
    {
    };

    tsUniverse();
    /// Logging as given instead of the LogEnable and LogTime settings (show loading).
    tsUniverse(bool enableLogging, std::uint32_t minimumLogTime);
    /// A node port's view universe: single frame, no fixtures, never in a receive cache.
    explicit tsUniverse(ViewUniverse);
    ~tsUniverse() override;

    static void SetServices(tsUniverseServices services);
    static const tsUniverseServices& Services();

    /// What the universe's menu and views need of the workspace; the main window fills it.
    struct Presentation
    {
        /// The workspace's tab panel, or null.
        std::function<wxWindow*()> tabPanel;
        /// Makes the universe view page with that title on the tab panel and adds it at page
        /// index (-2 after the current page, -1 at the end), selected.
        std::function<void(wxWindow* tabPanel, tsUniverse& universe, const wxString& title,
                           int index)>
            openUniverseView;
    };
    static Presentation& GetPresentation();
    static void SetPresentation(Presentation presentation);
    static constexpr int ViewUniverseCommandId = 6100;
    /// Runs a command text ("1 > 24 @ 50") on a hidden universe keypad of the program for
    /// this universe; false when the program lends no keypad. User-interface thread.
    bool CreateControlPanel(const wxString& command);
    /// The program's keypad runner (the universe control panel lives above the model).
    using KeypadRunner = std::function<void(tsUniverse&, const wxString&)>;
    static void SetKeypadRunner(KeypadRunner runner);

    // Identity
    /// 0 sACN, 1 Art-Net, 2 Veldcast (another stored value as it is).
    int GetUniverseType() const override { return m_Type.GetValue(); }
    int GetUniverseNumber() const override { return static_cast<int>(m_Id.GetValue()); }
    std::uint32_t GetId() const { return m_Id.GetValue(); }
    wxString GetName() const { return m_Name.GetValue(); }
    /// The name without a copy, for readers that go over every universe of a show.
    const wxString& GetNameRef() const { return m_Name.GetValueRef(); }
    /// True when "GenericDescription" is "Universe", as the pool filters see universes.
    bool IsDescribedAsUniverse() const;
    wxColour GetUniverseColour() const { return m_UniverseColour.GetValue(); }
    void SetName(const wxString& name) { m_Name.SetValue(name); }
    /// Sets the stored number and type (no range applied); run ApplyType afterwards.
    void SetUniverseNumber(std::uint32_t number);
    void SetUniverseType(int type);
    /// Any thread: the type and number as the receive threads look them up.
    bool Matches(std::uint32_t number, tsUniverseType type) const;
    /// Counts the changes of any universe's receive key (number or type), on every thread's
    /// view; lookups built from the keys compare it to know that they are still current.
    static std::uint64_t KeyChangeCount();
    /// The key that Matches compares (any thread).
    std::uint32_t ReceiveKeyNumber() const { return m_KeyNumber.load(std::memory_order_relaxed); }
    int ReceiveKeyType() const { return m_KeyType.load(std::memory_order_relaxed); }
    /// "s5", "a0A" (always hexadecimal), "n3"; empty for another type.
    wxString GetShortcutText() const;
    std::uint16_t GetUniverseCode() const;
    bool IsViewUniverse() const { return m_ReceiverFree; }

    /// Applies the type to the ID's range and base, the sACN items and the sACN membership.
    /// True when the ID is valid for the type.
    bool ApplyType();
    /// Makes the frame ring for the logging properties. False (with a log line) when the
    /// size was refused: the ring then keeps one frame.
    bool InitFrameRing();
    std::uint32_t GetRingCapacity() const;
    /// The logging properties the frame ring is sized by (seconds).
    bool IsLoggingEnabled() const { return m_LogEnable.GetValue(); }
    std::uint32_t GetLogTime() const { return m_LogTime.GetValue(); }
    std::uint32_t GetIdDisplayOffset() const { return m_IdDisplayOffset; }
    int GetIdDisplayBase() const { return m_IdDisplayBase; }
    int GetExpectedSenders() const { return static_cast<int>(m_ExpectedSenders.GetValue()); }
    bool AreSacnItemsShown() const { return !m_ExpectedSenders.HasFlag(kbPROP_HIDDEN); }

    // Document object
    void OnPropertyChanged(const wxString& name) override;
    void OnTick(long elapsedMs) override;
    void LoadFromXml(wxXmlNode* element) override;
    /// Written from its own properties alone (generic ones and the plan position).
    bool SavesToXmlAlone() const override { return true; }
    wxString GetValueString(const wxString& name) override;
    wxArrayString GetColumnNames() override;
    int GetTreeImage(int kind) override;
    /// By type, then by ID; 0 for an object of another kind.
    int Compare(kbObjectWithProperties* other) override;

    // Patched fixtures
    /// Adds the fixture once; with notify sends tsEVT_UNIVERSE_PATCH_CHANGED.
    void AddFixture(kbObjectWithProperties* fixture, bool notify) override;
    void RemoveFixture(kbObjectWithProperties* fixture, bool notify) override;
    void NotifyPatchChanged() override;
    /// The fixtures patched into the universe (none for a view universe).
    kbObjectWithPropertiesPool GetFixtures() const;
    /// One past the last channel another fixture of the pool uses here; 1 when none, -1 when
    /// that passes 512.
    int GetNextFreeAddress(const kbObjectWithProperties* fixture) const;
    /// Channel 1-512: the IDs of the fixtures the last patch check found there, in the order
    /// found; an empty list outside. The lists keep their contents until the next check.
    const std::vector<std::int32_t>& GetChannelFixtureIds(int channel) const;
    /// Appends the ID to channel 1-512's list and returns it; null outside.
    const std::vector<std::int32_t>* AddChannelFixtureId(int channel, std::int32_t id);
    void ClearChannelFixtureIds();

    // Finding and creating
    /// The show's universe list (set by the main window), or null.
    static const kbObjectWithPropertiesPool* ShowUniverses();
    /// The show's universe list, or an empty list before the main window sets one.
    static const kbObjectWithPropertiesPool& ShowUniverseList();
    /// changes: the list's change count (tsSingleTypeList::GetChangeCount); with it, Find
    /// answers from an index of the list instead of walking it.
    static void SetShowUniverses(const kbObjectWithPropertiesPool* universes,
                                 std::function<std::uint64_t()> changes = {});
    static tsUniverse* FindInList(const kbObjectWithPropertiesPool& universes, int type,
                                  int number);
    /// The show's universe of that number and type; null when either is -1.
    static tsUniverse* Find(int number, int type);
    /// Find, else (for a number the range rule accepts) a new universe named after its
    /// address, with the next palette colour, placed, added to the pool without notice (the
    /// added event is queued) and appended to the universe list. Null when the number is
    /// refused or there is no pool. The queued notice names the universe by its serial: it
    /// is sent only while that universe is still in the services' pool (CreateInPool).
    static tsUniverse* FindOrCreate(int number, int type);
    /// A new universe of that number and type (one the range rule accepts; else null) in pool,
    /// made as FindOrCreate makes it (placed in the plan only with place): added without
    /// notice, the added event queued and sent only while pool and the universe are still
    /// there. Null on a full pool. The caller lists it.
    static tsUniverse* CreateInPool(kbPool& pool, int number, int type, bool place);
    /// FindOrCreate for a universe that DMX from the network asks for. Once the show holds
    /// the MaxNetworkUniverses setting's count, every request gives null: a flood of universe
    /// numbers must not grow the show without bound. The first refusal logs one line; it
    /// logs again only after the show has been below the limit.
    static tsUniverse* FindOrCreateFromNetwork(int number, int type);
    /// Unique for the run; a deleted universe's serial is never given again.
    std::uint64_t GetSerial() const { return m_Serial; }
    /// RemoveSender on every universe of the show (a network item going away).
    static void RemoveSenderFromAll(std::uint32_t address);
    /// Takes a device or fixture that goes away out of every universe of the show, whatever
    /// its ports last named: no universe may keep a member that is gone.
    static void RemoveMemberFromAll(kbObjectWithProperties* member);
    /// Reads every "Universe" child of section into the pool (without notification). A
    /// universe whose number breaks the range rule of its type is left out with a trace line.
    /// Returns how many were added.
    enum class HeldUniverses
    {
        KeepBoth, ///< a show's file: nothing of it is lost, the second one is named in the notes
        Skip,     ///< an import into an open show: the one the show holds stays alone
    };
    /// Each one added joins list too, when given (the pool's universe list of that show).
    static int LoadUniverses(const wxXmlNode* section, kbPool& pool,
                             HeldUniverses held = HeldUniverses::KeepBoth,
                             tsSingleTypeList* list = nullptr);

    // Receive entry points (receive thread of the protocol)
    void SelectSender(std::uint32_t sender, tsReceiverCacheEntry& entry) override;
    void ReceiveArtDmx(std::uint32_t sender, std::uint8_t sequence,
                       std::span<const std::uint8_t> values) override;
    void ReceiveSacn(std::uint32_t sender, std::uint8_t priority,
                     std::span<const std::uint8_t> values, std::uint8_t sequence) override;
    void ReceiveVeldcast(std::uint32_t sender, std::span<const std::uint8_t> values) override;
    /// The source said it stops (sACN stream terminated): its record goes at once.
    void EndSender(std::uint32_t sender) override;
    std::span<const std::byte> ReceiveHotFields() const noexcept override;
    void PrefetchReceive() const noexcept override;
    /// A port's output report into its view universe (user-interface thread): stores the
    /// values and sets the override of every channel whose bit in the 64-byte mask is set
    /// (least significant bit first), clearing the others.
    void ReceiveMaskedData(std::uint32_t sender, std::span<const std::uint8_t, 512> values,
                           std::span<const std::uint8_t, 64> mask);
    /// Selects (or makes) the record of sender without a cache entry (user-interface thread).
    void SelectSender(std::uint32_t sender);
    /// Removes every record of the address (a network item going away).
    void RemoveSender(std::uint32_t address);

    // Readers (user-interface thread, under the lock)
    /// A copy of the active record: the newest one, for sACN the highest priority.
    std::optional<tsUniverseSender> GetActiveSender() const;
    /// Copies of every record, newest first.
    std::vector<tsUniverseSender> GetSenders() const;
    std::size_t GetSenderCount() const;
    /// Channel 1-512: sACN the active sender's byte, other types the current data.
    int GetChannelValue(int channel) const override;
    int GetDataValue(int channel) const override;
    int GetEffectiveValue(int channel) const;
    /// Index 0-511: the override, else the channel value while data arrives, else -1.
    int GetCurrentValue(int index) const override;
    int GetChannelOverride(int index) const override;
    /// -1 clears, 0-255 sets; anything else and an index outside 0-511 change nothing.
    void SetChannelOverride(int index, int value) override;
    bool HasOverrides() const;
    /// With flags null: whether values differ from the current data; otherwise whether they
    /// differ from the override values or flags from the override flags.
    bool DataDiffers(std::span<const std::uint8_t, 512> values, const std::uint8_t* flags) const;
    /// Clears the activity and takes the current data as the previous values.
    void SnapshotData();
    void SetActivityTracking(bool on);
    int GetActivity(int index) const;
    /// Copies the frame position - back - 1 of the ring; false when it was never written.
    bool GetHistoryFrame(std::uint32_t back, std::uint32_t position, tsUniverseFrame& frame) const;
    std::uint32_t GetRingWriteIndex() const;
    tsUniverseSnapshot TakeSnapshot() const;
    /// Any thread: moves with every stored frame and override change.
    std::uint32_t GetGeneration() const { return m_Generation.load(std::memory_order_relaxed); }

    // Status (user-interface thread)
    int GetStatus() const { return m_Status.load(std::memory_order_relaxed); }
    int GetUniverseState() const override { return GetStatus(); }
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    /// True after a once-a-second step that left nothing for the next ones: no senders,
    /// nothing pending, status and "Info" settled. A tick may then be skipped until the
    /// universe wakes (a sender appears or an override changes: Services().wakeUniverse);
    /// CatchUp then accounts for the skipped ticks. Any thread.
    bool IsAsleep() const { return m_Asleep.load(); }
    /// After a tick that left it awake: the milliseconds until its next once-a-second step,
    /// when nothing else waits for a tick; the ticks until then may be skipped (their time
    /// given with the next OnTick) unless it wakes first, as a sleeper does. 0: tick it on.
    /// User-interface thread.
    long TakeRest();
    /// Resting since TakeRest and not woken (tests).
    bool IsResting() const { return m_Resting.load(); }
    /// True when received values, overrides or the status moved since ShowNewValues last
    /// looked; any thread.
    bool HasNewValues() const
    {
        return m_ValueChanges.load(std::memory_order_relaxed) != m_ValueChangesShown;
    }
    /// Tells the views that show the universe and its patched fixtures of new values (see
    /// kbCanvasObjectWithProperties::LiveChanged), once per change seen. The main timer calls
    /// it on every tick it walks the universe, and for a resting one on the tick after it
    /// told that its values moved (Services().showNewValues). User-interface thread.
    void ShowNewValues();
    /// The first change HasNewValues sees after this tells Services().showNewValues once;
    /// the caller asks HasNewValues after this, so no change falls between the two.
    /// User-interface thread.
    void TakeNewValuesAsk();
    /// The milliseconds of ticks skipped while asleep; user-interface thread, before the
    /// next OnTick.
    void CatchUp(long skippedMs);
    int GetLastFrameLength() const;
    /// "-" without senders; else each record's network item name or dotted address (sACN
    /// with ", Priority: %d"), joined by " | ".
    wxString GetSenderText() const;
    /// "Info" := "%d Channels, %d Fps" of the last once-a-second step (written when read).
    void UpdateInfo();

    // Plan view
    /// "S 5", "N 3", "A 17" (the ID + 1), or "A 10" in hexadecimal with ArtNetHex; only the
    /// number for another type.
    wxString GetShortCaption() const;
    /// The symbol: a rounded box in the plan-view colour, the short caption and the colour tag.
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// The override frame, then the detail panel close up, else the status dot and caption.
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// The status and the overrides; at the closest zoom also every stored frame and the
    /// once-a-second refresh (senders, "Info").
    std::uint64_t GetLiveStamp(float zoom, bool detail) override;
    /// The symbol: its colour and selection (caption and tag lie on the opaque box); the
    /// details: none.
    std::uint64_t GetStackLook(float zoom, bool details, bool detail) override;
    void HandOffOverrides();

    // Tree, lists, report, menu and view
    /// The ID column also shows the status picture; Art-Net IDs as the lists count them.
    void FillListItem(const wxString& columnName, wxListItem& item) override;
    /// The item shows the "Name" and the status picture.
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& item) override;
    wxString GetHtmlHeader() override;
    /// Name, type and ID; Art-Net IDs in hexadecimal.
    wxString GetHtmlRow() override;
    wxString GetHtmlFooter() override;
    /// "View Universe" (6100).
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    /// The view after the current page of the workspace's tab panel.
    void OpenView() override;
    /// A view page titled "View " and the name, after the current page (afterCurrent) or at
    /// the end; nothing without a tab panel.
    void OpenUniverseView(wxWindow* tabPanel, bool afterCurrent);

    /// Port report values of a view universe, filled from the node ports' reports.
    std::array<std::int32_t, 4> m_PortReport{};

private:
    /// The queued added event of CreateInPool: sent while the universe is still in pool.
    static void SendAddedNotice(kbPool& pool, std::uint64_t serial);
    static std::uint64_t NextSerial();

    std::uint64_t m_Serial = NextSerial();

    void Construct(bool enableLogging, std::uint32_t minimumLogTime, bool viewUniverse);
    void InitProperties(bool enableLogging, std::uint32_t minimumLogTime);
    void SyncKey();
    void ForgetReceivers(int type, std::uint32_t number);
    void ShowSacnItems(bool show);
    void Log(const wxString& text, bool alert) const;
    std::int32_t NowStamp() const;
    void ProcessData(std::span<const std::uint8_t> data, std::uint32_t address,
                     std::int32_t countdown, std::uint8_t sequence, std::int32_t priority);
    tsUniverseSender* FindRecord(std::uint32_t address);
    const tsUniverseSender* ActiveRecord() const;
    void SelectSenderLocked(std::uint32_t sender, tsReceiverCacheEntry* entry, bool& refused);
    void OncePerSecond();
    /// What the fixtures read of the universe moved (HasNewValues): counted, and told once
    /// until the next TakeNewValuesAsk; any thread.
    void ValuesMoved();
    /// Tells the ticker a sleeping or resting universe has work; under m_Lock or on the
    /// user-interface thread.
    void WakeTicks();
    /// Moves the generation; under m_Lock, which orders every writer.
    void NextGeneration()
    {
        m_Generation.store(m_Generation.load(std::memory_order_relaxed) + 1,
                           std::memory_order_relaxed);
    }

    // Properties, in grid order
    kbCategoryProperty m_GenericCategory;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbEnumProperty m_Type;
    kbStringProperty m_Location;
    kbStringProperty m_Sender;
    tsUniverseInfoProperty m_Info;
    kbStringProperty m_Description;
    kbColorProperty m_UniverseColour;
    kbCategoryProperty m_PlanCategory;
    kbColorProperty m_PlanColour;
    kbCategoryProperty m_LoggingCategory;
    kbBoolProperty m_LogEnable;
    kbUIntProperty m_LogTime;
    kbCategoryProperty m_SendersCategory;
    kbUIntProperty m_ExpectedSenders;

    /// The once-a-second step's senders without a network item (their addresses), with one
    /// (their items) and what the lookup found; user-interface thread (kept for their room).
    std::vector<std::uint32_t> m_StepUnlinked;
    std::vector<kbObjectWithProperties*> m_StepNamed;
    std::vector<kbObjectWithProperties*> m_StepFound;

    std::uint32_t m_IdDisplayOffset = 0;
    int m_IdDisplayBase = 10;
    bool m_HexAtCreation = false;
    bool m_SingleFrame = false;
    bool m_ReceiverFree = false;
    std::unique_ptr<kbPool> m_Fixtures;

    // The key under which receive threads may hold the universe.
    std::atomic<int> m_KeyType{-1};
    std::atomic<std::uint32_t> m_KeyNumber{0};

    // Guarded by m_Lock. What every received frame touches comes first, together, from
    // m_Lock to m_NextFrame (ReceiveHotFields).
    alignas(64) mutable std::mutex m_Lock;
    tsUniverseFrameRing m_Ring;
    std::vector<std::unique_ptr<tsUniverseSender>> m_Senders; ///< newest first
    tsUniverseSender* m_CurrentSender = nullptr;
    tsReceiverCacheEntry* m_LastEntry = nullptr;
    std::int32_t m_PacketCounter = 0;
    std::int32_t m_LastFrameLength = 0;
    /// The sender whose frame was stored last (under m_Lock).
    std::uint32_t m_LastFrameSender = 0;
    /// Moves when what the fixtures read of the universe may have changed: another value, an
    /// override, the status; written under m_Lock or on the user-interface thread.
    std::atomic<std::uint32_t> m_ValueChanges{0};
    /// Told Services().showNewValues since the last TakeNewValuesAsk.
    std::atomic<bool> m_NewValuesAsked{false};
    std::uint32_t m_ValueChangesShown = 0; ///< user-interface thread
    std::uint8_t m_LastSequence = 0;
    bool m_ActivityTracking = false;
    /// Any thread reads it; written under m_Lock only.
    std::atomic<std::uint32_t> m_Generation{0};
    // Where the next frame goes, for PrefetchReceive: set under m_Lock, read by anyone
    // (maybe stale: only ever fetched, never dereferenced).
    std::atomic<const tsUniverseSender*> m_NextRecord{nullptr};
    std::atomic<const tsUniverseFrame*> m_NextFrame{nullptr};
    // What every tick of every universe reads, in one line of its own, apart from what every
    // frame writes.
    /// Set with every pending warning, so a tick locks only when there is one.
    alignas(64) std::atomic<bool> m_WarningsPending{false};
    /// Overrides were written since the last tick's comparison (user-interface thread only).
    bool m_OverridesTouched = false;
    std::atomic<bool> m_Asleep{false};
    std::atomic<bool> m_Resting{false}; ///< see TakeRest
    long m_TickAccumulator = 0;         ///< user-interface thread only
    std::vector<std::int32_t> m_PendingPriorityWarnings;
    std::array<std::uint8_t, 512> m_OverrideValues{};
    std::array<std::uint8_t, 512> m_OverrideFlags{};
    std::array<std::uint8_t, 512> m_Activity{};
    std::array<std::uint8_t, 512> m_PreviousValues{};
    bool m_SenderLimitHit = false;    ///< a source was refused since the last tick
    bool m_SenderLimitLogged = false; ///< the refusal's log line was written

    // User-interface thread only.
    /// Made by the first patch check that finds a fixture here: 12 KB a universe that most
    /// universes of a large show never need.
    std::unique_ptr<std::array<std::vector<std::int32_t>, Channels>> m_ChannelFixtureIds;
    std::array<std::uint8_t, 512> m_HandedOffValues{};
    std::array<std::uint8_t, 512> m_HandedOffFlags{};
    std::atomic<int> m_Status{StatusNone};
    std::int32_t m_FramesPerSecond = 0;
    std::uint32_t m_LastRateTime = 0;
    std::uint32_t m_OverrideEdits = 0;  ///< moves with every change of the overrides
    std::uint32_t m_RefreshesSent = 0;  ///< moves with every refresh event of the ageing
    // What the last refresh showed: the next one goes out only when some of it moved.
    bool m_InfoShown = false; ///< "Info" holds a rate written by the ageing
    std::int32_t m_InfoLength = 0;
    std::int32_t m_InfoRate = 0;
    std::uint64_t m_SendersShown = 0; ///< stamp of GetSenderText's records and names

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsUniverse);
};
