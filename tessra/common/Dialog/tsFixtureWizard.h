#pragma once
// The "Add Fixture" wizard: search the fixture library or pick manufacturer, type and mode,
// then name and number, first ID, patch text and group name. While its pages are built it
// configures one template fixture (names, mode, library binding); GetNewFixture hands the
// template over and the caller makes the fixtures. In the replace form it ends after the
// name. GUI thread only.
#include <cstdint>
#include <memory>

#include <wx/arrstr.h>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"

class kbFixtureLibrary;
class kbPool;
class tsFixture;
class wxWizardEvent;

class tsFixtureWizard : public kbWizard
{
public:
    static constexpr int ChoicePage = 6000;
    static constexpr int SearchOrManufacturerPage = 6001;
    static constexpr int TypePage = 6002;
    static constexpr int ModesPage = 6003;
    static constexpr int ModeChosenPage = 6004;
    static constexpr int SearchDonePage = 6005;
    static constexpr int NameDonePage = 6006;
    static constexpr int GroupPage = 6007;
    static constexpr int PatchPage = 6008;
    /// Fixture IDs stay in the fixture's ID range.
    static constexpr int MaxFixtureId = 100000;

    /// library: where fixtures are found (null: the program's); pool: where the next free ID
    /// is looked up (null: none taken).
    tsFixtureWizard(wxWindow* parent, bool replaceMode, kbFixtureLibrary* library = nullptr,
                    kbPool* pool = nullptr);
    ~tsFixtureWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    /// Sets the template's ID to the first ID and hands it over (null after the first call).
    std::unique_ptr<tsFixture> GetNewFixture();
    tsFixture* GetTemplate() const { return m_Template.get(); }

    /// The proposed first ID: after the highest fixture ID of the pool, ending in 1.
    static int GetNextFixtureId(kbPool* pool);
    /// The mode name of a mode entry ("Standard (16)" -> "Standard"; no blank -> empty).
    static wxString ModeNameOf(const wxString& entry);
    /// Whether count fixtures from first keep to the ID range; the refusal text when not.
    static bool FitsIdRange(int first, int count, wxString* message = nullptr);

    std::int32_t m_SearchOrPick = 1;
    std::int32_t m_FirstId = 1;
    std::int32_t m_Count = 1;
    bool m_ReplaceMode;
    wxString m_SearchText;
    wxString m_Manufacturer;
    wxString m_Type;
    wxString m_Mode = "-";
    std::int32_t m_ModeIndex = 0;
    wxArrayString m_Manufacturers;
    wxArrayString m_Types;
    wxArrayString m_Modes;
    kbStringProperty m_PatchText;
    kbStringProperty m_GroupName;
    /// The patch page's caption as last built.
    wxString m_PatchCaption;

private:
    kbWizardPage* NamePage(kbWizardPage* previous);
    void SetTemplateNames(const wxString& manufacturer, const wxString& type, const wxString& mode);
    kbFixtureLibrary* Library() const;
    void OnPageChanging(wxWizardEvent& event);

    std::unique_ptr<tsFixture> m_Template;
    kbFixtureLibrary* m_Library;
    kbPool* m_Pool;
    kbWizardPage* m_IdPage = nullptr;
};
