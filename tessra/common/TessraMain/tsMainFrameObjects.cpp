// tsMainFrame: the commands that add objects through their wizards (fixtures, universes,
// network items, auto groups, panels and tabs), the library's personality update and Set
// Password.
#include <algorithm>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/filename.h>

#include "Canvas/tsCanvas.h"
#include "Canvas/tsFilterCanvas.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/tsFixtureWizard.h"
#include "Dialog/tsMultiStringDialog.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbColorProperty.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Socket/tsAcnSocket.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsObjectWizards.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "platform/Cp1252.h"

namespace
{
// One prompt is shared by SetPasswordPrompt, which replaces it through this reference, and
// OnSetPassword, which reads it. While it is empty, OnSetPassword falls back to AskPasswords.
tsMainFrame::PasswordPrompt& InstalledPasswordPrompt()
{
    static tsMainFrame::PasswordPrompt prompt;
    return prompt;
}

// Returns the old and the new password in the order of the two labels, or nothing when the dialog
// is cancelled. The texts are unchecked here; PasswordFault judges them afterwards.
std::optional<std::pair<wxString, wxString>> AskPasswords(wxWindow* parent)
{
    wxArrayString labels;
    labels.Add(_("Old Password"));
    labels.Add(_("New Password"));
    tsMultiStringDialog dialog(parent, wxID_ANY, _("Set Password  (max 8 characters)"), labels,
                               true);
    const int result = dialog.ShowModal();
    const wxArrayString values = dialog.GetValues();
    // Cleared before the result is looked at, so the fields are emptied after Cancel as well.
    dialog.ClearValues();
    if (result != wxID_OK || values.size() != 2)
    {
        return std::nullopt;
    }
    return std::make_pair(values[0], values[1]);
}

/// Empty when the device can store the text, else the reason for the field's refusal.
wxString PasswordFault(const wxString& text, bool old)
{
    // The limit is in bytes but the length counts characters. The two agree for each text that
    // also passes the next test, since Windows-1252 stores one byte per character.
    if (text.length() > tsVEKNode::PasswordMaxBytes)
    {
        return old ? _("Old Password to long") : _("New Password to long");
    }
    // The device stores Windows-1252 bytes: any other character would reach it as '?'.
    const std::string utf8 = text.ToStdString(wxConvUTF8);
    // The text is converted there and back, and a difference shows a loss. A euro sign has a
    // Windows-1252 code and returns unchanged, while a Cyrillic letter comes back as something
    // else and is refused.
    if (platform::Cp1252ToUtf8(platform::Utf8ToCp1252(utf8)) != utf8)
    {
        return old ? _("Old Password holds a character that the node cannot store")
                   : _("New Password holds a character that the node cannot store");
    }
    return wxString();
}

// The start positions of new objects lie partly outside a plan view centred on the origin: a
// plan view of the tab panel (the shown page, else the first) that does not show all of a
// wizard's new objects moves its centre to theirs, at the zoom it has.
void BringIntoView(wxWindow* tabPanel, const std::vector<kbCanvasObjectWithProperties*>& objects)
{
    auto* notebook = dynamic_cast<wxAuiNotebook*>(tabPanel);
    if (notebook == nullptr || objects.empty())
    {
        return;
    }
    auto* plan = dynamic_cast<tsFilterCanvas*>(notebook->GetCurrentPage());
    // The search runs only while no plan is found, so a plan view on the shown page wins over an
    // earlier page, and the page the user looks at is the one that moves.
    for (size_t i = 0; plan == nullptr && i < notebook->GetPageCount(); ++i)
    {
        plan = dynamic_cast<tsFilterCanvas*>(notebook->GetPage(i));
    }
    tsCanvas* view = plan != nullptr ? plan->GetView() : nullptr;
    const wxSize size = view != nullptr ? view->GetClientSize() : wxSize();
    // A view without an area, or no view at all, has no visible range to compare with, so nothing
    // is scrolled.
    if (size.x <= 0 || size.y <= 0)
    {
        return;
    }
    // An object's cell is about 50 units from its position.
    constexpr double cell = 50.0;
    // The box starts at the first object's bare position and the loop widens it by one cell on
    // each side. A single object at (100, 100) gives 50 to 150 on both axes; a second one at (300,
    // 100) stretches the right edge to 350.
    double left = objects.front()->GetX();
    double right = left;
    double top = objects.front()->GetY();
    double bottom = top;
    for (const kbCanvasObjectWithProperties* object : objects)
    {
        left = std::min(left, object->GetX() - cell);
        right = std::max(right, object->GetX() + cell);
        top = std::min(top, object->GetY() - cell);
        bottom = std::max(bottom, object->GetY() + cell);
    }
    // Two opposite corners of the window in canvas units. The test below takes their smaller and
    // larger values, so it holds whichever way the canvas axes run.
    const wxRealPoint a = view->PixelToCanvas(0, 0);
    const wxRealPoint b = view->PixelToCanvas(size.x, size.y);
    if (left >= std::min(a.x, b.x) && right <= std::max(a.x, b.x) && top >= std::min(a.y, b.y) &&
        bottom <= std::max(a.y, b.y))
    {
        return;
    }
    // ScrollBy takes a distance, so the view's present centre is subtracted from the middle of the
    // box. A box from 50 to 350 has its middle at 200; a view centred on 120 moves by 80.
    view->ScrollBy(static_cast<float>((left + right) / 2 - view->GetViewX()),
                   static_cast<float>((top + bottom) / 2 - view->GetViewY()), 0);
}

// Selected once in the pool: the panes (Properties, Control) listen to the pool's objects, so
// an object selected before it joins is highlighted but shown by none of them.
void AddSelected(kbPool& pool, kbObjectWithProperties* object, bool notify)
{
    // A mark made before it joined is dropped silently, so the selection below is a change.
    object->SetSelected(false, false);
    // The pool owns the object only when Add succeeds. A refused object is deleted here, so
    // callers must ask the pool with Contains before they use their pointer again.
    if (!pool.Add(object, notify))
    {
        delete object;
        return;
    }
    object->SetSelected(true, true);
}
} // namespace

void tsMainFrame::SetPasswordPrompt(PasswordPrompt prompt)
{
    InstalledPasswordPrompt() = std::move(prompt);
}

// The index counts from 0 and the result begins with a space, ready to follow a name. Index 0
// gives " 1" in the number style. In letter style index 25 gives n = 26, hence "Z" and a rest of
// 0; index 27 gives n = 28, hence "B" with a rest of 1, which puts "A" in front: " AB".
wxString tsMainFrame::UniverseNameSuffix(int index, int style)
{
    if (style != 1)
    {
        return wxString::Format(" %d", index + 1);
    }
    // Letters count on past "Z" as "AA" and past "ZZ" as "AAA": bijective base 26.
    wxString letters;
    // The last letter comes first, so each further one is prepended. Taking 1 off before dividing
    // is what makes 26 a "Z" instead of a carry into a second letter.
    for (long n = static_cast<long>(index) + 1; n > 0; n = (n - 1) / 26)
    {
        letters.Prepend(wxUniChar(static_cast<int>('A' + (n - 1) % 26)));
    }
    return " " + letters;
}

bool tsMainFrame::HasFixtureWizard() const
{
    // True once a wizard function is installed; the matching command does nothing while it is
    // empty. The same holds for the three queries below.
    return bool(tsObjectWizards::Installed().fixture);
}

bool tsMainFrame::HasUniverseWizard() const
{
    return bool(tsObjectWizards::Installed().universe);
}

bool tsMainFrame::HasNetworkItemWizard() const
{
    return bool(tsObjectWizards::Installed().networkItems);
}

bool tsMainFrame::HasAutoGroupWizard() const
{
    return bool(tsObjectWizards::Installed().autoGroups);
}

// Finds the library, runs the wizard, checks the ID range and then adds either the wizard's own
// fixture or a series of copies of it, with a group if one was named. Everything that can refuse
// the command comes before DeselectAll, so a cancelled or refused run leaves the selection as it
// was.
void tsMainFrame::OnAddFixture(wxCommandEvent&)
{
    const auto& run = tsObjectWizards::Installed().fixture;
    if (!run)
    {
        return;
    }
    const wxString library = gSettings.FixtureLibraryLocation;
    if (!wxFileName::FileExists(library) && gFixtureLibrary != nullptr)
    {
        gFixtureLibrary->FindLibrary(library);
    }
    // The setting is read afresh instead of the copy taken above, so a location changed by the
    // search counts.
    if (!wxFileName::FileExists(gSettings.FixtureLibraryLocation))
    {
        // A first start without a library: tell the user where one comes from.
        kbShowMessage(
            _("You need to have a Fixture Library to add Fixtures.") + "\n\n" +
                wxString::Format(
                    _("No library was found at %s.\n"
                      "To get one, use Utilities > Update Fixture Library (its download address is "
                      "set on the Paths page of the Preferences), Utilities > Import GDTF Fixture, "
                      "or make one with Quillbook (Utilities > Open Quillbook) and choose its "
                      "fixture.txt on the Paths page."),
                    gSettings.FixtureLibraryLocation),
            _("Message"), wxOK | wxCENTRE);
        return;
    }
    std::optional<tsFixtureWizardResult> result = run(this);
    if (!result || result->fixture == nullptr)
    {
        return;
    }
    // A run past the fixture ID range is refused rather than wrapped round to 1.
    const int count = std::max(0, result->count);
    wxString refusal;
    if (!tsFixtureWizard::FitsIdRange(static_cast<int>(result->fixture->GetId()), count, &refusal))
    {
        kbShowMessage(refusal, _("Message"), wxOK | wxCENTRE);
        return;
    }
    m_Show->Pool().DeselectAll(true);
    std::vector<int> ids;
    std::vector<kbCanvasObjectWithProperties*> placed;
    if (count == 1)
    {
        // Ownership leaves the result here and passes to AddSelected, which may delete the
        // fixture. Its ID and its place in the list are therefore noted before that call.
        tsFixture* fixture = result->fixture.release();
        placed.push_back(fixture);
        ids.push_back(static_cast<int>(fixture->GetId()));
        fixture->GetPatch().SetPatchTexts(result->patch, nullptr);
        fixture->UpdatePatch();
        const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Fixture);
        fixture->SetPosition(at.x, at.y, false);
        AddSelected(m_Show->Pool(), fixture, true);
    }
    else
    {
        // The copies are added inside one pool update, closed by EndUpdate only after the group
        // has joined too.
        m_Show->Pool().BeginUpdate();
        // In a series the wizard's fixture serves only as the pattern: it stays owned by the
        // result and does not enter the pool.
        tsFixture* templ = result->fixture.get();
        tsFixture* previous = nullptr;
        bool patchFailed = false;
        for (int i = 0; i < count; ++i)
        {
            auto copy = std::make_unique<tsFixture>();
            copy->CopyFrom(templ, nullptr, i, templ->GetId());
            copy->SetFixtureName(copy->GetFixtureName());
            // Each copy is patched with reference to the one before it; the first has none and
            // gets null. After the first failure the later copies are added without patch texts,
            // so the warning appears once and not for each of them.
            if (!patchFailed && !result->patch.empty() &&
                !copy->GetPatch().SetPatchTexts(result->patch,
                                                previous != nullptr ? &previous->GetPatch()
                                                                    : nullptr))
            {
                patchFailed = true;
                kbShowMessage(_("Could not patch all fixtures.\nThe last fixture is patched "
                                "eventhough there is not enough space for the complete fixture."),
                              _("Warning"), wxOK | wxCENTRE);
            }
            copy->UpdatePatch();
            const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Fixture);
            copy->SetPosition(at.x, at.y, false);
            copy->SetSelected(true, true);
            ids.push_back(static_cast<int>(copy->GetId()));
            // The copy is still held by its smart pointer, so a refusal ends the series and frees
            // it. The fixtures added before it stay, and the break still leads to EndUpdate.
            if (!m_Show->Pool().Add(copy.get(), false))
            {
                break;
            }
            placed.push_back(copy.get());
            // Released only now that the pool has taken the fixture; the pointer then serves as
            // the patch reference for the next copy.
            previous = copy.release();
        }
    }
    if (!result->group.empty())
    {
        auto* group = new tsGroup(result->group, ids);
        kbObjectWithPropertiesPool groups;
        m_Show->Pool().GetObjectsOfType(&groups, "Group");
        // The number is chosen among the groups already in the pool, so it must be set before the
        // new group joins them.
        group->SetId(tsGroup::GetNextFreeId(groups));
        if (!m_Show->Pool().Add(group, count == 1))
        {
            delete group;
        }
    }
    if (count != 1)
    {
        m_Show->Pool().EndUpdate(false);
    }
    // A single fixture the pool refused is gone by now.
    if (count != 1 || m_Show->Pool().Contains(placed.front()))
    {
        // The test on count comes first because a series may have placed nothing, and an empty
        // list has no front; BringIntoView itself returns on an empty list.
        BringIntoView(GetTabPanel(), placed);
    }
}

// The wizard may return several items, which are added one at a time, each at a position of its
// own. An empty list leaves the selection alone.
void tsMainFrame::OnAddNetworkItem(wxCommandEvent&)
{
    const auto& run = tsObjectWizards::Installed().networkItems;
    if (!run)
    {
        return;
    }
    std::vector<std::unique_ptr<tsNetworkItem>> items = run(this);
    // The new items become the selection, as a new fixture does.
    if (!items.empty() && items.front() != nullptr)
    {
        m_Show->Pool().DeselectAll(true);
    }
    std::vector<kbCanvasObjectWithProperties*> placed;
    for (std::unique_ptr<tsNetworkItem>& item : items)
    {
        if (item == nullptr)
        {
            break;
        }
        const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::NetworkItem);
        item->SetPosition(at.x, at.y, false);
        tsNetworkItem* added = item.release();
        AddSelected(m_Show->Pool(), added, true);
        // AddSelected has deleted the item if the pool refused it, so only an item found in the
        // pool may go on to BringIntoView, which reads its position.
        if (m_Show->Pool().Contains(added))
        {
            placed.push_back(added);
        }
    }
    BringIntoView(GetTabPanel(), placed);
}

void tsMainFrame::OnAddUniverse(wxCommandEvent&)
{
    AddUniversesFromWizard(this);
}

// Adds one universe as the wizard made it, or builds a numbered series from it. The parent is a
// parameter so that the wizard can open above a window other than this one.
void tsMainFrame::AddUniversesFromWizard(wxWindow* parent)
{
    const auto& run = tsObjectWizards::Installed().universe;
    if (!run)
    {
        return;
    }
    std::optional<tsUniverseWizardResult> result = run(parent, tsUniverseWizardOffer{});
    if (!result || result->universe == nullptr)
    {
        return;
    }
    // The new universes become the selection, as a new fixture does.
    m_Show->Pool().DeselectAll(true);
    // A count of 0 or less is treated like 1: the wizard's universe itself is added, with no
    // suffix on its name.
    if (result->count <= 1)
    {
        tsUniverse* universe = result->universe.release();
        const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Universe);
        universe->SetPosition(at.x, at.y, false);
        AddSelected(m_Show->Pool(), universe, true);
        if (m_Show->Pool().Contains(universe))
        {
            BringIntoView(GetTabPanel(), {universe});
        }
        return;
    }
    tsUniverse* templ = result->universe.get();
    const int type = templ->GetUniverseType();
    const std::int64_t first = templ->GetId();
    const int style = gSettings.UniverseEnumerateStyle.Get();
    std::vector<std::unique_ptr<tsUniverse>> made;
    // IDs run on from the template's number while the suffixes count from the start: with first =
    // 10, a count of 3 gives IDs 10, 11 and 12 with " 1", " 2" and " 3" in the number style. The
    // first number not valid for the type ends the series, and the universes made so far are still
    // added.
    for (int i = 0; i < result->count; ++i)
    {
        if (!IsValidUniverse(first + i, type))
        {
            break;
        }
        auto universe = std::make_unique<tsUniverse>();
        universe->CopyValuesFrom(templ);
        universe->SetName(universe->GetName() + UniverseNameSuffix(i, style));
        universe->SetUniverseNumber(static_cast<std::uint32_t>(first + i));
        made.push_back(std::move(universe));
    }
    // The template is handed over along with the copies because AddNewUniverses must choose the
    // moment of its end; templ must not be used after this line.
    AddNewUniverses(made, std::move(result->universe));
}

// Works like AddUniversesFromWizard, but offers the wizard a count and a first number, and lets
// tsImportRun make the universes. It returns the notes of that step; an empty list also comes back
// when no wizard is installed or it is cancelled.
wxArrayString tsMainFrame::AddImportUniversesFromWizard(wxWindow* parent, int count, int first)
{
    const auto& run = tsObjectWizards::Installed().universe;
    if (!run)
    {
        return {};
    }
    std::optional<tsUniverseWizardResult> result = run(parent, tsUniverseWizardOffer{count, first});
    if (!result || result->universe == nullptr)
    {
        return {};
    }
    // The numbers the wizard asked for, as a patch list counts them: each universe gets the
    // ID of its number and the program's name for it, so that the name never reads as
    // another number than the ID.
    const tsUniverse& templ = *result->universe;
    const int chosen = tsImportRun::ImportNumberOf(templ);
    std::vector<int> numbers;
    // At least one number is made, even for a count of 0. A chosen number of 5 with a count of 3
    // gives 5, 6 and 7.
    for (int i = 0; i < std::max(1, result->count); ++i)
    {
        numbers.push_back(chosen + i);
    }
    wxArrayString notes;
    std::vector<std::unique_ptr<tsUniverse>> made =
        tsImportRun::MakeImportUniverses(numbers, templ.GetUniverseType(), notes);
    m_Show->Pool().DeselectAll(true);
    AddNewUniverses(made, std::move(result->universe));
    return notes;
}

// Colours, places, selects and adds the universes within one pool update. Each one the pool
// accepts is released from the given list, leaving a null pointer there; the others remain the
// list's and are freed with it.
void tsMainFrame::AddNewUniverses(std::vector<std::unique_ptr<tsUniverse>>& made,
                                  std::unique_ptr<tsUniverse> templ)
{
    std::vector<kbCanvasObjectWithProperties*> placed;
    m_Show->Pool().BeginUpdate();
    tsUniverse* firstAdded = nullptr;
    for (std::unique_ptr<tsUniverse>& universe : made)
    {
        // The colour counter is shared beyond this call, so the next batch goes on in the palette
        // where this one stopped.
        if (auto* colour = dynamic_cast<kbColorProperty*>(universe->FindPropertyByLabel("Universe Color")))
        {
            colour->SetValue(GetPaletteColour(gNextUniverseColour++));
        }
        universe->ApplyType();
        const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Universe);
        universe->SetPosition(at.x, at.y, false);
        universe->SetSelected(true, true);
        // The smart pointer keeps the universe until the pool has accepted it. A refusal ends the
        // loop by break and not by return, so the steps after it, EndUpdate among them, still run
        // for those already added.
        if (!m_Show->Pool().Add(universe.get(), true))
        {
            break;
        }
        tsUniverse* added = universe.release();
        placed.push_back(added);
        if (firstAdded == nullptr)
        {
            firstAdded = added;
        }
    }
    // The template's end leaves the group of its number, which the first universe may share.
    templ.reset();
    if (firstAdded != nullptr && firstAdded->GetUniverseType() == 0 && m_Network.Acn() != nullptr)
    {
        m_Network.Acn()->JoinUniverse(firstAdded->GetId());
    }
    m_Show->Pool().EndUpdate(false);
    BringIntoView(GetTabPanel(), placed);
}

void tsMainFrame::OnAutoGenerateGroups(wxCommandEvent&)
{
    if (const auto& run = tsObjectWizards::Installed().autoGroups)
    {
        run(this);
    }
}

// Works in three steps on one list of fixtures: clear the value layers of all, load the library's
// fixtures once, then create the parameters of each. Loading lies between the two passes so that
// no parameters are created before the library has been read.
void tsMainFrame::OnUpdateIncludedFixtures(wxCommandEvent&)
{
    m_Show->Pool().DeselectAll(true);
    kbObjectWithPropertiesPool fixtures;
    m_Show->Pool().GetObjectsOfType(&fixtures, "Fixture");
    // Every value layer but a running macro, at once.
    for (kbObjectWithProperties* object : fixtures)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            for (const int layer : {tsParameterLayer::Controlled, tsParameterLayer::Locked,
                                    tsParameterLayer::RunningTest, tsParameterLayer::Highlight})
            {
                fixture->ApplyLayerAction(0, -1, layer, 0);
            }
        }
    }
    if (gFixtureLibrary != nullptr)
    {
        gFixtureLibrary->LoadAllFixtures();
    }
    for (kbObjectWithProperties* object : fixtures)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            fixture->CreateParameters();
        }
    }
}

// Programs the selected nodes that are online and skips every other selected object. The passwords
// are asked for only when the first such node is reached, so a selection without one opens no
// dialog.
void tsMainFrame::OnSetPassword(wxCommandEvent&)
{
    kbObjectWithPropertiesPool selected;
    m_Show->Pool().GetSelectedObjects(&selected, wxString());
    wxString oldPassword;
    wxString newPassword;
    for (kbObjectWithProperties* object : selected)
    {
        auto* node = dynamic_cast<tsVEKNode*>(object);
        if (node == nullptr || node->GetStatus() != tsNetworkItemStatus::Online)
        {
            continue;
        }
        if (oldPassword.empty() && newPassword.empty())
        {
            const PasswordPrompt& prompt = InstalledPasswordPrompt();
            const auto answer = prompt ? prompt(this) : AskPasswords(this);
            if (!answer)
            {
                // Leaves the whole command: at the first node nothing has been programmed yet, so
                // Cancel changes no device.
                return;
            }
            // The old password is tested first.
            for (const bool old : {true, false})
            {
                // Both texts are tested before either is kept, so a fault in the new password also
                // stops the command before any node is given the pair.
                const wxString fault = PasswordFault(old ? answer->first : answer->second, old);
                if (!fault.empty())
                {
                    kbShowMessage(fault, _("Message"), wxOK | wxCENTRE);
                    return;
                }
            }
            oldPassword = answer->first;
            newPassword = answer->second;
        }
        // The access password setting takes the new one when the device accepts it.
        node->StartPasswordProgramming(oldPassword, newPassword);
    }
}

bool tsMainFrame::HasTabWizard() const
{
    return tsTabPanel::HasTabWizard();
}

// The panel is created first, hidden, because the wizard that fills it is the panel's own method.
// It joins the window's panes only once it has a page.
void tsMainFrame::OnAddPanel(wxCommandEvent&)
{
    auto* panel = new tsTabPanel(this, wxID_ANY, "1000");
    panel->Hide();
    const std::size_t before = panel->GetPageCount();
    panel->AddPageWithWizard();
    // An unchanged page count is the sign that the wizard added nothing; the panel is then
    // destroyed without having been shown.
    if (panel->GetPageCount() == before)
    {
        panel->Destroy();
        return;
    }
    // Named like no other tab panel, itself aside.
    panel->SetName(wxString());
    // The free name is looked for among this window's children, and the new panel is already one
    // of them; hence its own name is emptied first.
    panel->SetName(GetFreeTabPanelName(GetChildren()));
    AddFloatingPane(panel);
}

void tsMainFrame::OnAddTab(wxCommandEvent&)
{
    // Walks from the focused window up through its parents and stops at this window. The innermost
    // tab panel on the way gets the new page; with no focus, or with the focus outside a tab
    // panel, nothing happens.
    for (wxWindow* window = wxWindow::FindFocus(); window != nullptr && window != this;
         window = window->GetParent())
    {
        if (auto* panel = dynamic_cast<tsTabPanel*>(window))
        {
            panel->AddPageWithWizard();
            return;
        }
    }
}
