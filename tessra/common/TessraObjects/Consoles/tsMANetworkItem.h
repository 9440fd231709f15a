#pragma once
// A lighting console (console, processing unit, PC station or node of the console family)
// heard by one of the two console listeners. Derived kinds read the packets of their
// protocol; this base holds the session properties, the list and tree presentation and the
// plan-view drawing. The object pool owns pooled items; items held back in gConsoleList are
// owned by whoever promotes or deletes them. User-interface thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "TessraObjects/NetworkItems/tsNetworkItem.h"

class tsMANetworkItem : public tsNetworkItem
{
public:
    // The console generations, as their network modes number them.
    static constexpr unsigned OlderMode = 2;
    static constexpr unsigned NewerMode = 3;

    static constexpr const char* Description = "GrandMA Item";
    static constexpr const char* SessionNumberColumn = "Session_InfoSession Number";

    tsMANetworkItem();

    /// A console packet of the item's protocol (the whole datagram as received).
    virtual void HandleConsolePacket(std::span<const std::uint8_t> packet) { (void)packet; }
    /// A console status packet (older protocol only).
    virtual void HandleConsoleStatus(std::span<const std::uint8_t> packet) { (void)packet; }

    unsigned GetGrandMaMode() const { return m_GrandMaMode.GetValue(); }
    unsigned GetSessionNumber() const { return m_SessionNumber.GetValue(); }
    wxString GetSessionName() const { return m_SessionName.GetValue(); }
    void SetSessionName(const wxString& name) { m_SessionName.SetValue(name); }
    wxString GetEthercon2Ip() const { return m_Ethercon2Ip.GetValue(); }
    wxString GetShowName() const { return m_ShowName.GetValue(); }
    wxString GetLocationName() const { return m_LocationName.GetValue(); }

    /// Set once the item is in the pool or superseded; a settled item held in the console
    /// list is never moved into the pool.
    bool IsSettled() const { return m_Settled; }
    void SetSettled(bool settled) { m_Settled = settled; }
    /// Milliseconds since the epoch at which a listener made the item; 0 for loaded items.
    std::int64_t GetCreatedAt() const { return m_CreatedAt; }
    void SetCreatedAt(std::int64_t ms) { m_CreatedAt = ms; }

    void FillListItem(const wxString& columnName, wxListItem& item) override;
    int GetTreeImage(int kind) override;

    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// None: its symbol is its own, not the network item's.
    std::uint64_t GetStackLook(float, bool, bool) override { return NoLook; }
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// Its details follow state of its own: repainted on every tick.
    std::uint64_t GetLiveStamp(float, bool) override { return AlwaysLive; }
    /// The lines of the close view under the name, top to bottom (y 7, 8, ...).
    virtual std::vector<wxString> GetDetailLines() const;
    /// The close view's status line text (translated): 0, 1, 2, 3 and 7 have one.
    static wxString GetConsoleStatusText(int status);
    /// The name line of the close view: cut and ended with ".." when its measured width
    /// passes half the object's width less 2.
    static wxString FitName(const wxString& name, double nameWidth, double objectWidth);

protected:
    /// mode 2 (older protocol) or 3 (newer); the flags of the table's two columns follow it.
    explicit tsMANetworkItem(unsigned mode);
    /// Property-changed and refresh events as views expect them: queued, no object.
    void PostPropertyChanged();
    void PostRefresh();

    kbStringProperty m_Ethercon2Ip;
    kbCategoryProperty m_SessionInfoCategory;
    kbUIntProperty m_GrandMaMode;
    kbStringProperty m_SessionName;
    kbUIntProperty m_SessionNumber;
    kbStringProperty m_ShowName;
    kbStringProperty m_LocationName;

private:
    bool m_Settled = false;
    std::int64_t m_CreatedAt = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsMANetworkItem);
};
