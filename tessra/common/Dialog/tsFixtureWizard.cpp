/*
 * Builds the pages of the add-fixture dialog one by one, on request, and fills a single template
 * fixture on the way. Each page is created with the id of the step that follows it; that step
 * works from what the earlier pages left in the members and returns its own page, or null to end
 * the run. Picking from lists and searching are two branches that meet in NamePage. NameDonePage
 * then binds the template to its library entry, and the ID, patch and group questions follow.
 * OnPageChanging checks the ID range, and GetNewFixture gives the template away at the end.
 */
#include "Dialog/tsFixtureWizard.h"

#include <algorithm>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsWizardPageSearchFixture.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextAndSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"

tsFixtureWizard::tsFixtureWizard(wxWindow* parent, bool replaceMode, kbFixtureLibrary* library,
                                 kbPool* pool)
    : kbWizard(parent, _("Add Fixture"), wxBitmap(GetWizardBitmapXpm())),
      m_ReplaceMode(replaceMode),
      m_Template(std::make_unique<tsFixture>()),
      m_Library(library),
      m_Pool(pool)
{
    SetTitle(_("Add Fixture"));
    m_Template->SetFixtureName(_("Fixture"));
    // The range check hangs on the changing event because that one can still be vetoed; once the
    // page has changed it would be too late.
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &tsFixtureWizard::OnPageChanging, this);
}

tsFixtureWizard::~tsFixtureWizard() = default;

kbFixtureLibrary* tsFixtureWizard::Library() const
{
    // The program's library may be null as well, so the steps test the result before they use it.
    return m_Library != nullptr ? m_Library : gFixtureLibrary;
}

wxString tsFixtureWizard::ModeNameOf(const wxString& entry)
{
    // The search runs from the end, so blanks inside a mode name survive: "Wash Full (24)" has its
    // last blank at 9 and gives "Wash Full".
    const int blank = entry.Find(' ', true);
    return blank == wxNOT_FOUND ? wxString() : entry.Left(static_cast<size_t>(blank));
}

bool tsFixtureWizard::FitsIdRange(int first, int count, wxString* message)
{
    // Counted in 64 bits, so a large first ID plus a large count cannot overflow. A count of 0 is
    // treated as 1. With first 99999 a count of 2 ends at 100000 and fits; a count of 3 ends at
    // 100001 and is refused.
    const long long last = static_cast<long long>(first) + std::max(count, 1) - 1;
    if (first >= 1 && last <= MaxFixtureId)
    {
        return true;
    }
    if (message != nullptr)
    {
        *message = wxString::Format(_("Fixture IDs %d to %lld do not fit the ID range 1 to "
                                      "%d.\nChoose a lower first ID or fewer fixtures."),
                                    first, last, MaxFixtureId);
    }
    return false;
}

int tsFixtureWizard::GetNextFixtureId(kbPool* pool)
{
    // Stays at -1 when no fixture turns up, which keeps an empty pool apart from one whose highest
    // ID is 0.
    long long highest = -1;
    if (pool != nullptr)
    {
        kbObjectWithPropertiesPool fixtures;
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        for (kbObjectWithProperties* object : fixtures)
        {
            if (auto* fixture = dynamic_cast<tsFixture*>(object))
            {
                highest = std::max<long long>(highest, fixture->GetId());
            }
        }
    }
    if (highest < 0)
    {
        return 1;
    }
    // Moves to the next number that ends in 1: 17 gives 10 + 11 = 21, 21 gives 31. A multiple of
    // ten needs the other branch, because 20 must give 21 and not 31.
    const long long next = highest % 10 == 0 ? highest + 1 : highest / 10 * 10 + 11;
    // A show full up to the top offers the top; the ID page refuses what does not fit.
    return static_cast<int>(std::min<long long>(next, MaxFixtureId));
}

std::unique_ptr<tsFixture> tsFixtureWizard::GetNewFixture()
{
    if (m_Template != nullptr)
    {
        // m_FirstId is a public member, so it is clamped here to 1..MaxFixtureId before the cast
        // to unsigned; a negative value would otherwise turn into a huge ID.
        m_Template->SetId(static_cast<unsigned>(std::clamp(m_FirstId, 1, MaxFixtureId)));
    }
    // After the move m_Template is null: GetTemplate returns null and CreateWizardPage builds no
    // further pages.
    return std::move(m_Template);
}

void tsFixtureWizard::SetTemplateNames(const wxString& manufacturer, const wxString& type,
                                       const wxString& mode)
{
    m_Template->SetTypeNames(manufacturer, type, mode);
    // The type doubles as the proposed fixture name. This has to run before NamePage, which shows
    // the template's current name as its start text.
    m_Template->SetFixtureName(type);
}

kbWizardPage* tsFixtureWizard::NamePage(kbWizardPage* previous)
{
    auto* name = dynamic_cast<kbStringProperty*>(m_Template->FindPropertyByLabel(_("Name")));
    // Replacing asks for the name alone; the number of fixtures has no meaning there.
    if (m_ReplaceMode)
    {
        return new kbWizardPageTextCtrl(this, NameDonePage, previous, _("Name"),
                                        m_Template->GetFixtureName(), name, wxString());
    }
    // The count may be set to 0 here; FitsIdRange then checks the range as if it were 1.
    return new kbWizardPageTextAndSpinCtrl(this, NameDonePage, previous, _("Name"),
                                           m_Template->GetFixtureName(), name, &m_Count,
                                           _("Number of fixtures"), 0, MaxFixtureId, wxString());
}

kbWizardPage* tsFixtureWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    if (m_Template == nullptr)
    {
        return nullptr;
    }
    kbFixtureLibrary* library = Library();
    switch (pageId)
    {
    case ChoicePage:
        // The stored value is the row in this list: 0 picks, 1 searches. The next step compares
        // with 1, so the order of the two texts must stay as it is.
        return new kbWizardPageRadio(this, SearchOrManufacturerPage, previous, &m_SearchOrPick,
                                     _("Search or Pick a fixture"),
                                     TranslatedChoices({"Pick a fixture", "Search a fixture"}),
                                     _("Search or Pick a fixture"));
    case SearchOrManufacturerPage:
        if (m_SearchOrPick == 1)
        {
            return new tsWizardPageSearchFixture(
                this, SearchDonePage, previous, &m_SearchText, _("Search for a fixture"),
                library != nullptr ? library->GetFixtureList() : wxArrayString(), wxString());
        }
        // Kept in a member because TypePage falls back to its first entry.
        m_Manufacturers = library != nullptr ? library->GetManufacturers() : wxArrayString();
        if (m_Manufacturers.empty())
        {
            return nullptr;
        }
        return new kbWizardPageChoice(this, TypePage, previous, &m_Manufacturer,
                                      _("Manufacturer"), m_Manufacturers, _("Manufacturer"));
    case TypePage:
        // An empty name means that no manufacturer was stored, so the first one of the list counts
        // as chosen.
        if (m_Manufacturer.empty() && !m_Manufacturers.empty())
        {
            m_Manufacturer = m_Manufacturers[0];
        }
        m_Template->SetTypeNames(m_Manufacturer, m_Template->GetType(), m_Template->GetMode());
        m_Types = library != nullptr ? library->GetFixturesOfManufacturer(m_Manufacturer)
                                     : wxArrayString();
        if (m_Types.empty())
        {
            // One blank entry keeps m_Types[0] below valid when the library has no type to offer.
            m_Types.Add(wxString());
        }
        // Reset whenever this step runs, since a type left from another manufacturer would not be
        // in the new list.
        m_Type = m_Types[0];
        return new kbWizardPageChoice(this, ModesPage, previous, &m_Type, _("Type"), m_Types,
                                      _("Type"));
    case ModesPage:
        m_Template->SetTypeNames(m_Manufacturer, m_Type, m_Template->GetMode());
        // An index kept from another type could point past the end of this type's modes.
        m_ModeIndex = 0;
        m_Modes = library != nullptr ? library->GetModes(m_Manufacturer, m_Type) : wxArrayString();
        // Only a real choice gets a page. With one mode or none, ModeChosenPage is never reached,
        // so this step sets the names itself and goes on to the name page.
        if (m_Modes.size() > 1)
        {
            return new kbWizardPageRadio(this, ModeChosenPage, previous, &m_ModeIndex,
                                         _("Fixture Modes"), m_Modes, _("Fixture Modes"));
        }
        m_Mode = m_Modes.size() == 1 ? ModeNameOf(m_Modes[0]) : wxString();
        SetTemplateNames(m_Manufacturer, m_Type, m_Mode);
        return NamePage(previous);
    case ModeChosenPage:
        if (m_ModeIndex >= 0 && static_cast<size_t>(m_ModeIndex) < m_Modes.size())
        {
            m_Mode = ModeNameOf(m_Modes[static_cast<size_t>(m_ModeIndex)]);
        }
        SetTemplateNames(m_Manufacturer, m_Type, m_Mode);
        return NamePage(previous);
    case SearchDonePage:
    {
        // An empty search text is not looked up. It ends in the same fallback as a text without a
        // match: Generic / Profile with no mode.
        const kbLibFixture* found =
            library != nullptr && !m_SearchText.empty() ? library->FindFixtureFromString(m_SearchText)
                                                        : nullptr;
        if (found != nullptr)
        {
            m_Manufacturer = found->GetManufacturer();
            m_Type = found->GetName();
            m_Mode = found->GetMode();
        }
        else
        {
            m_Manufacturer = "Generic";
            m_Type = "Profile";
            // Cleared so that a mode from an earlier search does not stay with the fallback type.
            m_Mode = wxString();
        }
        SetTemplateNames(m_Manufacturer, m_Type, m_Mode);
        return NamePage(previous);
    }
    case NameDonePage:
    {
        // Null when there is no library or the three names match no entry; the template is then
        // bound to null.
        kbLibFixture* found =
            library != nullptr ? library->FindFixture(m_Manufacturer, m_Type, m_Mode) : nullptr;
        // The binding keeps the name the user typed.
        const wxString name = m_Template->GetFixtureName();
        m_Template->SetLibraryFixture(found);
        m_Template->ApplyLibraryColour(found);
        m_Template->SetFixtureName(name);
        if (m_ReplaceMode)
        {
            return nullptr;
        }
        // Proposed anew each time this step runs, which overwrites an ID chosen before.
        m_FirstId = GetNextFixtureId(m_Pool);
        return new kbWizardPageSpinCtrl(this, PatchPage, previous, &m_FirstId, _("ID"), 1,
                                        MaxFixtureId, _("ID"));
    }
    case PatchPage:
    {
        const kbLibFixture* found =
            library != nullptr ? library->FindFixture(m_Manufacturer, m_Type, m_Mode) : nullptr;
        m_PatchCaption = _("This field can be left empty to patch the\nfixtures later");
        if (found != nullptr)
        {
            const wxArrayString parts = found->GetParameterNames();
            // A fixture with a single parameter set needs no list of parts in the caption.
            if (parts.size() > 1)
            {
                for (size_t k = 0; k < parts.size(); ++k)
                {
                    m_PatchCaption += (k == 0 ? wxString() : wxString(", ")) + _("Patch ") + parts[k];
                }
            }
        }
        m_PatchText.SetValue(wxString());
        return new kbWizardPageTextCtrl(this, GroupPage, previous, _("Patch fixtures"), wxString(),
                                        &m_PatchText, m_PatchCaption);
    }
    case GroupPage:
        m_GroupName.SetValue(wxString());
        // 6009 has no case in this switch, so the default branch answers null and the group page
        // is the last one.
        return new kbWizardPageTextCtrl(
            this, 6009, previous, _("Group fixtures"), wxString(), &m_GroupName,
            _("Fill in a Group name here.\nLeave it empty if you do not want to\ncreate a group."));
    default:
        return nullptr;
    }
}

void tsFixtureWizard::OnPageChanging(wxWizardEvent& event)
{
    // While a change is pending the event carries the page being left. The ID page is recognised
    // by its successor, PatchPage.
    auto* page = dynamic_cast<kbWizardPage*>(event.GetPage());
    // Leaving the ID page forward: the whole run of IDs must fit.
    if (event.GetDirection() && page != nullptr && page->GetNextPageId() == PatchPage)
    {
        wxString message;
        if (!FitsIdRange(m_FirstId, m_Count, &message))
        {
            kbShowMessage(message, _("Message"), wxOK | wxCENTRE);
            // The veto keeps the ID page open, so the user can lower the ID or go back and reduce
            // the count.
            event.Veto();
            return;
        }
    }
    event.Skip();
}
