// tsFixture as the user sees it: its context menu and commands, the report rows, the plan-view
// symbol and details, and the cells of the fixture view.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/pen.h>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Theme/tsScaledGraphics.h"
#include "platform/HookSlot.h"

namespace
{
// Each slot pairs a name with a test of whether that Presentation callback is set. The test looks
// it up when it runs, so it sees callbacks installed later through SetPresentation.
const platform::HookSlot kOpenViewSlot("tsFixture::Presentation.openView",
                                       [] { return bool(tsFixture::GetPresentation().openView); });
const platform::HookSlot kReplaceWizardSlot(
    "tsFixture::Presentation.replaceWizard",
    [] { return bool(tsFixture::GetPresentation().replaceWizard); });
const platform::HookSlot kSceneWizardSlot(
    "tsFixture::Presentation.sceneWizard",
    [] { return bool(tsFixture::GetPresentation().sceneWizard); });

// Font size of the fixture view, whose rows are 17 units high.
constexpr int kFontPixels = 12;

// The zoom limits below divide by this result, so a factor that is zero or negative is replaced by
// 1.
double DisplayScale()
{
    return gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
}

// The first characters of text that fit room when its width passes limit, then "..".
wxString CutFixtureText(const wxString& text, double width, double limit, double room)
{
    // Written as a negated comparison so that a width that is not a number also returns the text
    // whole. The second test keeps the division below from a zero width.
    if (!(width > limit) || width <= 0.0)
    {
        return text;
    }
    // Estimates from the average character width: 20 characters measuring 100 with room for 50
    // keep 20 * 50 / 100 = 10, followed by the two dots.
    const double keep = std::trunc(static_cast<double>(text.length()) * room / width);
    return text.Left(keep > 0.0 ? static_cast<std::size_t>(keep) : 0) + "..";
}

// The commands below act on this list. Without a pool it is empty and they change nothing; the
// cast drops any object that matches the filter but is not a fixture.
std::vector<tsFixture*> SelectedFixtures()
{
    std::vector<tsFixture*> fixtures;
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return fixtures;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    for (kbObjectWithProperties* object : selected)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            fixtures.push_back(fixture);
        }
    }
    return fixtures;
}

wxString LibraryTitle(const kbLibFixture& library)
{
    return library.GetManufacturer() + " " + library.GetName() + " " + library.GetMode();
}

// A channel value of the parameter at that library index; -1 when it has none.
int CurrentValueAt(const tsFixture& fixture, int index)
{
    const tsFixtureParameter* parameter = fixture.GetParameterAt(index);
    return parameter != nullptr ? parameter->GetBoundChannelValue() : -1;
}
} // namespace

// The static is built on first use, so it can be reached during static initialisation in whatever
// order the source files are set up.
tsFixture::Presentation& tsFixture::GetPresentation()
{
    static Presentation presentation;
    return presentation;
}

// Replaces the whole set: a callback left empty in the new one is gone, and its command then does
// nothing.
void tsFixture::SetPresentation(Presentation presentation)
{
    GetPresentation() = std::move(presentation);
}

// Menu and commands.

void tsFixture::AddMenuItems(wxMenu* menu)
{
    // Items appear only on a selected fixture, because several of the commands work on the whole
    // selection and not just on the fixture that was clicked.
    if (menu == nullptr || !IsSelected())
    {
        return;
    }
    menu->Append(IdCreateGroup, _("Create Group"), _("Create a group from the selected fixture(s)"));
    menu->Append(IdCreateScene, _("Create Scene"),
                 _("Create a scene from the current output with the selected fixture(s)"));
    menu->Append(IdDuplicate, _("Duplicate Fixture"), _("Duplicate the selected fixture"));
    menu->Append(IdReplace, _("Replace Fixture(s)"), _("Replace fixture(s) with another fixture"));
    menu->Append(IdUseLocalLibrary, _("Use Fixture(s) from local Fixture Library"),
                 _("Replace fixture(s) included in the .tsl file with the fixture from the local "
                   "Fixture Library"));
    if (m_MatchedRdmDevice != nullptr)
    {
        menu->Append(IdSelectRdmDevice, _("Select matched RDM Device"),
                     _("Select the RDM device matched to this fixture"));
    }
    // Depends on the stored UID text and the setting, not on a matched device, so a remembered
    // match can be removed while the device is absent.
    if (gSettings.SaveRDMMatch.Get() && !m_RdmUidText.GetValue().empty())
    {
        menu->Append(IdRemoveRdmDevice, _("Remove matched RDM Device"),
                     _("Remove the RDM device matched to this fixture"));
    }
}

// arg must be the parent window for the dialogs, passed as a wxWindow pointer; the cast cannot
// check it.
void tsFixture::OnMenuCommand(wxCommandEvent& event, void* arg)
{
    auto* parent = static_cast<wxWindow*>(arg);
    switch (event.GetId())
    {
    case IdCreateGroup:
        tsGroup::CreateGroupFromFixtures(parent);
        break;
    case IdDuplicate:
        Duplicate();
        break;
    case IdReplace:
    {
        const auto& run = GetPresentation().replaceWizard;
        if (!run)
        {
            break;
        }
        const wxString title =
            m_LibraryFixture != nullptr ? _("Replace ") + LibraryTitle(*m_LibraryFixture) : wxString();
        // The wizard's fixture only serves as a template for the selected ones. It is owned here
        // and destroyed when the case ends.
        std::unique_ptr<tsFixture> replacement = run(parent, title);
        if (replacement != nullptr)
        {
            ReplaceSelectedFixtures(*replacement, m_LibraryFixture);
        }
        break;
    }
    case IdUseLocalLibrary:
        UseLocalLibraryForSelected();
        break;
    case IdSelectRdmDevice:
        SelectMatchedRdmDevice();
        break;
    case IdRemoveRdmDevice:
        RemoveSelectedRdmMatches();
        break;
    case IdCreateScene:
    {
        const auto& run = GetPresentation().sceneWizard;
        kbObjectWithProperties* scene = run ? run(parent) : nullptr;
        kbPool* pool = tsFixtureContext::Get().GetPool();
        // The pool takes over the scene when Add succeeds. With no pool, or when Add refuses it,
        // the scene still belongs to this code and is deleted.
        if (scene != nullptr && (pool == nullptr || !pool->Add(scene, true)))
        {
            delete scene;
        }
        break;
    }
    default:
        break;
    }
}

// Changes the three texts only; the bound library fixture and the parameters stay as they are.
void tsFixture::SetTypeNames(const wxString& manufacturer, const wxString& type,
                             const wxString& mode)
{
    m_Manufacturer.SetValue(manufacturer);
    m_Type.SetValue(type);
    m_Mode.SetValue(mode);
}

tsFixture* tsFixture::Duplicate()
{
    auto copy = std::make_unique<tsFixture>();
    copy->CopyFrom(this, nullptr, 1, 0);
    copy->SetFixtureName(GetFixtureName());
    copy->UpdatePatch();
    // Shifted by 25 both ways so that the copy does not cover the original.
    copy->SetPosition(static_cast<float>(GetX() + 25), static_cast<float>(GetY() + 25), false);
    kbPool* pool = tsFixtureContext::Get().GetPool();
    // The pool gets the raw pointer while copy still owns it. Ownership is let go only after Add
    // has succeeded; on failure the copy is deleted on return and the caller gets null.
    if (pool == nullptr || !pool->Add(copy.get(), true))
    {
        return nullptr;
    }
    return copy.release();
}

// The patch text has to be read before SetLibraryFixture, which sets up the parts of the new type,
// and put back after it. UpdatePatch comes last so that it works on the restored text.
void tsFixture::RebindKeepingPatch(kbLibFixture* library)
{
    // The patch text survives the new parts: "|" separates parts in the shown text, "," in
    // the text SetPatchTexts reads.
    wxString patch = m_Patch.GetValueText();
    patch.Replace("|", ",");
    SetLibraryFixture(library);
    m_Patch.SetPatchTexts(patch, nullptr);
    UpdatePatch();
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
}

void tsFixture::ReplaceSelectedFixtures(const tsFixture& replacement, const kbLibFixture* previous)
{
    kbLibFixture* library = replacement.GetLibraryFixture();
    // Compares once, with the type of the fixture whose menu was used, not with the type of each
    // selected fixture. It only warns; the replacement goes on.
    if (previous != nullptr && library != nullptr &&
        previous->GetParameterCount() < library->GetParameterCount())
    {
        kbShowMessage(_("The new fixture has more parameters than the original fixture.\nPlease "
                        "check the patch for overlapping channels"),
                      _("Warning"), wxOK | wxCENTRE);
    }
    for (tsFixture* fixture : SelectedFixtures())
    {
        // Each fixture keeps its own patch, taken before the rebind, with "a|b" turned into "a,b"
        // for SetPatchTexts.
        wxString patch = fixture->m_Patch.GetValueText();
        patch.Replace("|", ",");
        fixture->SetLibraryFixture(library);
        // The name is copied along with the type texts, so all the selected fixtures end up with
        // the same name.
        fixture->m_Name.SetValue(replacement.m_Name.GetValue());
        fixture->m_Manufacturer.SetValue(replacement.m_Manufacturer.GetValue());
        fixture->m_Type.SetValue(replacement.m_Type.GetValue());
        fixture->m_Mode.SetValue(replacement.m_Mode.GetValue());
        fixture->m_Patch.SetPatchTexts(patch, nullptr);
        fixture->UpdatePatch();
        fixture->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    }
}

// Works in two passes: the first refreshes each library type in use, the second rebinds every
// selected fixture of a refreshed type. Messages wait until the end, so there is at most one of
// each kind however many fixtures are selected.
void tsFixture::UseLocalLibraryForSelected()
{
    if (gFixtureLibrary == nullptr)
    {
        return;
    }
    // Each type is checked once; the refresh keeps the type's object, so fixtures bound to it
    // are rebound to build their parameters and patch parts again.
    std::map<kbLibFixture*, int> refreshed; // type -> its parameter count before
    // Keyed by the three type texts, so a missing type is looked up and listed once even when many
    // selected fixtures use it.
    std::set<wxString> missingKeys;
    wxArrayString missing;
    const std::vector<tsFixture*> selected = SelectedFixtures();
    for (tsFixture* fixture : selected)
    {
        kbLibFixture* library = fixture->m_LibraryFixture;
        const wxString key = fixture->m_Manufacturer.GetValue() + fixture->m_Type.GetValue() +
                             fixture->m_Mode.GetValue();
        if (library == nullptr || missingKeys.count(key) != 0 || refreshed.count(library) != 0)
        {
            continue;
        }
        // Must be counted before ContainsFixture, which refreshes this same object; afterwards the
        // old count is gone.
        const int before = library->GetParameterCount();
        if (gFixtureLibrary->ContainsFixture(library))
        {
            refreshed[library] = before;
        }
        else
        {
            missingKeys.insert(key);
            missing.Add(LibraryTitle(*library));
        }
    }
    bool grew = false;
    for (tsFixture* fixture : selected)
    {
        // A fixture without a library type, or with one that was not found, has no entry here and
        // is left untouched.
        const auto found = refreshed.find(fixture->m_LibraryFixture);
        if (found == refreshed.end())
        {
            continue;
        }
        // A type that went from 12 to 14 parameters sets the flag. One that shrank or kept its
        // size does not, as it takes no additional channels.
        grew = grew || found->first->GetParameterCount() > found->second;
        fixture->RebindKeepingPatch(found->first);
    }
    if (grew)
    {
        kbShowMessage(_("The new fixture has more parameters than the original fixture.\nPlease "
                        "check the patch for overlapping channels"),
                      _("Warning"), wxOK | wxCENTRE);
    }
    if (!missing.empty())
    {
        // The '\0' turns off wxJoin's escaping, so the titles appear exactly as they are.
        kbShowMessage(_("These fixtures are not in the local Fixture Library:\n") +
                          wxJoin(missing, '\n', '\0'),
                      _("Message"), wxOK | wxCENTRE);
    }
}

// Does nothing while no callback is set.
void tsFixture::OpenView()
{
    if (const auto& open = GetPresentation().openView)
    {
        open(*this);
    }
}

// Lists and report.

wxArrayString tsFixture::GetColumnNames()
{
    wxArrayString names;
    names.Add("GenericDescription");
    names.Add("GenericID");
    return names;
}

// Opens a table that GetHtmlFooter closes, so the rows must come between the two. The eight
// headings have to stay in the order in which GetHtmlRow writes its cells.
wxString tsFixture::GetHtmlHeader()
{
    return "<b>Fixtures</b>\n"
           "<p align=\"center\">\n"
           "<table width=\"100%\">\n"
           "<tr><td><b>ID</b></td><td><b>Name</b></td><td><b>Manufacturer<b></td>"
           "<td><b>Type<b></td><td><b>Mode<b></td><td><b>Patch<b></td><td><b>Location<b></td>"
           "<td><b>Note</b></td></tr>\n";
}

wxString tsFixture::GetHtmlRow()
{
    // Names and notes come from users and library files: they are text, never markup.
    wxString row = wxString::Format("<tr><td>%d</td><td>", static_cast<int>(GetId()));
    for (const wxString& text : {m_Name.GetValue(), m_Manufacturer.GetValue(), m_Type.GetValue(),
                                 m_Mode.GetValue(), m_Patch.GetDisplayText(), m_Location.GetValue()})
    {
        // Each pass closes its own cell and opens the next one, which is why the note after the
        // loop needs no opening tag.
        row << kbHtmlEscape(text) << "</td><td>";
    }
    row << kbHtmlEscape(m_Note.GetValue()) << "</td></tr>\n";
    return row;
}

wxString tsFixture::GetHtmlFooter()
{
    return "</table></p>\n"
           "\n<hr/>\n";
}

// Plan view.

void tsFixture::DrawObject(wxGraphicsContext* gc, float)
{
    if (gc == nullptr)
    {
        return;
    }
    const wxColour colour = m_Colour.GetValue();
    gc->SetBrush(wxBrush(colour));
    // The frame is drawn either way, in the box's own colour when not selected, so selecting
    // changes the look but not the size.
    gc->SetPen(wxPen(IsSelected() ? wxColour(200, 200, 200) : colour, 2));
    const wxRealPoint inner = GetInnerSize();
    gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
    gc->SetFont(GetAppFont(-1), *wxWHITE);
    DrawScaledText(gc, wxString::Format("%d", static_cast<int>(GetId())), 2.0, -1.0);
}

// Takes the top layer's value, whichever layer that is, and otherwise what the channel receives.
// The result is -1 when neither exists, and callers have to handle that.
int tsFixture::ValueInForce(const tsFixtureParameter* parameter)
{
    if (parameter == nullptr)
    {
        return -1;
    }
    const int value = parameter->GetLayerValue(255);
    return value >= 0 ? value : parameter->ReadPatchedChannel(true);
}

// Mixes the preview colour from the CMY channels, else from RGB with optional white, else from the
// dimmer alone as grey. Returns false and leaves colour untouched as soon as a needed channel has
// no value, so callers must not draw then.
bool tsFixture::GetPreviewColour(wxColour& colour) const
{
    const kbLibFixture* library = m_LibraryFixture;
    if (library == nullptr)
    {
        return false;
    }
    const tsFixtureParameter* dimmer = library->HasIntensity()
                                           ? GetParameterAt(library->GetIntensityChannel())
                                           : nullptr;
    // Only the low byte counts: no dimmer, or an unreadable one, leaves full intensity.
    const int intensity = dimmer != nullptr ? (ValueInForce(dimmer) & 0xFF) : 255;
    const int capabilities = library->GetColourCapabilities();
    int r = 0;
    int g = 0;
    int b = 0;
    // Bit 2 stands for CMY, bit 1 for RGB and bit 4 for white in addition to RGB. CMY is tested
    // first, so it wins when a type has both.
    if ((capabilities & 2) != 0)
    {
        int c = CurrentValueAt(*this, library->GetCyanChannel());
        int m = CurrentValueAt(*this, library->GetMagentaChannel());
        int y = CurrentValueAt(*this, library->GetYellowChannel());
        if (c < 0 || m < 0 || y < 0)
        {
            return false;
        }
        // For these types a high channel value means less filter, so the values are turned round
        // before the common formula.
        if (library->IsCmyHighlightFull())
        {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
        }
        // Cyan 55 at intensity 128 leaves (255 - 55) * 128 / 255 = 100 for red.
        r = (255 - c) * intensity / 255;
        g = (255 - m) * intensity / 255;
        b = (255 - y) * intensity / 255;
    }
    else if ((capabilities & 1) != 0)
    {
        const int red = CurrentValueAt(*this, library->GetRedChannel());
        const int green = CurrentValueAt(*this, library->GetGreenChannel());
        const int blue = CurrentValueAt(*this, library->GetBlueChannel());
        if (red < 0 || green < 0 || blue < 0)
        {
            return false;
        }
        r = red * intensity / 255;
        g = green * intensity / 255;
        b = blue * intensity / 255;
        if ((capabilities & 4) != 0)
        {
            const int white = CurrentValueAt(*this, library->GetWhiteChannel());
            if (white < 0)
            {
                return false;
            }
            // Dividing by 510 halves white while scaling it, and the colours are halved too, so
            // the sum stays in range. At full intensity, red 200 and white 100 give 200 / 2 + 50 =
            // 150.
            const int w = white * intensity / 510;
            r = r / 2 + w;
            g = g / 2 + w;
            b = b / 2 + w;
        }
    }
    else
    {
        if (dimmer == nullptr)
        {
            return false;
        }
        const int grey = dimmer->GetBoundChannelValue();
        if (grey < 0)
        {
            return false;
        }
        // The grey is the dimmer's own value, so it is not scaled by intensity a second time.
        r = g = b = grey;
    }
    colour.Set(static_cast<unsigned char>(std::clamp(r, 0, 255)),
               static_cast<unsigned char>(std::clamp(g, 0, 255)),
               static_cast<unsigned char>(std::clamp(b, 0, 255)));
    return true;
}

// Expects a library fixture to be set, as DrawObjectDetails has checked. Cells with an unreadable
// value are left out, and the others are drawn scaled by the intensity.
void tsFixture::DrawMatrixCells(wxGraphicsContext* gc, int intensity)
{
    const kbLibFixture* library = m_LibraryFixture;
    // At least 1, so the division for the cell size cannot hit zero when the type gives no columns
    // or rows.
    const int n = std::max(1, std::max(library->GetColumns(), library->GetRows()));
    // More cells per side make smaller squares: 10 give (81 - 10) * 50 / 10 = 355. Types with
    // their own positions use a fixed 500.
    const int side = library->PositionsGiven() ? 500 : (81 - n) * 50 / n;
    const int layout = library->GetCellLayout();
    gc->PushState();
    // From here on coordinates are hundredths of a unit: a side of 500 is drawn 5 units wide, and
    // the pen of 100 is 1 unit thick.
    gc->Scale(0.01, 0.01);
    gc->SetPen(wxPen(GetTextColour(), 100));
    for (const kbParameterList& cell : library->GetCells())
    {
        if (cell.empty() || layout < 0)
        {
            continue;
        }
        const auto valueOf = [&](std::size_t k)
        {
            // A cell with too few parameters, or one whose parameter the fixture lacks, gives -1
            // and is skipped below.
            return k < cell.size() ? ValueInForce(FindParameterByLibParameter(cell[k].get())) : -1;
        };
        int r = -1;
        int g = -1;
        int b = -1;
        // Layout 0 has one value, drawn as grey; 1 has red, green and blue; 2 adds white. For
        // other layouts the colours stay at -1 and nothing is drawn.
        if (layout == 0)
        {
            r = g = b = valueOf(0);
        }
        else if (layout == 1 || layout == 2)
        {
            r = valueOf(0);
            g = valueOf(1);
            b = valueOf(2);
            if (layout == 2)
            {
                const int w = valueOf(3);
                if (w < 0)
                {
                    continue;
                }
                // Colour and white count half each, as in the preview colour: 200 with white 100
                // gives 100 + 50 = 150.
                r = r / 2 + w / 2;
                g = g / 2 + w / 2;
                b = b / 2 + w / 2;
            }
        }
        if (r < 0 || g < 0 || b < 0)
        {
            continue;
        }
        const wxColour colour(static_cast<unsigned char>(std::clamp(r * intensity / 255, 0, 255)),
                              static_cast<unsigned char>(std::clamp(g * intensity / 255, 0, 255)),
                              static_cast<unsigned char>(std::clamp(b * intensity / 255, 0, 255)));
        gc->SetBrush(wxBrush(colour));
        // Centres the square on its position. At 0.5 with side 355, x is 2000 - 177 + 250 = 2073,
        // or 20.73 units after scaling.
        const double x = cell[0]->GetCellX() * 4000.0 - side / 2 + 250;
        const double y = cell[0]->GetCellY() * 4000.0 - side / 2 + 250;
        gc->DrawRectangle(x, y, side, side);
    }
    gc->PopState();
}

// Draws the closest zoom level: name, patch and status in the right half, then a panel listing
// every parameter with its value.
void tsFixture::DrawCloseDetails(wxGraphicsContext* gc)
{
    const double w = GetWidth();
    const double h = GetHeight();
    gc->SetFont(GetAppFont(2), *wxWHITE);
    const auto cut = [&](const wxString& text)
    {
        double width = 0.0;
        GetScaledTextExtent(gc, text, &width, nullptr, nullptr, nullptr);
        // Texts start just right of the middle, so only half the width, less a small margin, is
        // available to them.
        return CutFixtureText(text, width, w / 2 - 2, w / 2 - 2);
    };
    DrawScaledText(gc, cut(m_Name.GetValue()), w / 2 - 1, 2.0);
    DrawScaledText(gc, cut(m_Patch.GetDisplayText()), w / 2 - 1, 5.0);
    // With a partner set, its network status is shown in place of the fixture's own.
    const wxString status = m_Partner != nullptr
                                ? tsNetworkItem::GetStatusText(m_Partner->GetStatus())
                                : m_Status.GetDisplayText();
    DrawScaledText(gc, "Status: " + status, w / 2 - 1, 8.0);

    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(GetTextColour()));
    gc->DrawRoundedRectangle(2.0, 11.0, w - 9, h - 18, 1.0);

    // The parameter rows at an eighth of the scale: 30 rows a column, columns side by side.
    gc->PushState();
    gc->Scale(0.125, 0.125);
    gc->SetFont(GetAppFont(7), *wxWHITE);
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->SetPen(wxPen(wxColour(100, 100, 100), 1));
    int index = 0;
    for (const auto& parameter : m_Parameters)
    {
        // The integer division picks the column and the remainder the row: index 31 gives x = 24 +
        // 150 = 174 and y = 92 + 8 = 100, which the scale turns into 21.75 and 12.5.
        const double x = 24.0 + 150.0 * (index / 30);
        const double y = 92.0 + 8.0 * (index % 30);
        gc->DrawRectangle(x, y, 146.0, 8.0);
        const kbLibParameter* library = parameter->GetLibParameter();
        wxString label = wxString::Format("%d ", index + 1);
        if (library != nullptr)
        {
            label += library->GetName();
            if (library->IsFine())
            {
                label += " Fine";
            }
        }
        // Has to be set again for each row, since an overridden value in the row before leaves the
        // font red.
        gc->SetFont(GetAppFont(7), *wxWHITE);
        DrawScaledText(gc, label, x + 2, y);
        bool overridden = false;
        const wxString value = GetDetailValueText(index, &overridden);
        if (!value.empty())
        {
            gc->SetFont(GetAppFont(7), overridden ? wxColour(255, 0, 0) : *wxWHITE);
            DrawScaledText(gc, value, x + 115, y);
        }
        ++index;
    }
    gc->PopState();
}

// Follows the branches of DrawObjectDetails: what is drawn there at that zoom goes in.
std::uint64_t tsFixture::GetLiveStamp(float zoom, bool detail)
{
    const double s = DisplayScale();
    const double z = zoom;
    // A smaller zoom value means closer. The close details print every channel value, more than
    // the stamp tracks, so they count as changing all the time.
    if (z <= 0.05 / s + 0.002)
    {
        return AlwaysLive;
    }
    // Only zero or not zero is mixed in, because the drawing makes no other difference between
    // status values.
    std::uint64_t stamp = MixStamp(0, static_cast<std::uint64_t>(m_Status.GetValue() != 0));
    if (z >= 5 / s || m_LibraryFixture == nullptr)
    {
        return stamp;
    }
    const kbLibFixture* library = m_LibraryFixture;
    // The colours of the single cells are not part of the stamp, so a matrix drawn in detail is
    // treated as always changing.
    if (library->HasMatrix() && detail)
    {
        return AlwaysLive;
    }
    wxColour colour;
    if (!GetPreviewColour(colour))
    {
        return MixStamp(stamp, 1);
    }
    stamp = MixStamp(stamp, colour.GetRGBA());
    if (library->HasPanTilt())
    {
        const int pan = CurrentValueAt(*this, library->GetPanChannel());
        const int tilt = CurrentValueAt(*this, library->GetTiltChannel());
        // Adding 1 turns the -1 of an unreadable channel into 0, distinct from a real value of 0,
        // which becomes 1.
        stamp = MixStamp(stamp, static_cast<std::uint64_t>(pan + 1));
        stamp = MixStamp(stamp, static_cast<std::uint64_t>(tilt + 1));
    }
    return stamp;
}

// Gives fixtures that draw alike the same number, and NoLook to one whose drawing is its own. It
// must follow DrawObject and DrawObjectDetails: anything new drawn there that differs between
// fixtures has to be mixed in or lead to NoLook.
std::uint64_t tsFixture::GetStackLook(float zoom, bool details, bool)
{
    constexpr std::uint64_t kSymbol = 0x46495854; // the kind, apart from other kinds' looks
    const wxColour colour = m_Colour.GetValue();
    if (!details)
    {
        // A see-through box would show the IDs beneath.
        if (!colour.IsOk() || colour.Alpha() != wxALPHA_OPAQUE)
        {
            return NoLook;
        }
        // Selection changes the frame colour, so selected and unselected boxes need different
        // numbers.
        return MixStamp(MixStamp(kSymbol, colour.GetRGBA()), IsSelected() ? 2 : 1);
    }
    const double s = DisplayScale();
    const double z = zoom;
    // The close details, the caption and the red ID of a selected fixture are its own texts.
    if ((m_Status.GetValue() != 0 && IsSelected()) || z <= 0.05 / s + 0.002 || z < 0.3 / s)
    {
        return NoLook;
    }
    // The status frame, the preview colour and its pan and tilt are what the live stamp stands
    // for.
    return MixStamp(kSymbol, 3);
}

// Draws by zoom, smaller being closer. At display scale 1, up to 0.052 shows the close details
// alone, below 0.3 adds the caption, and from 5 upwards no preview is drawn. A non-zero status is
// marked at every zoom. GetLiveStamp and GetStackLook repeat these limits, so change them
// together.
void tsFixture::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail)
{
    if (gc == nullptr)
    {
        return;
    }
    const double s = DisplayScale();
    const double z = zoom;
    if (m_Status.GetValue() != 0)
    {
        // A selected fixture already has a highlighted frame, so its ID is redrawn in red over the
        // white one; otherwise the frame itself turns red.
        if (IsSelected())
        {
            gc->SetFont(GetAppFont(-1), wxColour(255, 0, 0));
            DrawScaledText(gc, wxString::Format("%d", static_cast<int>(GetId())), 2.0, -1.0);
        }
        else
        {
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            gc->SetPen(wxPen(wxColour(255, 0, 0), 2));
            const wxRealPoint inner = GetInnerSize();
            gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
        }
    }
    if (z <= 0.05 / s + 0.002)
    {
        DrawCloseDetails(gc);
        return;
    }
    if (z < 0.3 / s)
    {
        DrawCaption(gc, m_Name.GetValue());
    }
    if (z >= 5 / s || m_LibraryFixture == nullptr)
    {
        return;
    }
    const kbLibFixture* library = m_LibraryFixture;
    // Without detail, a matrix type falls through to the single preview dot below.
    if (library->HasMatrix() && detail)
    {
        const tsFixtureParameter* dimmer =
            library->HasIntensity() ? GetParameterAt(library->GetIntensityChannel()) : nullptr;
        // An unreadable dimmer gives -1, whose low byte is 255, so the cells are shown at full
        // intensity.
        DrawMatrixCells(gc, dimmer != nullptr ? (ValueInForce(dimmer) & 0xFF) : 255);
        return;
    }
    wxColour colour;
    if (!GetPreviewColour(colour))
    {
        return;
    }
    double dx = 0.0;
    double dy = 0.0;
    if (library->HasPanTilt())
    {
        const int pan = CurrentValueAt(*this, library->GetPanChannel());
        const int tilt = CurrentValueAt(*this, library->GetTiltChannel());
        // With either value unknown the dot has no place, so it is left out altogether.
        if (pan < 0 || tilt < 0)
        {
            return;
        }
        // 127 is the middle. Pan 0 moves the dot by -12.7 and pan 255 by 12.8 from its resting
        // place.
        dx = (pan - 127) / 10.0;
        dy = (tilt - 127) / 10.0;
    }
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(wxPen(GetTextColour(), 1));
    gc->DrawEllipse(12.0 + dx, 12.0 + dy, 20.0, 20.0);
}

// Fixture view cells.

wxString tsFixture::ValueText(int value, int mode, const kbLibParameter* parameter)
{
    switch (mode)
    {
    case 0:
        return wxString::Format("%d", value);
    case 1:
        return wxString::Format("%X", value);
    case 2:
        return wxString::Format("%d%%", value * 100 / 255);
    case 3:
        // A parameter without ranges has no names to show, so it falls back to the number.
        if (parameter != nullptr && !parameter->GetRanges().empty())
        {
            return parameter->GetRangeNameAt(value);
        }
        return wxString::Format("%d", value);
    default:
        return wxString();
    }
}

// Draws the two heading rows of the fixture view: the type's title, then an ID cell and one cell
// for each parameter. The column positions must match those of DrawParameterValues, or headings
// and values drift apart.
void tsFixture::DrawLibraryParameters(tsScaledGraphics& g, int first, int columns)
{
    const kbLibFixture* library = m_LibraryFixture;
    if (library == nullptr)
    {
        return;
    }
    wxGraphicsContext* gc = g.GetContext();
    const int n = library->GetParameterCount();
    g.SetPen(wxPen(GetDefaultItemColour(), 2));
    gc->SetBrush(wxBrush(GetDefaultItemColour()));
    // Spans the ID cell of 50 and 100 for each parameter from first onwards, but never less than
    // the ID cell.
    g.DrawRectangle(1, 0, std::max(50, (n - first) * 100 + 50), 17);
    gc->SetFont(GetAppFontForPixels(kFontPixels), *wxWHITE);
    g.DrawText(LibraryTitle(*library), 3, 1);

    g.SetPen(wxPen(GetTextColour(), 1));
    gc->SetBrush(wxBrush(GetTextColour()));
    g.DrawRectangle(1, 17, 50, 17);
    gc->SetFont(GetAppFontForPixels(kFontPixels), GetBackgroundColour());
    g.DrawText("ID", 3, 18);
    gc->SetFont(GetAppFontForPixels(kFontPixels), GetTextColour());
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    // A negative columns means every parameter up to the last; otherwise the count is cut at the
    // end of the list.
    const int last = columns < 0 ? n : std::min(n, first + columns);
    for (int index = std::max(0, first); index < last; ++index)
    {
        const kbLibParameter* parameter = library->GetParameterAt(index);
        // Counted from the first visible column: with first 5, index 7 starts at 53 + 200 = 253.
        const double x = 53 + 100 * (index - first);
        g.DrawRectangle(x - 2, 17, 100, 17);
        wxString name = parameter != nullptr ? parameter->GetName() : wxString();
        if (parameter != nullptr && parameter->IsFine())
        {
            name += _(" (Fine)");
        }
        g.DrawText(name, x, 18);
    }
}

// Draws one fixture's row: its ID with a colour dot, then a cell for each visible parameter with
// the received value on the left and an override in red on the right.
void tsFixture::DrawParameterValues(tsScaledGraphics& g, int first, int columns, int mode)
{
    const kbLibFixture* library = m_LibraryFixture;
    const int n = library != nullptr ? library->GetParameterCount() : 0;
    if (library == nullptr || first >= n)
    {
        return;
    }
    wxGraphicsContext* gc = g.GetContext();
    g.SetPen(wxPen(GetTextColour(), 1));
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    g.DrawRectangle(1, 0, 50, 17);
    gc->SetFont(GetAppFontForPixels(kFontPixels), *wxWHITE);
    g.DrawText(wxString::Format("%d", static_cast<int>(GetId())), 3, 2);
    gc->SetBrush(wxBrush(m_Colour.GetValue()));
    g.DrawRoundedRectangle(40, 4, 7, 7, 4);

    const int last = columns < 0 ? n : std::min(n, first + columns);
    for (int index = std::max(0, first); index < last; ++index)
    {
        const int k = index - first;
        const double x = 53 + 100 * k;
        gc->SetBrush(wxBrush(GetBackgroundColour()));
        g.DrawRectangle(x - 2, 0, 100, 17);
        const tsFixtureParameter* parameter = GetParameterAt(index);
        int override = -1;
        // Supplies the text for cells without a readable value and, in the same call, the
        // channel's override, or -1 if there is none.
        const wxString text = GetCellText(index, mode, &override);
        gc->SetFont(GetAppFontForPixels(kFontPixels), GetTextColour());
        // An unbound parameter has neither value nor override, so its cell ends with the text
        // alone.
        if (parameter == nullptr || parameter->GetBoundUniverse() == nullptr ||
            parameter->GetBoundChannel() < 0)
        {
            g.DrawText(text, x, 2);
            continue;
        }
        const kbLibParameter* libParameter = parameter->GetLibParameter();
        // Below state 2 there is no value to format, so the text from GetCellText is drawn. An
        // override is still added below.
        if (parameter->GetBoundUniverse()->GetUniverseState() < 2)
        {
            g.DrawText(text, x, 3);
        }
        else
        {
            // The bound channel counts from 0 and GetChannelValue from 1, hence the 1 added.
            DrawParameterValue(g, parameter->GetBoundUniverse()->GetChannelValue(
                                      parameter->GetBoundChannel() + 1),
                               mode, libParameter, k, 0);
        }
        if (override >= 0)
        {
            gc->SetFont(GetAppFontForPixels(kFontPixels), wxColour(255, 0, 0));
            DrawParameterValue(g, override, mode, libParameter, k, 50);
        }
    }
}

// Sets override before every return, so the caller can rely on it even for an unpatched cell. It
// is read before the universe state is checked, because an override can exist while no value is
// received.
wxString tsFixture::GetCellText(int index, int mode, int* override) const
{
    if (override != nullptr)
    {
        *override = -1;
    }
    const tsFixtureParameter* parameter = GetParameterAt(index);
    tsDmxOverrideTarget* universe = parameter != nullptr ? parameter->GetBoundUniverse() : nullptr;
    const int channel = parameter != nullptr ? parameter->GetBoundChannel() : -1;
    if (universe == nullptr || channel < 0)
    {
        return _("Unpatched");
    }
    if (override != nullptr)
    {
        *override = universe->GetChannelOverride(channel);
    }
    if (universe->GetUniverseState() < 2)
    {
        return _("N/A");
    }
    return ValueText(universe->GetChannelValue(channel + 1), mode, parameter->GetLibParameter());
}

// An override takes precedence over the received value and is reported through overridden. The
// text is empty without a universe and "-" when no value can be shown.
wxString tsFixture::GetDetailValueText(int index, bool* overridden) const
{
    if (overridden != nullptr)
    {
        *overridden = false;
    }
    const tsFixtureParameter* parameter = GetParameterAt(index);
    tsDmxOverrideTarget* universe = parameter != nullptr ? parameter->GetBoundUniverse() : nullptr;
    if (universe == nullptr)
    {
        return wxString();
    }
    const int channel = parameter->GetBoundChannel();
    const int override = channel >= 0 ? universe->GetChannelOverride(channel) : -1;
    if (override >= 0)
    {
        if (overridden != nullptr)
        {
            *overridden = true;
        }
        return wxString::Format("%d", override);
    }
    // Only state 0 gives the dash, whereas GetCellText already answers N/A for states below 2.
    if (universe->GetUniverseState() == 0 || channel < 0)
    {
        return "-";
    }
    return wxString::Format("%d", universe->GetChannelValue(channel + 1));
}

void tsFixture::DrawParameterValue(tsScaledGraphics& g, int value, int mode,
                                   const kbLibParameter* parameter, int column, double xOffset)
{
    const wxString text = ValueText(value, mode, parameter);
    if (!text.empty())
    {
        // Uses the same grid as the cell frames: column 2 with offset 50 starts at 50 + 200 + 53 =
        // 303, the right half of that cell.
        g.DrawText(text, xOffset + column * 100 + 53, 2);
    }
}
