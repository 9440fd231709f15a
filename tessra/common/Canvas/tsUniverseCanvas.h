#pragma once
// The universe view: the 512 channels of one universe in Channel, Fixture or History mode,
// each with its own number format, a row of canvas buttons with their menus, the choice of
// the source shown, pause and the activity display. It follows the universe on its own
// 100 ms timer and reads it only through copies taken under the universe's lock.
// User-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include "Canvas/kbCanvasButtonHandler.h"
#include "Canvas/tsUniverseSourceMenu.h"
#include "Object/kbBeatTimer.h"
#include "TabPanel/tsTabPage.h"
#include "TessraObjects/Universes/tsUniverseFrameRing.h"
#include "TessraObjects/Universes/tsUniverseSender.h"
#include "TessraObjects/Universes/tsUniverseSnapshot.h"

class kbObjectWithProperties;
class kbPool;
class tsTabInfo;
class tsUniverse;
class tsVEKNode;
class wxGraphicsContext;
class wxMenu;

class tsUniverseCanvas : public wxScrolled<wxPanel>, public tsTabPage
{
public:
    enum Mode : int
    {
        ModeChannel = 0,
        ModeFixture = 1,
        ModeHistory = 2,
    };
    enum ButtonIndex : int
    {
        ButtonMode = 0,
        ButtonView = 1,
        ButtonSource = 2,
        ButtonZoomOut = 3,
        ButtonZoomIn = 4,
        ButtonPause = 5,
        ButtonActivity = 6,
        ButtonReset = 7,
    };
    static constexpr int TimerId = 6000;
    static constexpr int TimerMs = 100;
    static constexpr const char* OfflineText = "Universe is offline!";

    /// For run-time creation by class name; makes no window.
    tsUniverseCanvas();
    /// pool: the show whose fixtures and universes the view lists (none: it lists none).
    tsUniverseCanvas(wxWindow* parent, wxWindowID id, const wxString& name, tsUniverse* universe,
                     kbPool* pool);
    ~tsUniverseCanvas() override;

    /// Registers the "tsUniverseCanvas" page kind with the tab panel (once is enough).
    static void RegisterPageKind();
    /// The scale the view measures with; 0 (the default) follows gScaleFactor.
    static void SetScaleOverride(float scale);
    static float Scale();

    void FillTabInfo(tsTabInfo& info) override;
    void ApplyTabInfo(const tsTabInfo& info);
    void DetachDocument() override;

    void SetMode(int mode);
    void Relayout();
    /// Draws the whole view into gc for a client area of size (the paint handler's body).
    void Render(wxGraphicsContext* gc, const wxSize& size);
    /// What the timer does; true when it repainted.
    bool UpdateFromUniverse();

    /// Runs button index as a click would (menus pop up unless a test takes them).
    void OnButtonClick(int index);
    /// The menu that button 0, 1 or 2 shows (null for other buttons); the caller owns it.
    wxMenu* BuildMenu(int index);
    void RunMenuCommand(int id);

    tsUniverse* GetUniverse() const { return m_Universe; }
    int GetMode() const { return m_Mode; }
    int GetFormat(int mode) const { return m_Formats.at(static_cast<std::size_t>(mode)); }
    int GetHistoryWindow() const { return m_HistoryWindow; }
    std::uint32_t GetLogTime() const { return m_LogTime; }
    bool IsActivityShown() const { return m_ActivityShown; }
    bool IsPaused() const { return m_Paused; }
    std::optional<std::uint32_t> GetChosenSender() const { return m_ChosenSender; }
    kbCanvasButtonHandler& GetButtons() { return m_Buttons; }
    const std::array<int, 512>& GetChannelUsage() const { return m_Usage; }
    const std::vector<std::pair<kbObjectWithProperties*, int>>& GetFixtureParts() const
    {
        return m_Parts;
    }
    /// Whether the last drawing wrote the offline text.
    bool WasOfflineShown() const { return m_OfflineShown; }
    /// The value a cell of channel n (1-512) shows from the view's copies, -1 for none.
    int GetShownValue(int channel) const;

    /// Shows what leaves a node's port (the view was made on the port's view universe); the
    /// node hears of it when the view closes (tsVEKNodeMenu::DetachPortView).
    void ShowNodePort(tsVEKNode* node, int portIndex);
    /// Port mode only: shows another port of the same node (its view flag set, the previous
    /// port's cleared); nothing for an index the node has no port for.
    void SelectNodePort(int portIndex);
    /// The Source menu's "View Port" entries in port mode: this id plus the port index.
    static constexpr int FirstViewPortId = 6012;
    tsVEKNode* GetShownNode() const { return m_Node; }
    int GetShownNodePort() const { return m_NodePort; }
    /// View Port of a node's menu: a view titled "View <name>, Port <n>" in the first tab
    /// panel above the menu window's parent; false when there is none or no such port.
    static bool OpenNodePortView(tsVEKNode& node, int portIndex, wxWindow* menuWindow);

    /// Tests: pops no menus, keeps the last one built instead.
    void SetMenusForTest(bool on) { m_MenusForTest = on; }

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsUniverseCanvas);

private:
    void Init();
    void AddButtons();
    void Listen(tsUniverse* universe);
    void Forget();
    /// Tells the shown node that its port is no longer viewed.
    void ReleaseNodePort();
    wxString PortSourceLabel() const;
    /// Port mode's Source menu: the port's four sources (disabled), then its node's ports.
    void AppendPortSources(wxMenu& menu) const;
    /// A port view's universe is aged by nobody: the view is live while its node is online.
    bool IsNodePortLive() const;
    void TakeCopies();
    int RebuildFixtureList();
    void CountChannelUsage();
    const std::array<std::uint8_t, 512>* ShownData() const;
    int ReadLogTime() const;
    bool IsLoggingOn() const;
    std::uint32_t ClockNow() const;

    void DrawChannels(wxGraphicsContext* gc, const wxSize& size);
    void DrawFixtures(wxGraphicsContext* gc, const wxSize& size);
    void DrawHistory(wxGraphicsContext* gc, const wxSize& size);
    void DrawChannelCell(wxGraphicsContext* gc, double x, double y, int channel, int height);
    /// Makes the pens and fonts every cell draws with once per drawing, not once per cell.
    void PrepareCellTools(wxGraphicsContext* gc);
    double TextWidth(wxGraphicsContext* gc, const wxString& text);
    void DrawFixtureFrames(wxGraphicsContext* gc, const wxSize& size,
                           kbObjectWithProperties* fixture);
    /// The history points all rows draw: their x and, per point, the values of the rows.
    struct HistoryTrace
    {
        std::vector<double> x;
        std::vector<std::uint8_t> values;
        int rows = 0;
    };
    /// False when there is no history to draw (logging off, no frame yet).
    bool ReadHistoryTrace(int width, int first, int rows, HistoryTrace& trace) const;
    /// A null trace draws the row's "no history" text.
    void DrawHistoryRow(wxGraphicsContext* gc, double x, double y, int width, int index,
                        const HistoryTrace* trace, int row);
    void DrawTimeAxis(wxGraphicsContext* gc, int width);
    bool GetFrame(std::uint32_t back, std::uint32_t position, tsUniverseFrame& frame) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPatchChanged(wxCommandEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    tsUniverse* m_Universe = nullptr;
    tsVEKNode* m_Node = nullptr; ///< the node whose port output is shown, or null
    int m_NodePort = -1;
    std::optional<std::uint32_t> m_ChosenSender;
    int m_Mode = ModeChannel;
    std::array<int, 3> m_Formats{};
    bool m_ActivityShown = false;
    tsUniverseSnapshot m_Copy;
    std::vector<tsUniverseSender> m_Senders;
    std::array<std::uint8_t, 512> m_Activity{};
    std::vector<std::pair<kbObjectWithProperties*, int>> m_Parts;
    std::array<int, 512> m_Usage{};
    std::uint32_t m_LogTime = 0;
    int m_HistoryWindow = 1;
    int m_HistoryOffset = 0;
    bool m_Paused = false;
    std::vector<tsUniverseFrame> m_PauseFrames;
    std::uint32_t m_PauseClock = 0;
    wxDateTime m_PauseDate;
    kbCanvasButtonHandler m_Buttons;
    wxFont m_ValueFont;
    wxFont m_OfflineFont;
    kbPool* m_Pool = nullptr;
    kbBeatTimer m_Timer;
    bool m_InRelayout = false;
    bool m_OfflineShown = false;
    int m_MouseState = 1; ///< 0 outside, 1 inside, 2 left pressed
    bool m_MenusForTest = false;
    std::vector<tsUniverseSourceEntry> m_SourceEntries;
    struct CellTools
    {
        wxGraphicsFont text;
        wxGraphicsFont white;
        wxGraphicsPen outline;
        wxGraphicsPen shared; ///< a channel used by two fixtures
    };
    CellTools m_CellTools;
    /// Widths of the cell texts in the value font; the texts repeat on every repaint.
    std::unordered_map<wxString, double> m_TextWidths;

    wxDECLARE_EVENT_TABLE();
};
