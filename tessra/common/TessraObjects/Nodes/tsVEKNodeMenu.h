#pragma once
// The context menu of one device of the maker: replacing, templates, duplicate, partial save,
// RDM off, writing every setting, the firmware channel's entries and the port output views.
// Made over its device whenever it is needed; it keeps nothing of its own. User-interface
// thread only.
class tsVEKNode;
class wxCommandEvent;
class wxMenu;
class wxWindow;

class tsVEKNodeMenu
{
public:
    static constexpr int UpdateSettingsCommandId = 6100;
    static constexpr int UpdateFirmwareCommandId = 6101;
    static constexpr int ReplaceNodeCommandId = 6103;
    static constexpr int SaveTemplateCommandId = 6104;
    static constexpr int LoadTemplateCommandId = 6105;
    static constexpr int DuplicateCommandId = 6106;
    static constexpr int PartialSaveCommandId = 6107;
    static constexpr int DisableRdmCommandId = 6108;
    static constexpr int SetIpAddressCommandId = 6109;
    /// "View Port %d" entries: this id plus the port index.
    static constexpr int FirstViewPortCommandId = 6110;

    explicit tsVEKNodeMenu(tsVEKNode& node) : m_Node(node) {}

    /// The device's entries, after the network item's; only for a selected device, as they
    /// act on what is selected.
    void AppendItems(wxMenu* menu) const;
    /// Acts on one of the device's entries; false for an id that is not one of them. The
    /// device may be gone once Replace Node returns: the caller touches it no more then.
    bool OnCommand(const wxCommandEvent& event, void* arg) const;

    /// "Disable RDM Communication": every selected node of the node's pool switches RDM off.
    void DisableRdmOnSelectedNodes() const;
    /// A new device of the same model with this one's settings, named "<name> (Copy)", the
    /// identity and place of a new object; null when the model cannot be made.
    tsVEKNode* MakeDuplicate() const;
    /// One "View Port %d" entry per port from firstId on, disabled for ports that are not
    /// active outputs; the id after the last.
    int AppendViewOutputMenu(wxMenu* menu, int firstId) const;
    /// Opens the view of what leaves the port (the program's openPortView) and marks the
    /// port as viewed; false for an index beyond the ports or when no view opened.
    bool ViewPort(int portIndex, wxWindow* menuWindow) const;
    /// The port's view closed: its output is no longer fetched.
    void DetachPortView(int portIndex) const;
    /// Replace Node: the wizard's choice takes this node's identity and, port by port, its
    /// active ports; it joins the pool, this node leaves it and is deleted later. False when
    /// cancelled or impossible.
    bool ReplaceWithWizardChoice(wxWindow* parent) const;
    /// Hands this node's identity (Name, ID, position, colour, note) and its active ports to
    /// the replacement.
    void TransferTo(tsVEKNode& replacement) const;

private:
    tsVEKNode& m_Node;
};
