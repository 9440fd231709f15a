#pragma once
// The control sub-panel of the first selected fixture: a title and a notebook with the
// pages Basic, Colour, Beam, Extra and Test, and RDM while the fixture has a matched RDM
// device (it embeds that device's panel). Parameter pages hold one control per library
// parameter and are built when first shown; a rebuild happens only when the library fixture
// changes. The Test page runs the address, parameter and library tests on the selection.
// Holds fixtures and library objects by plain pointer: the container tells it when a
// fixture goes (ForgetObject) and the main window empties it before the library reloads
// (ForgetLibrary). User-interface thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "Panes/tsControlPanelParameter.h"

class kbLibFixture;
class kbObjectWithProperties;
class kbPool;
class kbSortedPool;
class tsAuiNotebook;
class tsControlPanelPanTiltParameter;
class tsControlPanelRdmDevice;
class tsFixture;
class tsRdmDevice;
class tsSlider;
class wxAuiNotebookEvent;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxScrolledWindow;
class wxStaticText;
class wxUpdateUIEvent;

class tsControlPanelFixture : public wxPanel
{
public:
    enum Page : int
    {
        PageBasic = 0,
        PageColour,
        PageBeam,
        PageExtra,
        PageTest,
        PageRdm,
        PageCount,
    };
    enum class TestRunState : int
    {
        Stopped = 0,
        Running = 1,
        Paused = 2,
    };
    enum class TestKind : int
    {
        Address = 0,
        Parameter = 1,
        Library = 2,
    };
    static constexpr int ReleaseId = 6999;
    static constexpr int OnId = 7000;
    static constexpr int GrabId = 7001;
    static constexpr int LockId = 7002;
    static constexpr int MacroChoiceId = 7003;
    static constexpr int RunMacroId = 7004;
    static constexpr int TestChoiceId = 7005;
    static constexpr int StartId = 7006;
    static constexpr int StopId = 7007;
    static constexpr int PauseId = 7008;
    static constexpr int PreviousId = 7009;
    static constexpr int NextId = 7010;
    static constexpr int SpeedId = 7011;
    static constexpr int InvertId = 7014;
    static constexpr int SkipBaseId = 7015;
    static constexpr int RepeatBaseId = 7527;
    static constexpr int MaxTestBoxes = 512;

    tsControlPanelFixture();
    /// pool: the show whose selected fixtures the panel shows and drives.
    tsControlPanelFixture(wxWindow* parent, kbPool* pool);
    ~tsControlPanelFixture() override;

    /// Shows the fixture (none: the first selected fixture of the pool).
    void SetFixture(tsFixture* fixture);
    void Rebuild();
    void RebuildAndLayout();
    void Tick(int elapsedMs);
    /// An RDM device reported news: reaches the embedded panel only while the RDM page of
    /// the device's fixture is the selected one.
    void OnRdmDeviceUpdated(tsRdmDevice* device, const std::vector<std::uint8_t>* response);
    /// A pool object is being destroyed: drop every pointer to it.
    void ForgetObject(const wxObject* object);
    /// The pool was emptied: drop every fixture pointer without touching the fixtures.
    void ForgetAllObjects();
    /// The library is about to free its fixtures: empty the panel.
    void ForgetLibrary();

    /// Address test step time: 5050 - 50 x speed ms.
    static int HomingIntervalFor(int speed) { return 5050 - 50 * speed; }
    /// Parameter and library test step time: 20200 - 200 x speed ms.
    static int TestPeriodFor(int speed) { return 20200 - 200 * speed; }
    /// Delay of the macro on the k-th selected fixture: (k mod 10) x 500 ms.
    static int MacroDelayFor(int k) { return (k % 10) * 500; }

    tsFixture* GetFixture() const { return m_Fixture; }
    kbLibFixture* GetLibFixture() const { return m_LibFixture; }
    const tsControlPanelParameterList& GetControls() const { return m_Controls; }
    tsAuiNotebook* GetNotebook() const { return m_Notebook; }
    wxPanel* GetPage(int page) const { return m_Pages[static_cast<std::size_t>(page)]; }
    bool IsPageBuilt(int page) const { return m_Built[static_cast<std::size_t>(page)]; }
    wxStaticText* GetTitle() const { return m_Title; }
    wxStaticText* GetStatusText() const { return m_StatusText; }
    tsControlPanelPanTiltParameter* GetPanTilt() const { return m_PanTilt; }
    tsControlPanelRdmDevice* GetRdmPanel() const { return m_RdmPanel; }
    TestRunState GetRunState() const { return m_RunState; }
    TestKind GetTestKind() const { return m_TestKind; }
    int GetHomingInterval() const { return m_HomingInterval; }
    tsFixture* GetHomedFixture() const { return m_HomedFixture; }
    kbSortedPool* GetHomingPool() const { return m_HomingPool.get(); }
    bool IsInverted() const { return m_Invert; }
    /// Builds a page's content now (as showing it would).
    void BuildPage(int page);
    void BuildAllPages();

    void OnRelease(wxCommandEvent& event);
    void OnSwitchOn(wxCommandEvent& event);
    void OnGrab(wxCommandEvent& event);
    void OnLock(wxCommandEvent& event);
    void OnRunMacro(wxCommandEvent& event);
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnSpeed(wxCommandEvent& event);
    void OnInvert(wxCommandEvent& event);
    void OnSkip(wxCommandEvent& event);
    void OnRepeat(wxCommandEvent& event);

private:
    void Init();
    wxScrolledWindow* MakeContentWindow(wxWindow* page, bool controlBackground);
    void FinishContentWindow(wxScrolledWindow* content, wxBoxSizer* sizer, bool autoLayout);
    void BuildBasicPage(wxWindow* page);
    void BuildCategoryPage(wxWindow* page, int category);
    void BuildTestPage(wxWindow* page);
    void BuildRdmPage(wxWindow* page);
    /// The RDM page is in the notebook exactly while the shown fixture has a matched device.
    void UpdateRdmPage();
    void PlaceNames(wxWindow* content, wxBoxSizer* sizer, const wxArrayString& names);
    void AddControl(std::unique_ptr<tsControlPanelParameter> control, wxWindow* content,
                    wxBoxSizer* sizer);
    void UpdateTitle(kbObjectWithProperties* object);
    void ClearPages();
    void StopAddressTestAtOnce();
    void StartAddressTest();
    void StepAddressTest(int direction);
    void StartFixtureTest();
    void UpdateTestStatus(tsFixture* fixture);
    void UpdateTestButtons(tsFixture* fixture);
    void SetStatus(const wxString& text, bool running);
    void EnableWindow(int id, bool enable);
    int Speed() const;
    void OnPageChanging(wxAuiNotebookEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    kbPool* m_Pool = nullptr;
    wxBoxSizer* m_Sizer = nullptr;
    kbLibFixture* m_LibFixture = nullptr;
    tsFixture* m_Fixture = nullptr;
    tsControlPanelParameterList m_Controls;
    wxChoice* m_MacroChoice = nullptr;
    wxChoice* m_TestChoice = nullptr;
    tsAuiNotebook* m_Notebook = nullptr;
    tsSlider* m_SpeedSlider = nullptr;
    wxStaticText* m_SpeedText = nullptr;
    wxStaticText* m_StatusText = nullptr;
    wxStaticText* m_Title = nullptr;
    std::array<bool, PageCount> m_Built{};
    tsControlPanelRdmDevice* m_RdmPanel = nullptr;
    tsControlPanelPanTiltParameter* m_PanTilt = nullptr;
    std::array<wxPanel*, PageCount> m_Pages{};
    TestRunState m_RunState = TestRunState::Stopped;
    TestKind m_TestKind = TestKind::Address;
    int m_HomingInterval = 0;
    int m_HomingElapsed = 0;
    tsFixture* m_HomedFixture = nullptr;
    std::unique_ptr<kbSortedPool> m_HomingPool;
    bool m_Invert = false;
    bool m_Frozen = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelFixture);
};
