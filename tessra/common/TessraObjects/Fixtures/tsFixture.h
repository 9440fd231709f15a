#pragma once
// A patched lighting fixture of the show: a pool object with its properties ("Generic",
// "Plan view", "Patch Information"), bound to one type and mode of the fixture library
// (not owned; the library's cache keeps it), with one tsFixtureParameter per library channel
// (owned), its patch (tsMultiPatchProperty), its status, and the run-time state of its macros
// and tests. The 50 ms tick steps macros, tests and fades. User-interface thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "TessraObjects/NetworkItems/tsNetworkItemPartner.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"

class kbLibFixture;
class kbPool;
class kbPropertyLayout;
class kbLibMacro;
class tsScaledGraphics;
class wxWindow;
class kbLibParameter;
class tsDmxOverrideTarget;
class tsNetworkItem;
class tsRdmDevice;
class wxXmlNode;

/// Ends a parameter made in its fixture's block; the fixture frees the block afterwards.
struct tsFixtureParameterEnd
{
    void operator()(tsFixtureParameter* parameter) const noexcept;
};
using tsFixtureParameterList =
    std::vector<std::unique_ptr<tsFixtureParameter, tsFixtureParameterEnd>>;

class tsFixture : public tsObjectWithPropertiesDV, public tsNetworkItemPartner
{
public:
    static constexpr int kMaxParameters = 512;
    /// Fixture IDs run from 1 to this.
    static constexpr unsigned kMaxId = 100000;

    enum TestState
    {
        TestStopped = 0,
        TestRunning = 1,
        TestPaused = 2,
    };

    /// Chooses library fixtures for unresolved type names; answers one "?"-separated library
    /// string (or an empty text) per name. The show loader's pick dialog.
    using Picker = std::function<wxArrayString(const wxArrayString& names)>;

    // Context menu entries.
    static constexpr int IdCreateGroup = 6100;
    static constexpr int IdDuplicate = 6101;
    static constexpr int IdReplace = 6102;
    static constexpr int IdUseLocalLibrary = 6103;
    static constexpr int IdCreateScene = 6106;
    static constexpr int IdSelectRdmDevice = 6104;
    static constexpr int IdRemoveRdmDevice = 6105;

    /// What the fixture's menu and view need of the windows above the model: installed by the
    /// main window, empty in tests that do not script them (the step is then skipped).
    struct Presentation
    {
        /// Opens a plan-view tab centred on the fixture.
        std::function<void(tsFixture& fixture)> openView;
        /// Runs the fixture wizard in its replace form with that title (empty: the wizard's
        /// own); the template fixture after OK, else none.
        std::function<std::unique_ptr<tsFixture>(wxWindow* parent, const wxString& title)>
            replaceWizard;
        /// Runs the scene wizard over the selected fixtures; the new scene after OK (the
        /// caller owns it), else none.
        std::function<kbObjectWithProperties*(wxWindow* parent)> sceneWizard;
    };
    static Presentation& GetPresentation();
    static void SetPresentation(Presentation presentation);

    tsFixture();
    /// A fixture of the type from the start, as tsFixture() and SetLibraryFixture make it,
    /// without setting up the parts twice (an import makes thousands). Null: as tsFixture().
    explicit tsFixture(kbLibFixture* libraryFixture);
    /// A type's part names and sizes as the patch takes them.
    struct Parts
    {
        wxArrayString names;
        std::vector<int> sizes;
    };
    /// The parts of the type (one "All" part without one).
    static Parts PartsOf(const kbLibFixture* libraryFixture);
    /// As tsFixture(libraryFixture), with the type's parts as PartsOf gives them: a caller that
    /// makes many fixtures of one type works them out once.
    tsFixture(kbLibFixture* libraryFixture, const Parts& parts);
    ~tsFixture() override;
    /// Written from its own properties alone: generic texts, colour, plan position, patch.
    bool SavesToXmlAlone() const override { return true; }
    /// The texts and ids every fixture's properties take, recorded from the first fixture.
    static kbPropertyLayout& GetPropertyLayout();

    // Library binding and patch.
    /// Takes the library fixture's manufacturer, type and mode names (so a saved show binds
    /// again) and rebuilds the patch parts and the parameters for it; null is ignored.
    void SetLibraryFixture(kbLibFixture* libraryFixture);
    kbLibFixture* GetLibraryFixture() const { return m_LibraryFixture; }
    void CreateParameters();
    void UpdatePatch();
    void ApplyLibraryColour(const kbLibFixture* libraryFixture);
    tsFixtureParameter* GetParameterAt(int index) const;
    tsFixtureParameter* FindParameterByLibParameter(const kbLibParameter* parameter) const;
    tsFixtureParameter* FindParameterByName(const wxString& name) const;
    const tsFixtureParameterList& GetParameters() const { return m_Parameters; }
    tsMultiPatchProperty& GetPatch() { return m_Patch; }
    const tsMultiPatchProperty& GetPatch() const { return m_Patch; }
    /// Copies identity, colour, status and binding; the ID becomes baseId + offset, or the
    /// source's ID + offset when baseId is 0. The patch is not copied.
    void CopyFrom(tsFixture* source, void* ignored, int offset, unsigned baseId);
    /// Binds from the "Generic" child's Manufacturer, Type and Mode; returns the type text.
    wxString BindFromXmlElement(wxXmlNode* element);
    /// "manufacturer?name?mode".
    wxString BindFromLibraryString(const wxString& text);

    /// Reads the show's "Fixtures" section into the pool; unresolved types go once through the
    /// picker (when one is installed), and fixtures whose type stays unresolved are skipped.
    static void LoadFixturesFromXml(wxXmlNode* section, kbPool& pool);
    static void LoadFixtureFromXml(tsFixture* fixture, wxXmlNode* element, kbPool& pool);
    static void SetPicker(Picker picker);
    /// Told when the note is edited to a text that is not empty (the notes log and the
    /// companion application take it); empty: nobody.
    using NoteChanged = std::function<void(tsFixture&)>;
    static void SetNoteChanged(NoteChanged hook);

    // Layers.
    /// action 0 release, 1 highlight, 2 default, 3 second default; index -1 every parameter;
    /// time -1 is ControlFadeTime.
    void ApplyLayerAction(int action, int index, int layer, int timeMs);
    void LockAtCurrentValues();
    /// Keeps the fixture stepping its fades for at least ControlFadeTime.
    void ExtendRefreshTime();
    /// Keeps the fixture stepping its fades for at least timeMs.
    void ExtendFadeTime(int timeMs);
    int GetFadeTimeRemaining() const { return m_FadeTimeMs; }
    /// Status = the numeric maximum of the parameters' top layers; a change sends a refresh.
    void UpdateStatus();
    int GetStatus() const { return m_Status.GetValue(); }
    /// Takes a status as UpdateStatus finds it: a change sends a refresh and tells the views.
    void SetStatus(int status);
    static void HighlightSelectedFixtures();
    static void ReleaseSelectedHighlights();
    /// The process-wide highlight switch (off at start): while on, selecting a fixture
    /// highlights it and deselecting releases the highlight.
    static bool IsHighlightOn();
    static void SetHighlightOn(bool on);

    // Universes this fixture is registered with.
    void AddUniverseToList(tsDmxOverrideTarget* universe);
    void RemoveUniverseFromList(tsDmxOverrideTarget* universe);
    /// Called by a universe that goes away.
    void ForgetUniverse(tsDmxOverrideTarget* universe);
    /// Told by a universe whose fixture list takes (joined) or lets go of this fixture: the
    /// fixture leaves each such universe when it goes, also one its patch no longer finds
    /// (renumbered since, or never in the show's universe list).
    void NoteJoinedUniverse(tsDmxOverrideTarget* universe, bool joined);
    const std::vector<tsDmxOverrideTarget*>& GetUniverses() const { return m_Universes; }

    // Macros and tests.
    /// Delay 0 starts at once; otherwise the request replaces an earlier delayed one.
    void RunMacro(const wxString& name, int delayMs, int layer);
    void StartMacro(const wxString& name, int layer);
    void ExecuteMacroStep();
    void StepMacro(int elapsedMs);
    void FadeIntensity(bool release, int timeMs, int layer);
    void DimForMacro(bool release, int timeMs);
    /// index -1 is the parameter test; speed 0-100 (held there).
    void StartTest(int index, int speed, bool invert);
    void StopTest();
    void TogglePause();
    void StepTest(int elapsedMs);
    tsFixtureParameter* GetNextTestParameter(tsFixtureParameter* current) const;
    wxString GetTestStatusText() const;
    const kbLibMacro* GetRunningMacro() const { return m_RunningMacro; }
    int GetTestState() const { return m_TestState; }
    int GetTestPeriod() const { return m_TestPeriod; }
    /// The test runner's speed slider changes the step time of a running test.
    void SetTestPeriod(int periodMs) { m_TestPeriod = periodMs; }
    /// The delay left before a waiting macro starts (RunMacro with a delay).
    int GetDelayedMacroMs() const { return m_DelayedMacroMs; }
    const wxString& GetDelayedMacroName() const { return m_DelayedMacroName; }
    tsFixtureParameter* GetCurrentTestParameter() const { return m_TestParameter; }
    wxArrayString GetMacroNames() const;

    // Partner network item (not owned); the caller links the item's side too.
    /// Only a network item is taken; anything else just clears the partner.
    void SetPartner(kbObjectWithProperties* item);
    /// Also drops the item's side of the link.
    void ClearPartner() override;
    tsNetworkItem* GetPartner() const { return m_Partner; }
    unsigned GetPartnerId() const override { return GetId(); }
    wxString GetPartnerName() const override { return GetFixtureName(); }

    // Properties.
    unsigned GetId() const { return m_Id.GetValue(); }
    void SetId(unsigned id) { m_Id.SetValue(id); }
    kbUIntProperty& GetIdProperty() { return m_Id; }
    wxString GetFixtureName() const { return m_Name.GetValue(); }
    void SetFixtureName(const wxString& name) { m_Name.SetValue(name); }
    void SetLocation(const wxString& location) { m_Location.SetValue(location); }
    void SetInfo(const wxString& info) { m_Info.SetValue(info); }
    wxString GetNote() const { return m_Note.GetValue(); }
    /// Sets the note and sends the property-changed event.
    void SetNote(const wxString& note);
    wxString GetType() const { return m_Type.GetValue(); }
    wxString GetManufacturer() const { return m_Manufacturer.GetValue(); }
    wxString GetMode() const { return m_Mode.GetValue(); }
    /// Sets the names the show stores to bind the fixture again; the binding is not changed.
    void SetTypeNames(const wxString& manufacturer, const wxString& type, const wxString& mode);
    std::uint64_t GetRdmUid() const { return m_RdmUidValue; }
    wxString GetRdmUidText() const { return m_RdmUidText.GetValue(); }

    // The RDM match link; the device keeps the other side (tsRdmDevice::CheckFixtureMatch).
    tsRdmDevice* GetMatchedRdmDevice() const { return m_MatchedRdmDevice; }
    void SetMatchedRdmDevice(tsRdmDevice* device) { m_MatchedRdmDevice = device; }
    void SetRdmUid(std::uint64_t value) { m_RdmUidValue = value; }
    /// The "RDM UID" text; shown or hidden (an empty text is always hidden).
    void SetRdmUidText(const wxString& text, bool shown);
    /// Counts the texts given by SetRdmUidText and the show file, in every fixture: a list of
    /// the fixtures with a UID is read again when it moved.
    static std::uint64_t RdmUidTextChanges();
    bool IsRdmUidShown() const;
    /// The 5 s match check: a remembered or lost match waits with a trailing "*" until a
    /// device of that UID is Online and free again, then links through its match check.
    void UpdateRdmMatchState(const kbObjectWithPropertiesPool& devices);
    /// Menu 6104: this fixture deselected, its matched device selected.
    void SelectMatchedRdmDevice();
    /// Menu 6105: every selected fixture loses its match and its stored UID.
    static void RemoveSelectedRdmMatches();

    // Presentation: menu, report, plan view and the fixture view's cells.
    void AddMenuItems(wxMenu* menu) override;
    /// arg: the parent window of the dialogs.
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    void OpenView() override;
    wxArrayString GetColumnNames() override;
    wxString GetHtmlHeader() override;
    wxString GetHtmlRow() override;
    wxString GetHtmlFooter() override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// detail: the matrix cells replace the colour circle.
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// The status, the preview colour and the pan and tilt offset; the close details and the
    /// matrix cells count as always live.
    std::uint64_t GetLiveStamp(float zoom, bool detail) override;
    /// The symbol: its colour and selection (the ID lies on the opaque box); the details: one
    /// look where no text of the fixture's own is drawn (the rest is its live stamp), else none.
    std::uint64_t GetStackLook(float zoom, bool details, bool detail) override;
    /// The group header of the fixture view: title row, then "ID" and the parameter names from
    /// index first on (at most columns of them; -1 all).
    void DrawLibraryParameters(tsScaledGraphics& g, int first, int columns = -1);
    /// The fixture's row of the fixture view from parameter first on.
    void DrawParameterValues(tsScaledGraphics& g, int first, int columns, int mode);
    void DrawParameterValue(tsScaledGraphics& g, int value, int mode,
                            const kbLibParameter* parameter, int column, double xOffset);
    /// What the fixture view shows for parameter index: "Unpatched", "N/A" while the universe
    /// is not fed, else the received value in the mode; override: the channel's, -1 none.
    wxString GetCellText(int index, int mode, int* override = nullptr) const;
    /// The close-zoom row's value: empty without universe, the override (overridden set),
    /// "-" for a universe that never carried data, else the received value.
    wxString GetDetailValueText(int index, bool* overridden = nullptr) const;
    /// A value as the display mode shows it: 0 decimal, 1 hex, 2 percent, 3 the nearest range
    /// name (the number without ranges); other modes nothing.
    static wxString ValueText(int value, int mode, const kbLibParameter* parameter);
    /// The colour preview of the plan view from the live values; false when nothing is drawn.
    bool GetPreviewColour(wxColour& colour) const;
    /// The value in force, or the received one while no layer holds the parameter; -1 none.
    static int ValueInForce(const tsFixtureParameter* parameter);
    /// Replaces the selected fixtures' bindings by the template's library fixture, names and
    /// mode, keeping each patch text (the Replace Fixture(s) command after its wizard).
    static void ReplaceSelectedFixtures(const tsFixture& replacement, const kbLibFixture* previous);
    /// Refreshes the selected fixtures' types from the local library files and rebinds them.
    static void UseLocalLibraryForSelected();
    /// The Duplicate Fixture command: a copy with the next ID, 25 right and 25 down, unpatched.
    tsFixture* Duplicate();

    // Object hooks.
    void LoadChildrenFromXml(wxXmlNode* element) override;
    void OnPropertyChanged(const wxString& name) override;
    void SetSelected(bool select, bool notify = true, bool third = false) override;
    void OnTick(long elapsedMs) override;
    /// A macro runs or waits, a test runs or a fade runs; each asks for ticks as it starts.
    bool HasTickWork() const override;
    int Compare(kbObjectWithProperties* other) override;
    bool GetRowColour(void* item, wxColour& colour) override;
    wxString GetTreeLabel() override;

private:
    /// laid: the properties take the texts of the recorded layout.
    tsFixture(bool laid, kbLibFixture* libraryFixture, const Parts& parts);
    /// The bound type's channels that give the fixture its drawn colour.
    void TakeLibraryChannels();
    void DrawCloseDetails(wxGraphicsContext* gc);
    void DrawMatrixCells(wxGraphicsContext* gc, int intensity);
    void RebindKeepingPatch(kbLibFixture* library);
    void DeleteParameters();
    void StopMacro();
    /// "Manufacturer", "Type" and "Mode" from the bound library fixture, when there is one.
    void TakeLibraryNames();

    kbCategoryProperty m_Generic;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbStringProperty m_Location;
    kbStringProperty m_Note;
    kbStringProperty m_Info;
    kbStringProperty m_Description;
    kbStringProperty m_Manufacturer;
    kbStringProperty m_Type;
    kbStringProperty m_Mode;
    kbStringProperty m_RdmUidText;
    kbStringProperty m_PartnerText;
    kbStringProperty m_MvrUid;
    kbEnumProperty m_Status;
    kbCategoryProperty m_PlanView;
    kbColorProperty m_Colour;
    kbCategoryProperty m_PatchInformation;
    tsMultiPatchProperty m_Patch;

    // All parameters in one block: a fixture has up to 512, and an import makes thousands of
    // fixtures. Declared first, so it outlives the list.
    std::unique_ptr<std::byte[]> m_ParameterBlock;
    tsFixtureParameterList m_Parameters;
    kbLibFixture* m_LibraryFixture = nullptr;

    // Macros: the running one (kept alive while it runs), the position of its current step
    // (-1 none), the step delay left and the layer it plays on (4 or 16; 0 none).
    std::shared_ptr<kbLibMacro> m_MacroKeepAlive;
    const kbLibMacro* m_RunningMacro = nullptr;
    int m_StepIndex = -1;
    int m_StepDelayMs = 0;
    int m_MacroLayer = 0;
    int m_IntensityRelease = 0;
    int m_DelayedMacroMs = 0;
    wxString m_DelayedMacroName;
    int m_DelayedMacroLayer = 0;
    int m_FadeTimeMs = 0;

    std::uint64_t m_RdmUidValue = 0;
    tsRdmDevice* m_MatchedRdmDevice = nullptr;
    tsNetworkItem* m_Partner = nullptr;
    std::vector<tsDmxOverrideTarget*> m_Universes;
    std::vector<tsDmxOverrideTarget*> m_JoinedUniverses;

    int m_TestState = TestStopped;
    int m_TestIndex = -1;
    int m_TestPeriod = 20200;
    int m_TestElapsed = 0;
    tsFixtureParameter* m_TestParameter = nullptr;
    bool m_DelayArmed = false;

    int m_ColourChannels[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFixture);
};
