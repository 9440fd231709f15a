/*
 * Builds a notebook of controls for one library fixture and passes commands and tests on to the
 * selected fixtures. SetFixture is the entry: a new library fixture leads to Rebuild, while
 * another fixture of the same library fixture just refreshes the existing controls. Pages are
 * filled when first needed and recorded in m_Built; m_Controls owns the control objects, while
 * their windows belong to the pages, so both are cleared together. Tests come in two sorts, told
 * apart by m_TestKind: the address test is stepped by Tick through m_HomingPool, the others run
 * inside the fixtures and are just displayed here.
 */
#include "Panes/tsControlPanelFixture.h"

#include <algorithm>
#include <climits>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbPool.h"
#include "Object/kbSortedPool.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanelGroupedParameter.h"
#include "Panes/tsControlPanelIntensityParameter.h"
#include "Panes/tsControlPanelPanTiltParameter.h"
#include "Panes/tsControlPanelRdmDevice.h"
#include "Settings/tsGlobals.h"
#include "TabPanel/tsAuiNotebook.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Theme/tsSlider.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelFixture, wxPanel);

namespace
{
// Limits GetFirstSelected to fixtures, as the pool can also hold universes, nodes, scenes and RDM
// devices.
const char* const kFixtureFilter = "GenericDescription==Fixture";
constexpr int kLayerAll = -1;
constexpr int kActionRelease = 0;
constexpr int kActionDefault = 2;
constexpr int kActionSecondDefault = 3;
const wxColour kRunningColour(255, 0, 0);

// The cast cuts off the fraction: at a scale factor of 1.5, 5 pixels become 7, not 8.
int Scaled(int pixels)
{
    return static_cast<int>(pixels * gScaleFactor);
}

bool Contains(const wxArrayString& names, const wxString& name)
{
    return names.Index(name, true) != wxNOT_FOUND;
}

int CountOf(const wxArrayString& names, const wxString& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

void RemoveAll(wxArrayString& names, const wxString& name)
{
    // wxArrayString::Remove takes out just the first match and asserts when there is none, so the
    // search is repeated before each removal.
    while (names.Index(name, true) != wxNOT_FOUND)
    {
        names.Remove(name);
    }
}

// The sort properties set the order in which StepAddressTest walks through the fixtures, whatever
// order they were selected in.
std::unique_ptr<kbSortedPool> MakeHomingPool(bool withDescription)
{
    auto pool = std::make_unique<kbSortedPool>(INT_MAX);
    if (withDescription)
    {
        pool->AddSortProperty("GenericDescription");
    }
    pool->AddSortProperty("GenericID");
    return pool;
}
} // namespace

// Needed for creation through the wxWidgets class information. Init is not run, so there are no
// child windows; UpdateTitle, Rebuild and UpdateRdmPage test their window pointers for this case.
tsControlPanelFixture::tsControlPanelFixture() : m_HomingPool(MakeHomingPool(false))
{
    m_Sizer = new wxBoxSizer(wxVERTICAL);
}

tsControlPanelFixture::tsControlPanelFixture(wxWindow* parent, kbPool* pool)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_Pool(pool), m_HomingPool(MakeHomingPool(true))
{
    Init();
}

void tsControlPanelFixture::Init()
{
    wxWindow* parent = GetParent();
    SetForegroundColour(parent->GetForegroundColour());
    SetBackgroundColour(parent->GetBackgroundColour());

    m_Title = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, wxDefaultSize, 0);
    m_Title->SetFont(GetAppFontForPixels(15));
    m_Title->SetForegroundColour(GetForegroundColour());

    m_Notebook = new tsAuiNotebook(this, wxID_ANY);
    m_Notebook->SetForegroundColour(GetForegroundColour());
    m_Notebook->SetBackgroundColour(GetBackgroundColour());
    static const char* const captions[] = {"Basic", "Colour", "Beam", "Extra", "Test"};
    for (int i = 0; i < PageCount; ++i)
    {
        m_Pages[static_cast<std::size_t>(i)] =
            new wxPanel(m_Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    }
    // The RDM page is a child of the notebook but not one of its tabs yet. Left visible, it would
    // be drawn over the others; UpdateRdmPage inserts it once the fixture has a matched device.
    m_Pages[PageRdm]->Hide();
    for (int i = 0; i < PageRdm; ++i)
    {
        m_Notebook->AddPage(m_Pages[static_cast<std::size_t>(i)], wxGetTranslation(captions[i]),
                            false);
    }
    m_Sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_Sizer);

    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnRelease, this, ReleaseId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnSwitchOn, this, OnId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnGrab, this, GrabId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnLock, this, LockId);
    // The empty handler ends the event here, as an unhandled command event would climb to the
    // parent windows. The chosen macro is read when Run is pressed.
    Bind(wxEVT_CHOICE, [](wxCommandEvent&) {}, MacroChoiceId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnRunMacro, this, RunMacroId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnStart, this, StartId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnStop, this, StopId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnPause, this, PauseId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnPrevious, this, PreviousId);
    Bind(wxEVT_BUTTON, &tsControlPanelFixture::OnNext, this, NextId);
    Bind(wxEVT_SLIDER, &tsControlPanelFixture::OnSpeed, this, SpeedId);
    Bind(wxEVT_CHECKBOX, &tsControlPanelFixture::OnInvert, this, InvertId);
    // One handler serves the whole row of boxes: box k has the id SkipBaseId + k, and the upper
    // bound of Bind is inclusive, hence the - 1. The Repeat boxes below work the same way.
    Bind(wxEVT_CHECKBOX, &tsControlPanelFixture::OnSkip, this, SkipBaseId,
         SkipBaseId + MaxTestBoxes - 1);
    Bind(wxEVT_CHECKBOX, &tsControlPanelFixture::OnRepeat, this, RepeatBaseId,
         RepeatBaseId + MaxTestBoxes - 1);
    m_Notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &tsControlPanelFixture::OnPageChanging,
                     this);
    m_Notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &tsControlPanelFixture::OnPageChanged,
                     this);
    Bind(wxEVT_UPDATE_UI, &tsControlPanelFixture::OnUpdateUI, this);
    // The program sends update-UI events only to the windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
}

tsControlPanelFixture::~tsControlPanelFixture()
{
    // A page change that began but did not finish leaves the window frozen; each Freeze needs its
    // Thaw.
    if (m_Frozen)
    {
        m_Frozen = false;
        Thaw();
    }
    // The controls' windows go with the pages; the controls only point at them.
    ClearPages();
    // The library parameters outlive this panel, so their marks are taken back; PlaceNames of a
    // later panel would otherwise take them for placed and leave them out. After ForgetLibrary the
    // list is empty and no library memory is touched.
    for (const auto& control : m_Controls)
    {
        if (control->GetLibParameter() != nullptr)
        {
            control->GetLibParameter()->SetHasControl(false);
        }
    }
    m_Controls.clear();
}

// Compares addresses only, because the object may be partly destroyed. The library fixture and the
// built pages stay, so the next fixture of the same library fixture can reuse them.
void tsControlPanelFixture::ForgetObject(const wxObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (m_RdmPanel != nullptr)
    {
        m_RdmPanel->ForgetObject(object);
    }
    if (m_HomingPool)
    {
        // The pool's own pointer is removed: the object may be half destroyed already.
        for (kbObjectWithProperties* member : m_HomingPool->GetObjects())
        {
            if (static_cast<const wxObject*>(member) == object)
            {
                m_HomingPool->Remove(member);
                // Remove changes the list that the loop is walking, so the loop must end here.
                break;
            }
        }
    }
    if (static_cast<const wxObject*>(m_HomedFixture) == object)
    {
        m_HomedFixture = nullptr;
    }
    if (static_cast<const wxObject*>(m_Fixture) == object)
    {
        m_Fixture = nullptr;
    }
}

void tsControlPanelFixture::ForgetAllObjects()
{
    if (m_HomingPool)
    {
        m_HomingPool->Clear(false, false, false);
    }
    m_HomedFixture = nullptr;
    m_Fixture = nullptr;
    if (m_RdmPanel != nullptr)
    {
        m_RdmPanel->ForgetObject(m_RdmPanel->GetRdmDevice());
    }
    // The homed fixture has just been forgotten, so there is nothing left to release; setting the
    // state keeps Tick from stepping through an empty pool.
    if (m_TestKind == TestKind::Address)
    {
        m_RunState = TestRunState::Stopped;
    }
}

void tsControlPanelFixture::ForgetLibrary()
{
    // With no library fixture, Rebuild only tears down: it empties the pages, takes back the marks
    // on the library parameters and drops the controls. This has to happen while those parameters
    // still exist, so the call must come before the library frees them.
    m_LibFixture = nullptr;
    Rebuild();
    // Takes the title and notebook out of the sizer without destroying them; Rebuild adds and
    // shows them again for the next library fixture.
    m_Sizer->Clear(false);
    m_Title->Hide();
    m_Notebook->Hide();
}

// Accepts an object of another kind or null and then keeps the old title, because Rebuild passes
// in whatever is selected first.
void tsControlPanelFixture::UpdateTitle(kbObjectWithProperties* object)
{
    auto* fixture = dynamic_cast<tsFixture*>(object);
    if (fixture == nullptr || m_Title == nullptr)
    {
        return;
    }
    m_Title->SetLabel(wxString::Format("%d ", static_cast<int>(fixture->GetId())) +
                      fixture->GetFixtureName());
}

// A null fixture stands for the first selected one. The library fixtures are compared by address:
// going from fixture 3 to fixture 4 with the same library fixture keeps the pages and updates the
// values, while a different one leads to Rebuild.
void tsControlPanelFixture::SetFixture(tsFixture* fixture)
{
    kbLibFixture* previous = m_LibFixture;
    if (fixture == nullptr && m_Pool != nullptr)
    {
        fixture = dynamic_cast<tsFixture*>(m_Pool->GetFirstSelected(kFixtureFilter));
    }
    m_LibFixture = fixture != nullptr ? fixture->GetLibraryFixture() : nullptr;
    m_Fixture = fixture;
    // A running address test ends here at once, since it would go on moving fixtures while the
    // panel turns to another one.
    if (m_RunState == TestRunState::Running && m_TestKind == TestKind::Address)
    {
        StopAddressTestAtOnce();
    }
    if (m_LibFixture != previous)
    {
        Rebuild();
        return;
    }
    // Freezing holds back repainting until the controls, buttons and RDM page have all been
    // updated, so the change appears in one step.
    Freeze();
    UpdateTitle(m_Fixture);
    for (const auto& control : m_Controls)
    {
        control->UpdateFromFixture(m_Fixture, this);
    }
    UpdateTestButtons(m_Fixture);
    UpdateRdmPage();
    Thaw();
}

// Takes the test values off the homed fixture without a fade and sets the state. Unlike OnStop it
// leaves the buttons and the status text as they are; its callers bring the page up to date or
// discard it.
void tsControlPanelFixture::StopAddressTestAtOnce()
{
    if (m_HomedFixture != nullptr)
    {
        m_HomedFixture->ApplyLayerAction(kActionRelease, -1, tsParameterLayer::RunningTest, 0);
    }
    m_RunState = TestRunState::Stopped;
}

// Destroys the content of the pages but keeps the page windows, which the notebook still uses. The
// entries of m_Controls point at windows that are gone afterwards, so the callers clear that list
// next, before anything can use a control.
void tsControlPanelFixture::ClearPages()
{
    // m_PanTilt points into a control owned by m_Controls and is dropped before that control is
    // deleted.
    if (m_PanTilt != nullptr)
    {
        m_PanTilt = nullptr;
    }
    for (wxPanel* page : m_Pages)
    {
        if (page != nullptr)
        {
            page->DestroyChildren();
            // SetSizer(nullptr) deletes the old sizer, whose only item was the content window
            // destroyed above.
            page->SetSizer(nullptr);
        }
    }
    // The embedded RDM panel went with the RDM page's content.
    m_RdmPanel = nullptr;
    // These windows were children of the pages. Null tells Speed, SetStatus, OnStart and
    // OnRunMacro that the page in question is not built.
    m_MacroChoice = nullptr;
    m_TestChoice = nullptr;
    m_SpeedSlider = nullptr;
    m_SpeedText = nullptr;
    m_StatusText = nullptr;
}

// The order matters: the test stops while m_HomedFixture can still be released, the windows go
// before the controls that point at them, and m_Built is reset before BuildPage, which skips pages
// marked as built.
void tsControlPanelFixture::Rebuild()
{
    if (m_Notebook == nullptr)
    {
        return;
    }
    Freeze();
    if (m_RunState != TestRunState::Stopped)
    {
        if (m_TestKind == TestKind::Address)
        {
            StopAddressTestAtOnce();
        }
        m_RunState = TestRunState::Stopped;
    }
    ClearPages();
    for (const auto& control : m_Controls)
    {
        if (control->GetLibParameter() != nullptr)
        {
            control->GetLibParameter()->SetHasControl(false);
        }
    }
    m_Controls.clear();
    m_Built.fill(false);
    if (m_LibFixture == nullptr)
    {
        Thaw();
        return;
    }
    // Title and notebook may still be in the sizer from an earlier call, and a window must not be
    // added to a sizer twice.
    m_Sizer->Clear(false);
    m_Title->Show();
    m_Notebook->Show();
    UpdateTitle(m_Pool != nullptr ? m_Pool->GetFirstSelected(wxString()) : nullptr);
    m_Sizer->Add(m_Title, 0, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL, 0);
    m_Sizer->Add(m_Notebook, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    // Just the open page is built now. The others follow in OnPageChanged when first opened, or in
    // BuildAllPages when a command needs their controls.
    const int selected = m_Notebook->GetSelection();
    if (selected >= 0)
    {
        BuildPage(selected);
    }
    UpdateRdmPage();
    if (m_Fixture != nullptr)
    {
        for (const auto& control : m_Controls)
        {
            tsFixtureParameter* parameter = m_Fixture->FindParameterByName(
                control->GetLibParameter() != nullptr ? control->GetLibParameter()->GetName()
                                                      : wxString());
            // Only the Controlled and Locked layers count, so a value that comes from a test or
            // macro alone shows the control as released. A parameter the fixture does not have
            // gives -1 and is treated the same way.
            const int value =
                parameter != nullptr
                    ? parameter->GetLayerValue(tsParameterLayer::Controlled |
                                               tsParameterLayer::Locked)
                    : -1;
            if (value < 0)
            {
                control->ShowReleased();
            }
            else
            {
                control->ShowControlledValue(value, this);
            }
        }
        // The fixture runs its test by itself and may still be testing when it is selected again.
        // The Test page is then built even if another page is open, so its buttons and status
        // match the fixture.
        if (!m_Fixture->GetTestStatusText().empty())
        {
            BuildPage(PageTest);
            UpdateTestButtons(m_Fixture);
        }
    }
    SetAutoLayout(true);
    Layout();
    Thaw();
}

void tsControlPanelFixture::RebuildAndLayout()
{
    Rebuild();
    Layout();
}

wxScrolledWindow* tsControlPanelFixture::MakeContentWindow(wxWindow* page, bool controlBackground)
{
    auto* content = new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxVSCROLL, "panel");
    if (controlBackground)
    {
        content->SetBackgroundColour(GetControlBackgroundColour());
    }
    return content;
}

// Call this after the last control was added: the virtual size is taken from the sizer's minimum
// size at this moment, and later additions would not extend the scroll range.
void tsControlPanelFixture::FinishContentWindow(wxScrolledWindow* content, wxBoxSizer* sizer,
                                                bool autoLayout)
{
    content->SetSizer(sizer);
    content->SetVirtualSize(sizer->GetMinSize());
    // The virtual size gives the scroll range; ten pixels per step.
    content->SetScrollRate(10, 10);
    if (autoLayout)
    {
        content->SetAutoLayout(true);
        content->Layout();
    }
}

void tsControlPanelFixture::BuildPage(int page)
{
    // A page is filled once until Rebuild resets its flag. A second run would add a second set of
    // windows and controls to the same page.
    if (m_LibFixture == nullptr || page < 0 || page >= PageCount ||
        m_Built[static_cast<std::size_t>(page)])
    {
        return;
    }
    wxPanel* window = m_Pages[static_cast<std::size_t>(page)];
    switch (page)
    {
    case PageBasic:
        BuildBasicPage(window);
        break;
    case PageTest:
        BuildTestPage(window);
        break;
    case PageRdm:
        BuildRdmPage(window);
        break;
    default:
        // The remaining pages pass their own page number on as the library category, so the two
        // numberings have to stay in step.
        BuildCategoryPage(window, page);
        break;
    }
    window->Layout();
    m_Built[static_cast<std::size_t>(page)] = true;
}

// Release, On, Grab and Lock go through m_Controls, which holds controls of built pages only. They
// call this first so that pages not opened yet take part in the command as well.
void tsControlPanelFixture::BuildAllPages()
{
    Freeze();
    for (int page = PageBasic; page <= PageTest; ++page)
    {
        BuildPage(page);
    }
    if (m_Fixture != nullptr && m_Fixture->GetMatchedRdmDevice() != nullptr)
    {
        BuildPage(PageRdm);
    }
    // Set with or without a matched device. UpdateRdmPage does not depend on the flag: it calls
    // BuildRdmPage directly when it inserts the page.
    m_Built[PageRdm] = true;
    Thaw();
}

// Takes ownership of the control. The pool is set before the windows are created, and a control
// that creates none is deleted on return, so m_Controls holds just those that have windows.
void tsControlPanelFixture::AddControl(std::unique_ptr<tsControlPanelParameter> control,
                                       wxWindow* content, wxBoxSizer* sizer)
{
    control->SetPool(m_Pool);
    wxSizer* controls = control->CreateControls(content);
    if (controls == nullptr)
    {
        return; // a control without a library parameter has no windows
    }
    sizer->Add(controls, 0, wxEXPAND, 0);
    m_Controls.push_back(std::move(control));
}

namespace
{
void PutInPage(wxWindow* page, wxWindow* content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 1, wxEXPAND, 0);
    page->SetSizer(sizer);
}

wxStaticText* Heading(wxWindow* parent, const wxString& label, const wxColour& colour)
{
    auto* text = new wxStaticText(parent, wxID_STATIC, label);
    text->SetForegroundColour(colour);
    text->SetFont(GetAppFontForPixels(-1));
    return text;
}
} // namespace

void tsControlPanelFixture::BuildBasicPage(wxWindow* page)
{
    wxScrolledWindow* content = MakeContentWindow(page, true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int s5 = Scaled(5);
    sizer->Add(Heading(content, wxGetTranslation("Control"), GetForegroundColour()), 0,
               wxTOP | wxLEFT, s5);
    auto* commands = new wxBoxSizer(wxHORIZONTAL);
    const struct
    {
        int id;
        const char* label;
    } buttons[] = {{ReleaseId, "Release"}, {OnId, "On"}, {GrabId, "Grab"}, {LockId, "Lock"}};
    for (const auto& b : buttons)
    {
        commands->Add(new tsCPButton(content, b.id, wxGetTranslation(b.label)), 1,
                      wxEXPAND | wxALL, s5);
    }
    sizer->Add(commands, 0, wxEXPAND, 0);
    sizer->Add(Heading(content, wxGetTranslation("Macros"), GetForegroundColour()), 0,
               wxTOP | wxLEFT, s5);
    auto* macros = new wxBoxSizer(wxHORIZONTAL);
    m_MacroChoice = new wxChoice(content, MacroChoiceId, wxDefaultPosition, wxDefaultSize,
                                 m_LibFixture->GetMacroNames(), 0, wxDefaultValidator, "choice");
    if (m_MacroChoice->GetCount() > 0)
    {
        // Preselects the first macro, so Run has a name to work with before the user has chosen
        // one.
        m_MacroChoice->SetSelection(0);
    }
    macros->Add(m_MacroChoice, 1, wxEXPAND | wxALL, s5);
    macros->Add(new tsCPButton(content, RunMacroId, wxGetTranslation("Run"), Scaled(40), -1), 0,
                wxALL | wxALIGN_CENTRE_VERTICAL, s5);
    sizer->Add(macros, 0, wxEXPAND, 0);

    // A working copy: whatever gets a special control below is removed from it, and PlaceNames
    // gives the remaining names ordinary controls.
    wxArrayString names = m_LibFixture->GetParameterBaseNames(kbLibFixture::CategoryBasic);
    const wxArrayString& cellNames = m_LibFixture->GetCellParameterNames();
    wxString intensity;
    // Intensity goes before Dimmer. If the library fixture has both, Dimmer stays in the list and
    // gets an ordinary control from PlaceNames.
    if (Contains(names, "Intensity"))
    {
        intensity = "Intensity";
    }
    else if (Contains(names, "Dimmer"))
    {
        intensity = "Dimmer";
    }
    if (!intensity.empty())
    {
        // One control is enough when the name occurs once or the library fixture has no cell
        // parameters; it then also gets the fine parameter.
        if (CountOf(names, intensity) == 1 || cellNames.empty())
        {
            AddControl(std::make_unique<tsControlPanelIntensityParameter>(
                           content, m_LibFixture->FindParameter(intensity, false),
                           m_LibFixture->FindParameterWithFine(intensity, false), -2),
                       content, sizer);
        }
        else
        {
            bool grouped = false;
            for (const auto& parameter : m_LibFixture->GetParameters())
            {
                if (!parameter->IsInMatrix() && Contains(cellNames, parameter->GetName()) &&
                    parameter->GetName() == intensity)
                {
                    AddControl(std::make_unique<tsControlPanelIntensityParameter>(
                                   content, parameter.get(), nullptr, -1),
                               content, sizer);
                }
                else if (!grouped)
                {
                    grouped = true;
                    AddControl(std::make_unique<tsControlPanelGroupedParameter>(
                                   content, m_LibFixture, intensity, this),
                               content, sizer);
                }
            }
        }
        RemoveAll(names, intensity);
    }
    if (m_LibFixture->HasPanTilt())
    {
        auto control = std::make_unique<tsControlPanelPanTiltParameter>(content, m_LibFixture);
        // The plain pointer is taken before the move, as control is empty afterwards. Ownership
        // lies with m_Controls.
        tsControlPanelPanTiltParameter* panTilt = control.get();
        AddControl(std::move(control), content, sizer);
        m_PanTilt = panTilt;
        // The combined control covers both axes, so both names are removed; otherwise PlaceNames
        // would add a second control for each.
        RemoveAll(names, "Pan");
        RemoveAll(names, "Tilt");
    }
    else
    {
        // Without the combined control, an axis that exists still gets its own control here,
        // placed ahead of the other parameters.
        for (const char* axis : {"Pan", "Tilt"})
        {
            if (Contains(names, axis))
            {
                AddControl(std::make_unique<tsControlPanelParameter>(
                               content, m_LibFixture->FindParameter(axis, false),
                               m_LibFixture->FindParameterWithFine(axis, false), -2),
                           content, sizer);
                RemoveAll(names, axis);
            }
        }
    }
    PlaceNames(content, sizer, names);
    FinishContentWindow(content, sizer, true);
    PutInPage(page, content);
}

void tsControlPanelFixture::BuildCategoryPage(wxWindow* page, int category)
{
    wxScrolledWindow* content = MakeContentWindow(page, true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    PlaceNames(content, sizer, m_LibFixture->GetParameterBaseNames(category));
    FinishContentWindow(content, sizer, true);
    PutInPage(page, content);
}

// A name that is no cell parameter gets one control with its fine partner. For a cell name, each
// occurrence in the list looks for the next parameter without a control. Take Red once outside the
// matrix and in two cells, listed three times in that order: the first occurrence makes a single
// control, the second a grouped one for the cells, and the third finds the name in grouped and
// adds nothing.
void tsControlPanelFixture::PlaceNames(wxWindow* content, wxBoxSizer* sizer,
                                       const wxArrayString& names)
{
    const wxArrayString& cellNames = m_LibFixture->GetCellParameterNames();
    wxArrayString grouped;
    for (const wxString& name : names)
    {
        if (!Contains(cellNames, name))
        {
            AddControl(std::make_unique<tsControlPanelParameter>(
                           content, m_LibFixture->FindParameter(name, false),
                           m_LibFixture->FindParameterWithFine(name, false), -2),
                       content, sizer);
            continue;
        }
        for (const auto& parameter : m_LibFixture->GetParameters())
        {
            // Only a parameter of this very name can stand for it.
            if (parameter->IsFine() || parameter->GetName() != name ||
                parameter->HasControl())
            {
                continue;
            }
            if (!parameter->IsInMatrix())
            {
                AddControl(std::make_unique<tsControlPanelParameter>(content, parameter.get(),
                                                                     nullptr, -1),
                           content, sizer);
                // The mark sends the next occurrence of the same name on to another parameter
                // instead of building this control twice.
                parameter->SetHasControl(true);
                break;
            }
            if (!Contains(grouped, name))
            {
                AddControl(std::make_unique<tsControlPanelGroupedParameter>(
                               content, m_LibFixture, name, this),
                           content, sizer);
                grouped.Add(name);
                parameter->SetHasControl(true);
                break;
            }
        }
    }
}

void tsControlPanelFixture::BuildTestPage(wxWindow* page)
{
    wxScrolledWindow* content = MakeContentWindow(page, true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxFont font = GetAppFontForPixels(-1);
    const wxColour grey = GetTextColour();
    const int s5 = Scaled(5);
    sizer->Add(Heading(content, wxGetTranslation("Select Test"), GetForegroundColour()), 0,
               wxALL, s5);
    // The order is fixed by the code that reads the selection: OnStart takes entry 0 as the
    // address test, and StartFixtureTest takes entry 1 as the parameter test and subtracts 2 to
    // get the index of a library test macro.
    wxArrayString tests;
    tests.Add("Address Test");
    tests.Add("All Parameters (Except Skipped)");
    if (gFixtureLibrary != nullptr)
    {
        for (const wxString& name : gFixtureLibrary->GetTestMacroNames())
        {
            tests.Add(name);
        }
    }
    m_TestChoice = new wxChoice(content, TestChoiceId, wxDefaultPosition, wxDefaultSize, tests, 0,
                                wxDefaultValidator, "choice");
    m_TestChoice->SetSelection(0);
    sizer->Add(m_TestChoice, 0, wxEXPAND | wxLEFT | wxRIGHT, Scaled(4));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* start = new tsCPButton(content, StartId, wxGetTranslation("Start"));
    auto* stop = new tsCPButton(content, StopId, wxGetTranslation("Stop"));
    auto* pause = new tsCPButton(content, PauseId, wxGetTranslation("Pause"));
    // The buttons start as for a stopped test. OnStart, OnStop, OnPause and UpdateTestButtons
    // switch them later by id, so no pointers to them are kept.
    stop->Disable();
    pause->Disable();
    row->Add(start, 1, wxEXPAND | wxRIGHT, s5);
    row->Add(stop, 1, wxEXPAND | wxLEFT | wxRIGHT, s5);
    row->Add(pause, 1, wxEXPAND | wxLEFT, s5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    row = new wxBoxSizer(wxHORIZONTAL);
    auto* previous = new tsCPButton(content, PreviousId, wxGetTranslation("Previous"));
    auto* next = new tsCPButton(content, NextId, wxGetTranslation("Next"));
    previous->Disable();
    next->Disable();
    row->Add(previous, 1, wxEXPAND | wxRIGHT, s5);
    row->Add(next, 1, wxEXPAND | wxLEFT, s5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);

    auto* speedLabel = Heading(content, wxGetTranslation("Speed"), grey);
    sizer->Add(speedLabel, 0, wxEXPAND | wxTOP | wxLEFT, 5);
    // Starts at 50 in the range 1 to 100; Speed also answers 50 while there is no slider, so a
    // test runs at the same speed either way.
    m_SpeedSlider = new tsSlider(content, SpeedId, 50, 1, 100, -1, Scaled(23), false);
    SetTextForeground(m_SpeedSlider);
    m_SpeedSlider->SetFont(font);
    sizer->Add(m_SpeedSlider, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_SpeedText = new wxStaticText(content, wxID_STATIC, "50", wxDefaultPosition,
                                   wxSize(Scaled(100), Scaled(15)),
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_SpeedText->SetForegroundColour(grey);
    m_SpeedText->SetFont(font);
    sizer->Add(m_SpeedText, 0, wxEXPAND, 0);
    m_StatusText = new wxStaticText(content, wxID_STATIC, "No Test Running", wxDefaultPosition,
                                    wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_StatusText->SetForegroundColour(grey);
    wxFont larger = font;
    larger.SetPointSize(font.GetPointSize() + 2);
    m_StatusText->SetFont(larger);
    sizer->Add(m_StatusText, 0, wxEXPAND | wxTOP, Scaled(4));

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Heading(content, wxGetTranslation("Skip"), grey), 0, wxEXPAND, 0);
    row->Add(Heading(content, wxGetTranslation("Repeat"), grey), 0, wxEXPAND | wxLEFT, 7);
    sizer->Add(row, 0, wxEXPAND | wxTOP | wxLEFT, 10);
    // The index k ties a row to its parameter: the box ids are built from it, and OnSkip and
    // OnRepeat get it back by subtracting the base id. Fine parameters are counted too, so the
    // index fits GetParameterAt.
    for (int k = 0; k < m_LibFixture->GetParameterCount(); ++k)
    {
        const kbLibParameter* parameter = m_LibFixture->GetParameterAt(k);
        row = new wxBoxSizer(wxHORIZONTAL);
        wxString label = parameter->GetName();
        if (parameter->IsFine())
        {
            label += ", Fine";
        }
        // A limit of 255 leaves the label as it is. A fine Pan parameter limited to 200 reads
        // "Pan, Fine [Limit @ 200]".
        if (parameter->GetLimit() != 255)
        {
            label += wxString::Format(" [Limit @ %d]", parameter->GetLimit());
        }
        int labelBorder = 15;
        if (k < MaxTestBoxes)
        {
            auto* skip = new wxCheckBox(content, SkipBaseId + k, wxString(), wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
            skip->SetValue(parameter->IsSkip());
            // A parameter marked for repeat cannot be skipped at the same time; OnRepeat keeps to
            // the same rule when the boxes are clicked.
            skip->Enable(!parameter->IsTestSolo());
            auto* repeat = new wxCheckBox(content, RepeatBaseId + k, wxString(), wxDefaultPosition,
                                          wxDefaultSize, 0, wxDefaultValidator, "check");
            repeat->SetValue(parameter->IsTestSolo());
            row->Add(skip, 0, wxLEFT, 3);
            row->Add(repeat, 0, wxLEFT, 14);
        }
        else
        {
            // Beyond the id ranges of the boxes the parameter is listed only.
            labelBorder = 3 + 14 + 2 * 16 + 15;
        }
        auto* text = new wxStaticText(content, wxID_STATIC, label);
        text->SetForegroundColour(grey);
        text->SetFont(font);
        row->Add(text, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, labelBorder);
        sizer->Add(row, 0, wxEXPAND | wxLEFT, 10);
    }
    row = new wxBoxSizer(wxHORIZONTAL);
    auto* invert = new wxCheckBox(content, InvertId, wxString(), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "check");
    // The setting is a member of the panel, so it survives when a rebuild destroys and recreates
    // the box.
    invert->SetValue(m_Invert);
    row->Add(invert, 0, wxLEFT, 3);
    auto* invertText =
        Heading(content, wxGetTranslation("Invert All Parameters for the Parameter Test"), grey);
    row->Add(invertText, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 15);
    sizer->Add(row, 0, wxEXPAND | wxTOP | wxLEFT, 10);
    FinishContentWindow(content, sizer, false);
    PutInPage(page, content);
}

// RDM page -------------------------------------------------------------------------------

void tsControlPanelFixture::BuildRdmPage(wxWindow* page)
{
    // A content window left from an earlier build goes with its embedded panel.
    page->DestroyChildren();
    page->SetSizer(nullptr);
    // The old embedded panel was destroyed with the children above, so the pointer must not
    // outlive it.
    m_RdmPanel = nullptr;
    wxScrolledWindow* content = MakeContentWindow(page, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_RdmPanel = new tsControlPanelRdmDevice(content, true, m_Pool);
    if (m_Fixture != nullptr)
    {
        m_RdmPanel->SetRdmDevice(m_Fixture->GetMatchedRdmDevice());
    }
    sizer->Add(m_RdmPanel, 1, wxEXPAND, 0);
    FinishContentWindow(content, sizer, true);
    PutInPage(page, content);
}

void tsControlPanelFixture::UpdateRdmPage()
{
    if (m_Notebook == nullptr)
    {
        return;
    }
    wxPanel* page = m_Pages[PageRdm];
    tsRdmDevice* device = m_Fixture != nullptr ? m_Fixture->GetMatchedRdmDevice() : nullptr;
    // The RDM page is the one page that comes and goes, so a full page count means that it is in
    // the notebook.
    const bool inNotebook = m_Notebook->GetPageCount() == static_cast<std::size_t>(PageCount);
    if (device != nullptr)
    {
        if (!inNotebook)
        {
            m_Notebook->InsertPage(PageRdm, page, wxGetTranslation("RDM"), false);
            BuildRdmPage(page);
            page->Layout();
            m_Built[PageRdm] = true;
        }
        if (m_RdmPanel != nullptr)
        {
            // Also runs when the page was there already, as the new fixture may be matched with a
            // different device.
            m_RdmPanel->SetRdmDevice(device);
        }
        return;
    }
    if (inNotebook)
    {
        // Another page is opened first, so the page taken out is not the one on display.
        // RemovePage detaches the window without destroying it, and m_Pages keeps it for the next
        // fixture with a device.
        m_Notebook->SetSelection(PageBasic);
        m_Notebook->RemovePage(PageRdm);
        page->Hide();
        // The content goes now: the hidden panel must not keep a device that may be freed.
        page->DestroyChildren();
        page->SetSizer(nullptr);
        m_RdmPanel = nullptr;
        m_Built[PageRdm] = false;
    }
}

// An update passes only when the device is matched with the fixture on show and the RDM tab is
// open; updates for other devices are dropped here.
void tsControlPanelFixture::OnRdmDeviceUpdated(tsRdmDevice* device,
                                               const std::vector<std::uint8_t>* response)
{
    if (device == nullptr || m_Fixture == nullptr || m_RdmPanel == nullptr ||
        device->GetMatchedFixture() != m_Fixture || m_Notebook->GetSelection() != PageRdm)
    {
        return;
    }
    m_RdmPanel->OnRdmDeviceUpdated(device, response);
}

// Commands -------------------------------------------------------------------------------

void tsControlPanelFixture::OnRelease(wxCommandEvent&)
{
    // Builds the pages not opened yet, so the loop over m_Controls below reaches the controls of
    // all categories.
    BuildAllPages();
    // OnStop sets the state to Stopped before it calls back into OnRelease, so the second pass
    // does not enter this branch and the two methods do not call each other without end.
    if (m_RunState == TestRunState::Running)
    {
        wxCommandEvent stop;
        OnStop(stop);
    }
    // This changes what the panel displays; the loop over the selected fixtures below changes the
    // fixtures themselves. The other commands are split in the same way.
    for (const auto& control : m_Controls)
    {
        control->ShowReleased();
    }
    const int fadeMs = tsControlPanelParameter::FadeTimeMs();
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        fixture->StopTest();
        fixture->ApplyLayerAction(kActionRelease, -1, kLayerAll, fadeMs);
    }
}

void tsControlPanelFixture::OnSwitchOn(wxCommandEvent&)
{
    BuildAllPages();
    for (const auto& control : m_Controls)
    {
        control->ShowDefaultValue();
    }
    const int fadeMs = tsControlPanelParameter::FadeTimeMs();
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        // The defaults are written to the Controlled layer of the selected fixtures, the same
        // layer that Rebuild reads to decide whether a control is shown as controlled.
        fixture->ApplyLayerAction(kActionDefault, -1, tsParameterLayer::Controlled, fadeMs);
    }
}

void tsControlPanelFixture::OnGrab(wxCommandEvent&)
{
    BuildAllPages();
    // The panel can show one set of values, so they are read from the first selected fixture even
    // when several are selected.
    auto* first = m_Pool != nullptr
                      ? dynamic_cast<tsFixture*>(m_Pool->GetFirstSelected(kFixtureFilter))
                      : nullptr;
    if (first == nullptr)
    {
        return;
    }
    for (const auto& control : m_Controls)
    {
        // A control that is already controlled keeps its value; Grab fills in the others from what
        // the patched channel currently carries.
        if (control->IsControlled() || control->GetLibParameter() == nullptr)
        {
            continue;
        }
        const tsFixtureParameter* parameter =
            first->FindParameterByName(control->GetLibParameter()->GetName());
        if (parameter == nullptr)
        {
            continue;
        }
        const int value = parameter->ReadPatchedChannel(true);
        // ReadPatchedChannel answers -1 when it has no value; the control then stays as it was.
        if (value != -1)
        {
            control->ShowValue(value, this);
        }
    }
}

void tsControlPanelFixture::OnLock(wxCommandEvent&)
{
    BuildAllPages();
    // The fixtures lock their own current values first. The controls are updated afterwards from
    // the first selected fixture, so the values on display may differ from those locked in the
    // others.
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        fixture->LockAtCurrentValues();
        fixture->UpdateStatus();
    }
    auto* first = m_Pool != nullptr
                      ? dynamic_cast<tsFixture*>(m_Pool->GetFirstSelected(kFixtureFilter))
                      : nullptr;
    if (first == nullptr)
    {
        return;
    }
    for (const auto& control : m_Controls)
    {
        if (control->GetLibParameter() == nullptr)
        {
            continue;
        }
        const tsFixtureParameter* parameter =
            first->FindParameterByName(control->GetLibParameter()->GetName());
        const int value = parameter != nullptr ? parameter->ReadPatchedChannel(true) : -1;
        if (value != -1)
        {
            control->ShowControlledValue(value, this);
        }
    }
}

void tsControlPanelFixture::OnRunMacro(wxCommandEvent&)
{
    if (m_MacroChoice == nullptr || m_MacroChoice->GetCount() == 0)
    {
        return;
    }
    const wxString name = m_MacroChoice->GetStringSelection();
    int k = 0;
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        // The fixture's place in the selection, counted from 0, goes into MacroDelayFor, so the
        // start delay can differ from one fixture to the next.
        fixture->RunMacro(name, MacroDelayFor(k++), tsParameterLayer::RunningMacro);
    }
}

// Test runner ----------------------------------------------------------------------------

int tsControlPanelFixture::Speed() const
{
    // The clamp keeps the value within 1 to 100 for HomingIntervalFor and TestPeriodFor, whatever
    // the slider holds.
    return m_SpeedSlider != nullptr ? std::clamp(m_SpeedSlider->m_Value, 1, 100) : 50;
}

// Looks the window up by id among the children. On a page not built yet there is none and the call
// does nothing, so callers need not check for the page.
void tsControlPanelFixture::EnableWindow(int id, bool enable)
{
    if (wxWindow* window = FindWindow(id))
    {
        window->Enable(enable);
    }
}

void tsControlPanelFixture::SetStatus(const wxString& text, bool running)
{
    if (m_StatusText == nullptr)
    {
        return;
    }
    // Tick comes here again and again during a test; an unchanged text is not set anew, which
    // spares needless repainting.
    if (m_StatusText->GetLabel() != text)
    {
        m_StatusText->SetLabel(text);
    }
    if (running)
    {
        m_StatusText->SetForegroundColour(kRunningColour);
    }
    else
    {
        m_StatusText->SetForegroundColour(GetTextColour());
    }
}

void tsControlPanelFixture::OnStart(wxCommandEvent&)
{
    if (m_TestChoice == nullptr)
    {
        return;
    }
    if (m_TestChoice->GetSelection() == 0)
    {
        // With nothing selected there is nothing to home: the test does not start.
        if (tsControlPanelParameter::SelectedFixtures(m_Pool).empty())
        {
            return;
        }
        StartAddressTest();
    }
    else
    {
        StartFixtureTest();
    }
    // Previous and Next stay disabled at the start; OnPause enables them, since stepping by hand
    // belongs to a paused address test.
    EnableWindow(StartId, false);
    EnableWindow(StopId, true);
    EnableWindow(PauseId, true);
    if (m_StatusText != nullptr)
    {
        m_StatusText->SetForegroundColour(kRunningColour);
    }
    Refresh(false);
}

// Collects the fixtures selected now into m_HomingPool and homes the first. Later changes of the
// selection do not alter the pool, so the test works through the set it started with, less any
// objects that ForgetObject removes.
void tsControlPanelFixture::StartAddressTest()
{
    m_RunState = TestRunState::Running;
    m_TestKind = TestKind::Address;
    m_HomingElapsed = 0;
    m_HomingInterval = HomingIntervalFor(Speed());
    // The pool still holds the fixtures of the previous address test; they are released without a
    // fade before the new selection takes their place.
    for (kbObjectWithProperties* object : m_HomingPool->GetObjects())
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            fixture->ApplyLayerAction(kActionRelease, -1, kLayerAll, 0);
        }
    }
    m_HomingPool->Clear(false, false, false);
    m_HomedFixture = nullptr;
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        m_HomingPool->Add(fixture);
    }
    StepAddressTest(0);
}

// Moves the test to another fixture: 0 takes the first of the pool, a positive direction the next
// and a negative one the previous. An empty pool leaves everything as it is.
void tsControlPanelFixture::StepAddressTest(int direction)
{
    if (m_HomingPool->GetObjects().empty())
    {
        return;
    }
    tsFixture* taken = nullptr;
    if (direction == 0 || m_HomedFixture == nullptr)
    {
        taken = dynamic_cast<tsFixture*>(m_HomingPool->GetObjects().front());
    }
    else
    {
        taken = dynamic_cast<tsFixture*>(direction > 0
                                             ? m_HomingPool->GetNext(m_HomedFixture, true)
                                             : m_HomingPool->GetPrevious(m_HomedFixture, true));
        // The old fixture is released before the new one is set. If the neighbour found is the
        // same fixture, the reverse order would take away the values just applied.
        m_HomedFixture->ApplyLayerAction(kActionRelease, -1, tsParameterLayer::RunningTest, 0);
    }
    if (taken == nullptr)
    {
        return;
    }
    taken->ApplyLayerAction(kActionSecondDefault, -1, tsParameterLayer::RunningTest, 0);
    m_HomedFixture = taken;
    wxString text = wxString::Format("Homing Fixture %d @ ", static_cast<int>(taken->GetId())) +
                    taken->GetPatch().GetValueText();
    // Stepping by hand happens during a pause, so the new text gets the same prefix that OnPause
    // adds and later strips again.
    if (m_RunState == TestRunState::Paused)
    {
        text = "[Paused] " + text;
    }
    SetStatus(text, true);
}

void tsControlPanelFixture::StartFixtureTest()
{
    m_RunState = TestRunState::Running;
    m_HomingElapsed = 0;
    const int selection = m_TestChoice->GetSelection();
    const int speed = Speed();
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        fixture->SetTestPeriod(TestPeriodFor(speed));
        // Entry 1, all parameters, becomes -1, and the library test macros from entry 2 on become
        // 0, 1 and so forth.
        fixture->StartTest(selection - 2, speed, m_Invert);
    }
    if (selection == 1)
    {
        m_TestKind = TestKind::Parameter;
        // Shows in the controls what the test starts from. Without inversion, controls the user
        // has taken control of keep showing their value. The status text is not set here;
        // UpdateTestStatus fetches it from the fixture on a later Tick.
        for (const auto& control : m_Controls)
        {
            if (m_Invert)
            {
                control->ShowInvertedDefaultValue();
            }
            else if (!control->IsControlled())
            {
                control->ShowDefaultValue();
            }
        }
    }
    else
    {
        m_TestKind = TestKind::Library;
        SetStatus(m_TestChoice->GetStringSelection(), true);
    }
}

void tsControlPanelFixture::OnStop(wxCommandEvent&)
{
    // Must come first: OnRelease, called at the end, would call OnStop again if the state were
    // still Running.
    m_RunState = TestRunState::Stopped;
    SetStatus("No Test Running", false);
    EnableWindow(StartId, true);
    for (int id : {StopId, PauseId, PreviousId, NextId})
    {
        EnableWindow(id, false);
    }
    Refresh(false);
    if (m_TestKind == TestKind::Address)
    {
        if (m_HomedFixture != nullptr)
        {
            m_HomedFixture->ApplyLayerAction(kActionRelease, -1, tsParameterLayer::RunningTest, 0);
        }
        // The address test has changed just the test layer of one fixture, so values the user set
        // on other layers are kept. The other tests go on to a full release.
        return;
    }
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        fixture->StopTest();
    }
    wxCommandEvent release;
    OnRelease(release);
}

void tsControlPanelFixture::OnPause(wxCommandEvent&)
{
    // In these tests the fixtures hold the pause themselves. m_RunState stays Running, so Tick
    // keeps fetching their status text.
    if (m_TestKind != TestKind::Address)
    {
        for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
        {
            fixture->TogglePause();
        }
        UpdateTestStatus(nullptr);
        return;
    }
    if (m_RunState == TestRunState::Paused)
    {
        m_RunState = TestRunState::Running;
        if (m_StatusText != nullptr)
        {
            // Undoes the prefix: "[Paused] Homing Fixture 12 @ ..." is cut after the bracket, and
            // trimming removes the space left in front.
            wxString text = m_StatusText->GetLabel().AfterFirst(']');
            text.Trim(true).Trim(false);
            SetStatus(text, true);
        }
        EnableWindow(PreviousId, false);
        EnableWindow(NextId, false);
    }
    else if (m_RunState == TestRunState::Running)
    {
        // Tick does not count while paused and m_HomingElapsed is kept, so after resuming the
        // current fixture stays homed for the rest of its interval, not a full one.
        m_RunState = TestRunState::Paused;
        if (m_StatusText != nullptr)
        {
            SetStatus("[Paused] " + m_StatusText->GetLabel(), true);
        }
        EnableWindow(PreviousId, true);
        EnableWindow(NextId, true);
    }
}

void tsControlPanelFixture::OnPrevious(wxCommandEvent&)
{
    if (m_TestKind == TestKind::Address)
    {
        StepAddressTest(-1);
    }
}

void tsControlPanelFixture::OnNext(wxCommandEvent&)
{
    if (m_TestKind == TestKind::Address)
    {
        StepAddressTest(1);
    }
}

void tsControlPanelFixture::OnSpeed(wxCommandEvent&)
{
    const int speed = Speed();
    if (m_SpeedText != nullptr)
    {
        m_SpeedText->SetLabel(wxString::Format("%d", speed));
    }
    if (m_RunState != TestRunState::Running)
    {
        return;
    }
    if (m_TestKind == TestKind::Address)
    {
        // The time already counted is kept, so a shorter interval may be used up on the very next
        // Tick.
        m_HomingInterval = HomingIntervalFor(speed);
        return;
    }
    // The running tests keep their own time in the fixtures, so the new period has to be handed to
    // each selected one.
    for (tsFixture* fixture : tsControlPanelParameter::SelectedFixtures(m_Pool))
    {
        fixture->SetTestPeriod(TestPeriodFor(speed));
    }
}

void tsControlPanelFixture::OnInvert(wxCommandEvent&)
{
    // Toggling matches the box because the box is created with the value of m_Invert. A test
    // already running is not changed; StartFixtureTest reads the flag at the next start.
    m_Invert = !m_Invert;
}

void tsControlPanelFixture::OnSkip(wxCommandEvent& event)
{
    kbLibParameter* parameter =
        m_LibFixture != nullptr ? m_LibFixture->GetParameterAt(event.GetId() - SkipBaseId)
                                : nullptr;
    if (parameter != nullptr)
    {
        // The flag is stored in the library parameter, so it holds for all fixtures that use this
        // library fixture and outlasts the page.
        parameter->SetSkip(event.IsChecked());
    }
}

// Keeps at most one parameter marked for repeat among those with boxes. Ticking box 2 disables its
// Skip box, clears the other Repeat boxes and enables their Skip boxes; unticking it just gives
// its own Skip box back.
void tsControlPanelFixture::OnRepeat(wxCommandEvent& event)
{
    if (m_LibFixture == nullptr)
    {
        return;
    }
    const int k = event.GetId() - RepeatBaseId;
    kbLibParameter* parameter = m_LibFixture->GetParameterAt(k);
    if (!event.IsChecked())
    {
        if (parameter != nullptr)
        {
            parameter->SetTestSolo(false);
        }
        EnableWindow(SkipBaseId + k, true);
        return;
    }
    EnableWindow(SkipBaseId + k, false);
    // Parameters beyond MaxTestBoxes have no boxes, and their ids would run out of the reserved
    // range, so the loop ends there.
    const int count = std::min(m_LibFixture->GetParameterCount(), MaxTestBoxes);
    for (int i = 0; i < count; ++i)
    {
        if (i == k)
        {
            continue;
        }
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(RepeatBaseId + i)))
        {
            // SetValue on a wxCheckBox sends no event, so clearing the other boxes does not lead
            // back into this handler.
            box->SetValue(false);
        }
        EnableWindow(SkipBaseId + i, true);
        m_LibFixture->GetParameterAt(i)->SetTestSolo(false);
    }
    if (parameter != nullptr)
    {
        parameter->SetTestSolo(true);
    }
}

void tsControlPanelFixture::Tick(int elapsedMs)
{
    if (m_RunState == TestRunState::Running && m_TestKind == TestKind::Address)
    {
        m_HomingElapsed += elapsedMs;
        if (m_HomingElapsed >= m_HomingInterval)
        {
            StepAddressTest(1);
            // The count restarts from 0 and the excess is dropped: with an interval of 1000 ms and
            // ticks of 300 ms, a step comes on every fourth tick, at 1200 ms.
            m_HomingElapsed = 0;
        }
    }
    // The status text lives on the Test page, so there is nothing to refresh until that page is
    // built.
    if (m_Built[PageTest] && m_RunState == TestRunState::Running)
    {
        UpdateTestStatus(nullptr);
    }
}

void tsControlPanelFixture::UpdateTestStatus(tsFixture* fixture)
{
    if (fixture == nullptr)
    {
        fixture = m_Fixture;
    }
    if (fixture == nullptr)
    {
        return;
    }
    // During an address test StepAddressTest writes the status text. The fixture's own test text
    // must not replace it, as it would on the next Tick for a fixture taking part.
    if (m_RunState != TestRunState::Stopped && m_TestKind == TestKind::Address &&
        m_HomingPool->Contains(fixture))
    {
        return;
    }
    const wxString text = fixture->GetTestStatusText();
    if (text.empty())
    {
        SetStatus("No Test Running", false);
    }
    else
    {
        SetStatus(text, true);
    }
}

void tsControlPanelFixture::UpdateTestButtons(tsFixture* fixture)
{
    // The Next button serves as the sign that the Test page is built; without the page there are
    // no buttons to set.
    if (FindWindow(NextId) == nullptr || fixture == nullptr)
    {
        return;
    }
    // The fixture's own status text decides, not m_RunState: after a change of selection the
    // fixture on show may be testing although this panel did not just start it, or the other way
    // round.
    const bool testing = !fixture->GetTestStatusText().empty();
    EnableWindow(StartId, !testing);
    EnableWindow(StopId, testing);
    EnableWindow(PauseId, testing);
    EnableWindow(PreviousId, false);
    EnableWindow(NextId, false);
    UpdateTestStatus(fixture);
}

// Notebook and updates -------------------------------------------------------------------

void tsControlPanelFixture::OnPageChanging(wxAuiNotebookEvent& event)
{
    // The flag keeps the calls in pairs: a second changing event before the change is complete
    // must not freeze again, because OnPageChanged thaws once.
    if (!m_Frozen)
    {
        m_Frozen = true;
        Freeze();
    }
    event.Skip();
}

void tsControlPanelFixture::OnPageChanged(wxAuiNotebookEvent& event)
{
    const int page = m_Notebook->GetSelection();
    if (m_LibFixture != nullptr && page >= 0 && page < PageCount)
    {
        BuildPage(page);
        // Controls built just now do not know the fixture's values yet. Those built earlier are
        // refreshed in the same pass, as values may have changed while their page was hidden.
        if (m_Fixture != nullptr)
        {
            for (const auto& control : m_Controls)
            {
                control->UpdateFromFixture(m_Fixture, this);
            }
        }
    }
    // Thawed last, so the page appears with its controls built and filled in instead of growing
    // before the user's eyes.
    if (m_Frozen)
    {
        m_Frozen = false;
        Thaw();
    }
    event.Skip();
}

// wxWidgets sends this event again and again when the program is idle, so the release buttons
// follow the state of their controls without a call at every place that changes it.
void tsControlPanelFixture::OnUpdateUI(wxUpdateUIEvent& event)
{
    for (const auto& control : m_Controls)
    {
        control->UpdateReleaseButton(false);
    }
    event.Skip();
}
