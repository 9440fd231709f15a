#pragma once
// The docked pane of live controls for the first selected object of the pool. One sub-panel
// per object kind is created when first needed and kept (hidden while another is shown); a
// kind without controls shows an empty placeholder. Selection and property events only mark
// a refresh, which the main timer's ticks carry out at most once per 100 ms.
// User-interface thread only.
#include <array>

#include <wx/panel.h>

class kbObjectWithProperties;
class kbPool;
class tsControlPanelFixture;
class wxBoxSizer;

class tsControlPanel : public wxPanel
{
public:
    /// The sub-panel kinds, in the order of their fields.
    enum class Kind
    {
        Fixture,
        Universe,
        Node,
        Switch,
        RdmDevice,
        Scene,
        Placeholder,
    };
    static constexpr int KindCount = 6;
    static constexpr int RefreshIntervalMs = 100;

    tsControlPanel();
    /// Listens to pool, the show it shows (none: it shows nothing).
    tsControlPanel(wxWindow* parent, wxWindowID id, kbPool* pool);
    ~tsControlPanel() override;

    /// Stops listening to the pool and its objects (before the pool goes).
    void DetachPool();

    void Tick(int elapsedMs);
    void UpdateForSelection();

    /// The sub-panel kind for an object, given how many objects are selected.
    static Kind KindFor(const kbObjectWithProperties& object, std::size_t selectedCount);

    wxWindow* GetCurrent() const { return m_Current; }
    wxWindow* GetPlaceholder() const { return m_Placeholder; }
    wxWindow* GetSubPanel(Kind kind) const;
    bool IsRefreshPending() const { return m_RefreshPending; }
    /// The fixture sub-panel, none until a fixture was first shown.
    tsControlPanelFixture* GetFixturePanel() const;
    /// Empties the fixture sub-panel before the library frees its fixtures.
    void ForgetLibrary();

private:
    void OnPoolChanged(wxCommandEvent& event);
    void OnObjectChanged(wxCommandEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnRdmDeviceUpdated(wxCommandEvent& event);
    /// Tells every sub-panel that an object goes (removed from the pool or destroyed).
    void ForgetObject(const wxObject* object);
    void ForgetAllObjects();
    kbPool* LivePool() const;
    wxWindow* MakeSubPanel(Kind kind);

    kbPool* m_Pool = nullptr;
    wxWindow* m_Current = nullptr;
    std::array<wxWindow*, KindCount> m_SubPanels{};
    wxWindow* m_Placeholder = nullptr;
    bool m_RefreshPending = false;
    int m_ElapsedMs = 0;
    wxBoxSizer* m_Sizer = nullptr;
    bool m_PoolUpdating = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanel);
};
