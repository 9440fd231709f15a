#pragma once
// The control sub-panel of the maker's nodes and switches: the first selected device's name,
// Identify and Test Connection for every selected device of the maker, and for a device that
// can do RDM one row per port that switches RDM on the port and starts discovery on it. Rows
// are made on demand (at most 120), hidden, never destroyed. Holds the device by plain
// pointer; the container tells it when the device goes (ForgetObject). User-interface
// thread only.
#include <array>
#include <functional>

#include <wx/scrolwin.h>

class kbObjectWithProperties;
class kbPool;
class tsBasePortProperty;
class tsCPButton;
class tsVEKNode;
class wxBoxSizer;
class wxStaticText;

class tsControlPanelVEKNode : public wxScrolledWindow
{
public:
    static constexpr int MaxRows = 120;
    static constexpr int IdentifyId = 6000;
    static constexpr int TestConnectionId = 6001;
    static constexpr int FirstRdmSwitchId = 6002;
    static constexpr int FirstDiscoveryId = 6122;
    static constexpr int FirstAdditionalDiscoveryId = 6242;

    /// Shows the main window's RDM tool pressed after a row switched RDM communication on.
    using RdmSwitchedOn = std::function<void()>;
    static void SetRdmSwitchedOn(RdmSwitchedOn hook);

    /// The empty panel of creation by name.
    tsControlPanelVEKNode();
    /// Acts on the selection of pool, the show the node is in (none: on nothing).
    tsControlPanelVEKNode(wxWindow* parent, kbPool* pool);
    ~tsControlPanelVEKNode() override;

    void SetNode(tsVEKNode* node);
    tsVEKNode* GetNode() const { return m_Node; }
    /// Drops the device when it is the one going away.
    void ForgetObject(const wxObject* object);

    void OnIdentify(wxCommandEvent& event);
    void OnTestConnection(wxCommandEvent& event);
    void OnEnableRdm(wxCommandEvent& event);
    void OnRdmDiscovery(wxCommandEvent& event);
    void OnRdmAdditionalDiscovery(wxCommandEvent& event);

    int GetRowCount() const { return m_RowCount; }
    wxString GetTitle() const;
    wxStaticText* GetPortLabel(int row) const;
    tsCPButton* GetRdmSwitch(int row) const;
    tsCPButton* GetDiscovery(int row) const;
    tsCPButton* GetAdditionalDiscovery(int row) const;
    bool IsRowShown(int row) const;
    /// The line saying that only the first rows are shown, for a device with more ports.
    wxStaticText* GetTruncationNote() const { return m_TruncationNote; }

protected:
    wxBoxSizer* GetMainSizer() const { return m_MainSizer; }

private:
    void AddPortRows(int count);
    void RelabelPortRows();
    void UpdatePortRow(int row);
    wxString PortLabel(int row) const;
    tsBasePortProperty* PortOf(int row) const;
    kbPool* Pool() const;
    /// Sends an RDM mode to a row's port, switching RDM communication on first when the mode
    /// needs it; nothing but a message when the preferences keep RDM off.
    void SendRowMode(int row, int mode);

    tsVEKNode* m_Node = nullptr;
    kbPool* m_Pool = nullptr;
    wxStaticText* m_Title = nullptr;
    wxStaticText* m_TruncationNote = nullptr;
    std::array<wxStaticText*, MaxRows> m_PortLabels{};
    std::array<tsCPButton*, MaxRows> m_RdmSwitches{};
    std::array<tsCPButton*, MaxRows> m_Discoveries{};
    std::array<tsCPButton*, MaxRows> m_AdditionalDiscoveries{};
    std::array<wxBoxSizer*, MaxRows> m_RowSizers{};
    wxBoxSizer* m_MainSizer = nullptr;
    int m_RowCount = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelVEKNode);
    wxDECLARE_EVENT_TABLE();
};
