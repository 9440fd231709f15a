#pragma once
// One device on the lighting network as the show knows it: a node, switch or storage device of
// the maker, a console, or any Art-Net device that answered a poll. The object pool owns it;
// it owns its properties, senders, RDM device links, RDM queue and picture buffers. The
// addresses it was heard from (its senders) drive its status once a second. Device classes
// derive from it and extend the status operations. User-interface thread only: no locks.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/colour.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItemSender.h"
#include "TessraObjects/NetworkItems/tsNetworkItemServices.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"
#include "TessraObjects/Rdm/tsRdmUidIndex.h"

class tsNetworkItemPartner;
class tsRdmDevice;
class tsBasePortProperty;
class tsClickRegion;
class tsClickRegionList;
class wxFont;

/// Flags of the network item's properties (the object model's bits).
struct tsNetworkItemPropertyFlags
{
    static constexpr std::uint32_t ReadOnly = 0x01;
    static constexpr std::uint32_t Hidden = 0x02;
    static constexpr std::uint32_t NotSaved = 0x10;
    static constexpr std::uint32_t Column = 0x40;
};

/// Links to the RDM devices reached through the item; the pool owns the devices.
using tsRdmDeviceList = std::vector<kbObjectWithProperties*>;

/// The devices waiting to send through the item, in the order they offered themselves, at
/// most a maximum. It only links them. Typed: each answer sends the next device's request.
class tsRdmDeviceQueue
{
public:
    explicit tsRdmDeviceQueue(int maximum) : m_Maximum(maximum) {}

    /// False (and "FiFo is Full!" on the trace) when the queue holds its maximum.
    bool Push(tsRdmDevice* device);
    /// The oldest device; null when none waits.
    tsRdmDevice* Pop();
    /// Unlinks the device (its first entry, or every one).
    void Remove(const kbObjectWithProperties* device, bool all = false);
    void Clear() { m_Entries.clear(); }
    std::size_t GetCount() const { return m_Entries.size(); }
    int GetMaximum() const { return m_Maximum; }

private:
    int m_Maximum;
    std::deque<tsRdmDevice*> m_Entries;
};

class tsNetworkItem : public tsObjectWithPropertiesDV
{
public:
    static constexpr int RdmQueueCapacity = 1024;
    static constexpr int LivenessStepMs = 1000;
    /// Sender entries (names heard from one device) kept; a further one is ignored.
    static constexpr std::size_t MaxSenders = 16;
    /// A sender name is cut to this many characters (the widest name field on the wire).
    static constexpr std::size_t MaxSenderNameLength = 63;
    static constexpr int RemoveLostCommandId = 6102;

    tsNetworkItem();
    ~tsNetworkItem() override;

    /// The process-wide services; the main window fills them once, tests set their own.
    static tsNetworkItemServices& Services();
    /// The pool of the item's show: the one that holds it (GetHoldingPool), or for an item
    /// inside another (a switch's slave unit) that other's. The item's own look-ups and menus
    /// work on it, and its edits go to that pool's undo steps.
    kbPool* GetPool() const;

    // Identity
    std::uint32_t GetIpAddress() const { return m_IpAddress; }
    /// Sets the 32-bit address only; the "IP Address" text is left as it is.
    void SetIpAddress(std::uint32_t address) { m_IpAddress = address; }
    wxString GetName() const { return m_NameProperty.GetValue(); }
    void SetName(const wxString& name) { m_NameProperty.SetValue(name); }
    unsigned GetId() const { return m_IdProperty.GetValue(); }
    void SetId(unsigned id) { m_IdProperty.SetValue(id); }
    wxString GetIpAddressText() const { return m_IpAddressProperty.GetValue(); }
    void SetIpAddressText(const wxString& text) { m_IpAddressProperty.SetValue(text); }
    wxString GetItemType() const { return m_ItemTypeProperty.GetValue(); }
    void SetItemType(const wxString& type) { m_ItemTypeProperty.SetValue(type); }
    wxString GetNote() const { return m_NoteProperty.GetValue(); }
    std::uint32_t GetMacLow() const { return m_MacLow; }
    std::uint32_t GetMacHigh() const { return m_MacHigh; }
    void SetMac(std::uint32_t low, std::uint32_t high)
    {
        m_MacLow = low;
        m_MacHigh = high;
    }
    int GetOemCode() const { return m_OemCode; }
    void SetOemCode(int code) { m_OemCode = code; }
    /// True when the "IP Address" text splits at '.' into exactly four parts.
    bool IsIpAddressTextValid() const;
    /// Name, " (", "IP Address" text, ")": the title of the item's views.
    wxString GetNameAndAddress() const;

    // Status and liveness
    int GetStatus() const { return m_Status; }
    void SetStatus(int status)
    {
        m_Status = status;
        AskForTicks();
    }
    /// Adds up elapsed time and takes one liveness step per 1000 ms (the excess is dropped).
    void OnTick(long elapsedMs) override;
    /// Only an Art-RDM request in flight or queued is work on every tick; the liveness
    /// step and the table's refresh are timeouts (TickDueMs).
    bool HasTickWork() const override;
    long TickDueMs() const override;
    void CatchUpTicks(long restedMs) override;
    /// Re-evaluates the status from the senders; sends a property-changed event on a change.
    virtual void UpdateStatus();
    virtual void OnDetected();
    virtual void OnDetectedFromFile();
    virtual void OnLost();
    /// Back to what an item just made knows of its traffic: no sender heard, offline, the
    /// liveness step begun afresh. Its properties stay as they are.
    virtual void ForgetExchange();
    virtual void OnBack();
    virtual void ReportDoubleIp();
    virtual void ReportMultipleSenders();
    /// True for address 0 or an address in the subnet of one of the local adapters.
    static bool IsReachable(std::uint32_t address);

    // Senders
    /// The device was heard from address: refreshes or appends its sender entry and takes
    /// the address and MAC as the item's own. The status follows on the next liveness step.
    void RefreshSender(std::uint32_t address, const wxString& name, std::uint32_t macLow,
                       std::uint32_t macHigh);
    /// Appends a sender entry (the name cut to MaxSenderNameLength); false, with one log
    /// line for the item, when it holds MaxSenders entries already.
    bool AppendSender(std::uint32_t address, const wxString& name, std::uint32_t macLow,
                      std::uint32_t macHigh);
    tsNetworkItemSender* GetFirstSender() const;
    const tsNetworkItemSenderList& GetSenders() const { return m_Senders; }
    /// The Name becomes the sender names joined by " | "; an empty list leaves it.
    void RebuildNameFromSenders();
    /// Marks the first sender entry of any pooled network item that has the address as
    /// shared; false when none has it.
    static bool FlagSharedSenderAddress(const kbPool* pool, std::uint32_t address);

    // Partner fixture
    /// Links a fixture (an object that is a tsNetworkItemPartner); anything else leaves the
    /// item without a partner.
    void SetPartner(kbObjectWithProperties* object);
    void ClearPartner();
    kbObjectWithProperties* GetPartner() const { return m_PartnerObject; }
    tsNetworkItemPartner* GetPartnerLink() const { return m_Partner; }

    // Art-Net ports: -1 when not reported, else a 15-bit port address.
    int GetOutputPortAddress(int port) const;
    int GetInputPortAddress(int port) const;
    void SetOutputPortAddress(int port, int address);
    void SetInputPortAddress(int port, int address);
    /// The port addresses a foreign node's latest poll reply gives: a change is noted in the
    /// log and, with RDM on, the tables of devices are asked for again when RDM's ports moved.
    void FollowPortAddresses(const std::array<int, 4>& outputs, const std::array<int, 4>& inputs);
    /// The output ports that one poll reply names for RDM (-1: none); bind index 0 and 1 are
    /// the root's reply, further ones a bound device's ports 4 (n - 1) + 1 on. With RDM on the
    /// tables are asked for again when the item's RDM ports changed.
    void FollowRdmPorts(int bindIndex, const std::array<int, 4>& portAddresses);

    // Maker's devices
    virtual bool IsVEKNode() const { return m_IsVEKNode; }
    /// Settings edited here and not yet programmed into the device; device classes answer.
    virtual bool IsDeviceModified() const { return false; }
    bool NeedsRedraw() const { return m_RedrawRequest; }
    void SetRedrawRequest(bool redraw) { m_RedrawRequest = redraw; }
    /// Raised when the device's click regions no longer fit it (a port was added, a mode
    /// changed); the device view rebuilds them and clears the flag.
    bool HaveRegionsChanged() const { return m_RegionsChanged; }
    void SetRegionsChanged(bool changed) { m_RegionsChanged = changed; }

    // RDM devices reached through this item
    tsRdmDeviceQueue& GetRdmDeviceQueue() { return m_RdmDeviceQueue; }
    const tsRdmDeviceList& GetRdmDevices() const { return m_RdmDevices; }
    /// Lists the device with its UID (an RDM device's own, else zero), index for index.
    void AddRdmDevice(kbObjectWithProperties* device);
    /// Unlists the device and its UID entry, and takes it out of the RDM queue.
    void RemoveRdmDevice(kbObjectWithProperties* device);
    std::vector<int>& GetRdmManufacturerIds() { return m_RdmManufacturerIds; }
    std::vector<int>& GetRdmDeviceIds() { return m_RdmDeviceIds; }

    // RDM over Art-Net
    /// Devices made from ToD data per item; a table naming more is not followed further.
    static constexpr std::size_t MaxArtNetRdmDevices = 1024;
    static constexpr int TodLostTimerMs = 32000;
    /// While RDM is on, an item with RDM devices asks for its table again this often: three
    /// times within the lost time, so one lost datagram loses no device.
    static constexpr int TodRefreshMs = 10000;
    /// A port of the node that RDM reaches: its port address and its number (from 1).
    struct RdmPort
    {
        std::uint16_t portAddress = 0;
        int number = 1;
        bool operator==(const RdmPort&) const = default;
    };
    /// Every port address the poll replies name for RDM, each once, first port first; output
    /// port 0's alone while none named one (a node that names one port).
    std::vector<RdmPort> GetRdmPorts() const;
    /// The Port text of a device listed by the table of that port address: "Ethernet" for a
    /// node with one RDM port, else the port's number.
    wxString GetRdmPortLabel(std::uint16_t portAddress) const;
    /// Asks the device for its full tables of RDM devices, on every RDM port's address.
    void SendArtTodRequest();
    /// The first index whose manufacturer and device ID match the six UID bytes; -1 when none.
    int FindRdmUid(std::span<const std::uint8_t> uid) const;
    /// Unlists every device whose lost timer ran out; the pool keeps the objects.
    void RemoveLostRdmDevices();
    /// Sends the next queued RDM request as ArtRdm when none is waiting for its answer.
    void SendQueuedArtRdm(long elapsedMs);
    /// The device whose ArtRdm request waits for its answer; null when none.
    kbObjectWithProperties* GetArtRdmInFlight() const;
    /// An ArtTodData from sender, whose item is sought in pool: known UIDs are refreshed, new
    /// ones become RDM devices of that pool.
    static void HandleArtTodDataPacket(kbPool* pool, std::span<const std::uint8_t> packet,
                                       std::uint32_t sender);
    /// An ArtRdm from sender goes to the device, whose UID is the answer's source, of the
    /// sender's item in pool.
    static void HandleArtRdmPacket(const kbPool* pool, std::span<const std::uint8_t> packet,
                                   std::uint32_t sender);

    /// Hook for a poll reply from the device (at least the fixed reply length); base: nothing.
    virtual void OnArtPollReply(std::span<const std::uint8_t> reply);

    // Presentation: tree, lists, report, menu, view
    wxString GetTreeLabel() override;
    int GetTreeImage(int kind) override;
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& item) override;
    wxString GetColumnValue(int index) override;
    void FillListItem(const wxString& columnName, wxListItem& item) override;
    wxArrayString GetColumnNames() override;
    wxString GetHtmlHeader() override;
    wxString GetHtmlRow() override;
    wxString GetHtmlFooter() override;
    int Compare(kbObjectWithProperties* other) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    /// An online item opens its device's web page in a tab.
    void OpenView() override;
    /// Takes every lost network item out of pool (with notification) and deletes it.
    static void RemoveLostNetworkItems(kbPool* pool);

    /// The 7 status icons in the order GetTreeImage indexes them.
    static void FillStatusImageList(std::vector<wxBitmapBundle>& images);
    /// The same 7 images from the drawing resources, each scaled to size.
    static void FillTreeImageList(std::vector<wxBitmapBundle>& images, const wxSize& size);
    /// The colour of the status dot; invalid for statuses that draw no dot (0, 1).
    static wxColour GetStatusDotColour(int status);

    // Plan view: the symbol, and the status dot with the caption or the detail card.
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// The symbol: its colour and selection (the ID lies on the opaque box), or nothing for a
    /// linked fixture's item; the details: none.
    std::uint64_t GetStackLook(float zoom, bool details, bool detail) override;
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// The status dot; the closest zoom's information counts as always live.
    std::uint64_t GetLiveStamp(float zoom, bool detail) override;
    /// The card's status line text (translated); empty for statuses beyond 4.
    static wxString GetStatusText(int status);

    // Pictures and drawing (base behaviour; device models override)
    virtual void DrawInformation(wxGraphicsContext* gc, double scale);
    /// Rasterises the front, back and extra picture texts into PNG buffers; a missing or
    /// unreadable text leaves its buffer empty. Drawing uses the buffers from then on.
    virtual void RasterizeImages();
    /// Rasterises a picture text into the front (selector 1) or the back (0) buffer.
    void RasterizeImage(const wxString& svg, int selector);
    /// The PNG buffer of an extra picture; empty outside the rasterised ones.
    const std::string& GetExtraImage(int index) const;
    /// Builds the bitmaps from the PNG buffers (rasterising them first, once) and draws the
    /// front one.
    void DrawPicture(wxGraphicsContext* gc, float zoom) override;
    virtual int GetExtraImageCount() const { return 0; }
    /// The generic device picture (2104.72 by 194.8 units); models return their own.
    wxString GetFrontSvg() override;
    virtual wxString GetExtraImageSvg(int index);
    /// Counts the picture texts: front, back and the extra pictures.
    int GetImageCount();
    static wxString GetGenericPictureSvg();
    /// Adds the click regions of the device picture; the caller owns list and regions.
    virtual void FillClickRegions(tsClickRegionList& regions) { (void)regions; }
    /// Draws one region's port on the device picture, once before the picture (after false)
    /// and once over it (after true); the view has set the region's pixel rectangle. The base
    /// draws a bar of the port's state colour over the top of the region.
    virtual void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                           double scale, bool after);
    /// Height in picture units of the base's port state bar.
    static constexpr int PortStateBarUnits = 8;
    /// Disabled grey, output with data green, output without amber, input blue.
    static wxColour GetPortStateColour(const tsBasePortProperty& port);
    /// Texts over one side's picture, after its ports.
    virtual void DrawPortTexts(wxGraphicsContext* gc, double scale, bool front)
    {
        (void)gc, (void)scale, (void)front;
    }
    /// Under one side's picture, before it; the pictures are the view's rasterised ones of
    /// this device: front, back, then the extras.
    virtual void DrawPortSymbols(wxGraphicsContext* gc, double scale, bool front,
                                 const std::vector<wxBitmap>& pictures)
    {
        (void)gc, (void)scale, (void)front, (void)pictures;
    }

protected:
    void OnHeldBy(kbPool& pool) override;
    /// The item this one lives inside, not in a pool of its own (a slave unit's switch).
    virtual const tsNetworkItem* Container() const { return nullptr; }
    void Log(const wxString& text, bool alert) const;
    bool HasSharedSenderOnly() const;

    kbCategoryProperty m_GenericCategory;
    kbUIntProperty m_IdProperty;
    kbStringProperty m_NameProperty;
    kbStringProperty m_IpAddressProperty;
    kbStringProperty m_DescriptionProperty;
    kbStringProperty m_ItemTypeProperty;
    kbStringProperty m_NoteProperty;
    kbStringProperty m_PartnerProperty;
    kbCategoryProperty m_PlanViewCategory;
    kbColorProperty m_ColourProperty;

    bool m_RedrawRequest = false;
    bool m_RegionsChanged = false;
    kbLiveValue<int> m_Status{this, tsNetworkItemStatus::Offline};
    std::uint32_t m_IpAddress = 0;
    std::uint32_t m_MacLow = 0;
    std::uint32_t m_MacHigh = 0;
    int m_OemCode = 0;
    kbLiveValue<tsNetworkItemPartner*> m_Partner{this, nullptr};
    kbObjectWithProperties* m_PartnerObject = nullptr;
    std::array<int, 4> m_OutputPortAddresses{-1, -1, -1, -1};
    std::array<int, 4> m_InputPortAddresses{-1, -1, -1, -1};
    /// Per poll reply (by bind index, the root's first): its RDM port addresses, -1 none.
    std::vector<std::array<int, 4>> m_RdmPortGroups;
    bool m_IsVEKNode = false;
    tsRdmDeviceQueue m_RdmDeviceQueue{RdmQueueCapacity};
    int m_TickAccumulatorMs = 0;
    tsNetworkItemSenderList m_Senders;
    bool m_SenderLimitLogged = false;
    std::vector<int> m_RdmManufacturerIds;
    std::vector<int> m_RdmDeviceIds;
    tsRdmDeviceList m_RdmDevices;
    tsRdmUidIndex m_RdmUidIndex;
    // Only RDM devices are sent for, and typed so that each answer needs no cast.
    tsRdmDevice* m_ArtRdmInFlight = nullptr;
    int m_ArtRdmWaitMs = 0;
    int m_TodRefreshWaitMs = 0;
    /// The table's wait counted at the last tick.
    bool m_TodWaitCounts = false;
    /// Asks the tables again when the RDM ports differ from these (RDM on, not the maker's).
    void AskTablesWhenRdmPortsMoved(const std::vector<RdmPort>& before);
    std::uint8_t m_ArtRdmTransaction = 0;
    bool m_TodLimitLogged = false;
    std::vector<std::string> m_ExtraImages; ///< PNG bytes; front and back are the base's
    bool m_ImagesRasterized = false;
    bool m_BitmapsBuilt = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsNetworkItem);
};

/// Rasterises SVG text at its own size (96 dpi, width and height cut to whole pixels) into PNG
/// bytes; false, with the buffer empty, when there is no text or it cannot be rasterised.
bool RasteriseSvgToPng(const wxString& text, std::string& png);
/// The bitmap of PNG bytes; an empty bitmap for no bytes or bytes that do not decode (the
/// toolkit's own complaint box stays shut).
wxBitmap BitmapFromPng(const std::string& png);
