/*
 * Builds or edits a tool object through a chain of wizard pages. The constructor copies the tool's
 * settings into members, CreateWizardPage makes pages that work on those members and picks the
 * next page from the answers so far, and CreateTool copies the members back, so an edited tool
 * stays unchanged until then. Scenes, groups and fixtures travel as text like "3: Front":
 * ToolEntries makes it and NumberOf takes the number out again. Universes travel by name instead.
 * CreateTool must be called to keep a new tool; otherwise the wizard deletes it.
 */
#include "Dialog/tsToolWizard.h"

#include <algorithm>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbPool.h"
#include "SVG/kbSvgRaster.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageBitmap.h"
#include "Wizard/kbWizardPageCheckListBox.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageColor.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "platform/ResourceLocator.h"

namespace
{
constexpr int kPictureSide = 32;

kbPool* Pool()
{
    return tsFixtureContext::Get().GetPool();
}

// "%d: " and the name, one per object of the filter, in pool order.
wxArrayString ToolEntries(const char* filter, const char* idKey)
{
    wxArrayString entries;
    kbPool* pool = Pool();
    if (pool == nullptr)
    {
        return entries;
    }
    kbObjectWithPropertiesPool objects;
    pool->GetFilteredObjects(&objects, filter);
    for (kbObjectWithProperties* object : objects)
    {
        // An object without the ID property is listed as 0, which is also what NumberOf gives for
        // text it cannot read.
        const kbProperty* id = object->FindProperty(idKey);
        entries.Add(wxString::Format("%d: ", id != nullptr ? id->GetInt() : 0) +
                    object->GetValueTextByLabel("Name"));
    }
    return entries;
}

// The entry of the object whose ID is id, or empty.
wxString EntryWithId(const char* filter, const char* idKey, int id)
{
    // The colon and blank belong to the prefix so that ID 1 finds "1: Front" and not "12: Back".
    const wxString prefix = wxString::Format("%d: ", id);
    for (const wxString& entry : ToolEntries(filter, idKey))
    {
        if (entry.StartsWith(prefix))
        {
            return entry;
        }
    }
    return wxString();
}

// The number before the first colon; 0 when it is not one.
int NumberOf(const wxString& entry)
{
    long number = 0;
    // "12: Spot" gives 12. Text without a colon is tried as a whole, and an empty, negative or too
    // large value falls back to 0 before the narrowing to int.
    return entry.BeforeFirst(':').ToLong(&number, 10) && number >= 0 && number <= INT32_MAX
               ? static_cast<int>(number)
               : 0;
}

wxString GroupName(const wxString& entry)
{
    // "3: Front Wash" gives "Front Wash": the first blank is the one after the colon, so blanks in
    // the name survive.
    const int blank = entry.Find(' ');
    return blank == wxNOT_FOUND ? wxString() : entry.Mid(static_cast<std::size_t>(blank) + 1);
}

wxString FileNameOf(const wxString& path)
{
    wxString name = path;
    name.Replace("\\", "/");
    return name.AfterLast('/');
}
} // namespace

tsToolWizard::tsToolWizard(wxWindow* parent, tsToolObject* tool)
    : kbWizard(parent, tool != nullptr ? _("Edit Tool") : _("Add Tool"),
               wxBitmap(GetWizardBitmapXpm())),
      m_Editing(tool != nullptr), m_Tool(tool), m_Images(kPictureSide, kPictureSide, true)
{
    if (tool == nullptr)
    {
        // m_OwnedTool keeps the new tool until CreateTool hands it over, while m_Tool is the
        // pointer the other methods use in both modes.
        m_OwnedTool = std::make_unique<tsToolObject>();
        m_Tool = m_OwnedTool.get();
        // Each new tool is reachable by an ID of its own (the web remote finds tools by ID).
        if (kbPool* pool = Pool())
        {
            const unsigned id = tsToolObject::GetNextToolId(*pool);
            if (id != 0)
            {
                m_Tool->m_Id.SetValue(id);
            }
        }
    }
    tsToolObject& t = *m_Tool;
    m_ToolType = t.m_ToolType.GetValue();
    m_SelectType = t.m_SelectType.GetValue();
    const int selectNr = static_cast<int>(t.m_SelectNr.GetValue());
    if (m_Editing)
    {
        // The scene, group and fixture pages work with entry text, so it is rebuilt here from the
        // stored number. An object that is gone gives an empty text, and its page then starts at
        // the first entry.
        switch (static_cast<tsToolType>(m_ToolType))
        {
        case tsToolType::Scene:
            m_SceneText = EntryWithId("GenericDescription==Scene", "GenericScneneID",
                                      static_cast<int>(t.m_SceneId.GetValue()));
            break;
        case tsToolType::GroupSelect:
            m_SelectionText = EntryWithId("GenericDescription==Group", "GenericGroupID", selectNr);
            break;
        case tsToolType::SwitchNodeConfig:
            m_PartialFile = t.m_PartialFile.GetValue();
            break;
        case tsToolType::Fixture:
            if (m_SelectType == static_cast<int>(tsToolSelectType::Group))
            {
                m_SelectionText =
                    EntryWithId("GenericDescription==Group", "GenericGroupID", selectNr);
            }
            else if (m_SelectType == static_cast<int>(tsToolSelectType::Fixture))
            {
                m_SelectionText = EntryWithId("GenericDescription==Fixture", "GenericID", selectNr);
            }
            break;
        case tsToolType::Universe:
            // The page starts at the tool's own universe, so finishing keeps its target.
            if (kbPool* pool = Pool())
            {
                kbObjectWithPropertiesPool universes;
                pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
                if (tsUniverse* u =
                        tsUniverse::FindInList(universes, t.m_UniverseType.GetValue(),
                                               static_cast<int>(t.m_UniverseId.GetValue())))
                {
                    m_UniverseName = u->GetName();
                }
            }
            break;
        }
    }
    // Has to run before the lookup below, which searches the file names it collects.
    LoadPictureList();
    const int position = m_PictureFiles.Index(FileNameOf(t.m_SvgImageName.GetValue()), true);
    // The check for an empty name matters because entry 0 of the list has an empty file name. No
    // picture and an unknown picture both become -1, which PicturePage turns into entry 0, "No
    // Image".
    m_PictureIndex = t.m_SvgImageName.GetValue().empty() || position == wxNOT_FOUND ? -1 : position;
    m_FixtureAction = t.m_FixtureAction.GetValue();
    m_UniverseAction = t.m_UniverseAction.GetValue();
    m_MacroName = t.m_Macro.GetValue();
    m_SceneAction = t.m_SceneAction.GetValue();
    // The tool holds milliseconds and the page whole seconds: 5000 becomes 5, and CreateTool
    // multiplies by 1000 again.
    m_FadeTime = static_cast<std::int32_t>(t.m_FadeTime.GetValue() / 1000);
    m_TestName = t.m_TestType.GetDisplayText();
    m_TestSpeed = static_cast<std::int32_t>(std::min<unsigned>(t.m_TestSpeed.GetValue(), 100));
    // One bit per box on the options page, in the order of its entries: 1 confirm, 2 web view, 4
    // fade. Confirmation with fade gives 5. CreateTool takes the same bits apart.
    m_Options = (t.m_Confirmation.GetValue() ? 1 : 0) | (t.m_IncludeInWebView.GetValue() ? 2 : 0) |
                (t.m_UseFade.GetValue() ? 4 : 0);
    m_MacroFade = t.m_FadeIntensityType.GetValue();
    m_ButtonColour = t.m_ButtonColour.GetValue();
    m_ImageColour = t.m_ImageColour.GetValue();
    m_NameText.SetValue(t.m_Name.GetValue());
    m_ControlText.SetValue(t.m_UniverseControlString.GetValue());
}

// A new tool that CreateTool has not released is deleted here with m_OwnedTool.
tsToolWizard::~tsToolWizard() = default;

// The position in this list is the value kept in m_FixtureAction, so the order must agree with
// tsToolFixtureAction and with kWords in BuildDescription.
wxArrayString tsToolWizard::GetFixtureActionNames()
{
    return TranslatedChoices(
        {"Release", "Default", "Lock", "Macro", "Fade Out", "Release Fade Out", "Run Test"});
}

// Turns "moving-head.svg" into "Moving head". The cut is at the last dot, so "led.par.svg" becomes
// "Led.par".
wxString tsToolWizard::PictureLabel(const wxString& fileName)
{
    wxString label = fileName.Contains(".") ? fileName.BeforeLast('.') : fileName;
    label.Replace("-", " ");
    label = label.Lower();
    if (!label.empty())
    {
        label = label.Left(1).Upper() + label.Mid(1);
    }
    return label;
}

// Fills three lists that share one index: labels, file names and images. Entry 0 stands for no
// picture; its image is added first, and its label and empty file name are inserted at the front
// once the loop is done.
void tsToolWizard::LoadPictureList()
{
    m_PictureFiles.clear();
    m_PictureLabels.clear();
    m_Images.RemoveAll();
    wxImage empty(kPictureSide, kPictureSide);
    empty.InitAlpha();
    std::fill_n(empty.GetAlpha(), kPictureSide * kPictureSide, 0);
    m_Images.Add(wxBitmap(empty));
    wxArrayString paths;
    const wxString folder = wxString::FromUTF8(platform::ResourceDir());
    if (wxDir::Exists(folder))
    {
        wxDir::GetAllFiles(folder, &paths, "*.svg", wxDIR_FILES | wxDIR_DIRS);
    }
    std::vector<wxString> sorted(paths.begin(), paths.end());
    // Directory order is not fixed, so the paths are sorted to give the same picture order on each
    // run.
    std::sort(sorted.begin(), sorted.end());
    for (const wxString& path : sorted)
    {
        const wxString name = wxFileName(path).GetFullName();
        m_PictureFiles.Add(name);
        m_PictureLabels.Add(PictureLabel(name));
        std::unique_ptr<wxImage> image = RecolourSvgToImage(path.utf8_string(), *wxWHITE);
        // A drawing that cannot be rendered gets the blank image rather than being skipped, since
        // a missing entry would shift the images against the labels.
        m_Images.Add(image != nullptr && image->IsOk()
                         ? wxBitmap(image->Scale(kPictureSide, kPictureSide, wxIMAGE_QUALITY_HIGH))
                         : wxBitmap(empty));
    }
    m_PictureLabels.Insert(_("No Image"), 0);
    m_PictureFiles.Insert(wxString(), 0);
}

kbWizardPage* tsToolWizard::PicturePage(int next, kbWizardPage* previous)
{
    // Moves the -1 set by the constructor to entry 0, "No Image", before the page gets the
    // pointer.
    if (m_PictureIndex < 0)
    {
        m_PictureIndex = 0;
    }
    return new kbWizardPageBitmap(this, next, previous, &m_PictureIndex, _("Select Bitmap"),
                                  m_PictureLabels, &m_Images, _("Select Bitmap"));
}

// For a single fixture the names come from that fixture's library entry alone. For other
// selections the list starts with three general commands, followed by a heading and the library
// macros of the first selected fixture, when there is one with macros.
wxArrayString tsToolWizard::MacroNames() const
{
    wxArrayString names;
    kbPool* pool = Pool();
    if (m_SelectType == static_cast<int>(tsToolSelectType::Fixture))
    {
        if (pool == nullptr)
        {
            return names;
        }
        kbObjectWithPropertiesPool fixtures;
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        const int id = NumberOf(m_SelectionText);
        for (kbObjectWithProperties* object : fixtures)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            // IDs are taken as unique: the search ends at the first match, even when it has no
            // library fixture, and the list then stays empty.
            if (fixture != nullptr && static_cast<int>(fixture->GetId()) == id)
            {
                if (fixture->GetLibraryFixture() != nullptr)
                {
                    names = fixture->GetLibraryFixture()->GetMacroNames();
                }
                break;
            }
        }
        return names;
    }
    names = TranslatedChoices({"Lamp On", "Lamp Off", "Reset"});
    auto* selected =
        pool != nullptr
            ? dynamic_cast<tsFixture*>(pool->GetFirstSelected("GenericDescription==Fixture"))
            : nullptr;
    if (selected != nullptr && selected->GetLibraryFixture() != nullptr)
    {
        const wxArrayString macros = selected->GetLibraryFixture()->GetMacroNames();
        if (!macros.empty())
        {
            names.Add("-- " + selected->GetType() + " Macros --");
            for (const wxString& macro : macros)
            {
                names.Add(macro);
            }
        }
    }
    return names;
}

// Makes the page for an ID and gives it the ID of the page to follow. IDs 6001, 6003, 6006 and
// 6008 branch on answers already stored in the members; the branches meet again at the picture
// page, and options, two colours and the name follow for each tool type. A null result ends the
// chain, as for ID 6023.
kbWizardPage* tsToolWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    const auto radio =
        [&](int next, std::int32_t* value, const wxString& caption, const wxArrayString& choices)
    { return new kbWizardPageRadio(this, next, previous, value, caption, choices, caption); };
    const auto choice =
        [&](int next, wxString* text, const wxString& caption, const wxArrayString& entries)
    {
        // The page makes the pages after it before it shows its entry: the entry it will
        // select is taken first, so a name built further on already sees it.
        if (entries.Index(*text, true) == wxNOT_FOUND)
        {
            *text = entries.empty() ? wxString() : entries[0];
        }
        return new kbWizardPageChoice(this, next, previous, text, caption, entries, caption);
    };
    const auto type = static_cast<tsToolType>(m_ToolType);
    switch (pageId)
    {
    // The position of an entry is the stored number, which is cast to tsToolType, so entries and
    // enum values must stay in step. The select types of page 6001 follow the same rule.
    case 6000:
        return radio(6001, &m_ToolType, _("Tool Type"),
                     TranslatedChoices({"Control Fixture(s)", "Control Universe", "Scene",
                                        "Group Select", "Switch Node Config"}));
    case 6001:
        switch (type)
        {
        case tsToolType::Fixture:
            return radio(
                6006, &m_SelectType, _("Select Fixture"),
                TranslatedChoices({"All Fixtures", "Fixture Group", "Single Fixture",
                                   "Current Selected Fixtures", "Live Selected Fixtures"}));
        case tsToolType::Universe:
        {
            wxArrayString names;
            if (kbPool* pool = Pool())
            {
                kbObjectWithPropertiesPool universes;
                pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
                for (kbObjectWithProperties* object : universes)
                {
                    if (auto* u = dynamic_cast<tsUniverse*>(object))
                    {
                        names.Add(u->GetName());
                    }
                }
            }
            return choice(6002, &m_UniverseName, _("Universe"), names);
        }
        case tsToolType::Scene:
            return radio(6012, &m_SceneAction, _("Select Action"),
                         TranslatedChoices({"Release Scene", "Play Scene"}));
        case tsToolType::GroupSelect:
            return choice(6015, &m_SelectionText, _("Select Group"),
                          ToolEntries("GenericDescription==Group", "GenericGroupID"));
        case tsToolType::SwitchNodeConfig:
            return new kbWizardPageFileSelect(this, 6016, previous, _("Select Partial File"),
                                              "Partial File(*.tsl)|*.tsl", &m_PartialFile,
                                              _("Select Partial File"));
        }
        return nullptr;
    case 6002:
        return radio(6003, &m_UniverseAction, _("Select Action"),
                     TranslatedChoices({"Release", "Control"}));
    case 6003:
        // Control needs a command text first; Release has nothing more to ask for and goes
        // straight to the picture.
        if (m_UniverseAction == 1)
        {
            auto* page = new kbWizardPageTextCtrl(this, 6004, previous, _("Control Universe"),
                                                  m_ControlText.GetValue(), &m_ControlText,
                                                  _("Control Universe"));
            page->GetTextCtrl()->SetToolTip(_("Please make sure to keep spaces\nbetween all "
                                              "numbers and commands.\nExample: 1 > 24 @ 50"));
            return page;
        }
        return PicturePage(6019, previous);
    case 6006:
        switch (static_cast<tsToolSelectType>(m_SelectType))
        {
        // Groups and single fixtures share m_SelectionText. When the user changes from one to the
        // other, text that is not in the new list is replaced by the list's first entry in the
        // choice helper.
        case tsToolSelectType::Group:
            return choice(6007, &m_SelectionText, _("Select Group"),
                          ToolEntries("GenericDescription==Group", "GenericGroupID"));
        case tsToolSelectType::Fixture:
            return choice(6007, &m_SelectionText, _("Select Fixture"),
                          ToolEntries("GenericDescription==Fixture", "GenericID"));
        // The other selections need no object to be picked, so the action is asked here at once;
        // groups and single fixtures reach the same question one page later, at 6007.
        default:
            return radio(6008, &m_FixtureAction, _("Select Action"), GetFixtureActionNames());
        }
    case 6007:
        return radio(6008, &m_FixtureAction, _("Select Action"), GetFixtureActionNames());
    case 6008:
        switch (static_cast<tsToolFixtureAction>(m_FixtureAction))
        {
        case tsToolFixtureAction::Macro:
            return choice(6010, &m_MacroName, _("Select Macro"), MacroNames());
        case tsToolFixtureAction::RunTest:
        {
            wxArrayString labels;
            // Labels come from the tool's own test type property, so CreateTool can match the
            // chosen text against the same list.
            const wxPGChoices& tests = m_Tool->m_TestType.GetChoices();
            for (unsigned i = 0; i < tests.GetCount(); ++i)
            {
                labels.Add(tests.GetLabel(i));
            }
            return choice(6017, &m_TestName, _("Select Test Type"), labels);
        }
        default:
            return PicturePage(6019, previous);
        }
    case 6010:
        return radio(6011, &m_MacroFade, _("Fade Intensity"),
                     TranslatedChoices({"No Fade", "Fade Out"}));
    case 6012:
        return choice(6013, &m_SceneText, _("Select Scene"),
                      ToolEntries("GenericDescription==Scene", "GenericScneneID"));
    case 6013:
        return new kbWizardPageSpinCtrl(this, 6014, previous, &m_FadeTime,
                                        _("Fade Time (in seconds)"), 0, 300,
                                        _("Fade Time (in seconds)"));
    case 6017:
        return new kbWizardPageSpinCtrl(this, 6018, previous, &m_TestSpeed,
                                        _("Test Speed (Slow = 1, Fast = 100)"), 1, 100,
                                        _("Test Speed (Slow = 1, Fast = 100)"));
    // Where the branches for the single tool types end: each of these IDs leads to the picture
    // page.
    case 6004:
    case 6011:
    case 6014:
    case 6015:
    case 6016:
    case 6018:
        return PicturePage(6019, previous);
    case 6019:
    {
        wxArrayString options =
            TranslatedChoices({"Confirm before executing tool", "Visible in Web Remote"});
        // The third box belongs to the value 4 in m_Options, so it has to stay last; it is offered
        // when fixtures are released or set to default.
        if (type == tsToolType::Fixture &&
            (m_FixtureAction == static_cast<int>(tsToolFixtureAction::Release) ||
             m_FixtureAction == static_cast<int>(tsToolFixtureAction::Default)))
        {
            options.Add(_("Use default fade time"));
        }
        return new kbWizardPageCheckListBox(this, 6020, previous, &m_Options, _("Options"), options,
                                            _("Options"));
    }
    case 6020:
        return new kbWizardPageColor(this, 6021, previous, _("Button Colour"), &m_ButtonColour,
                                     _("Button Colour"));
    case 6021:
        return new kbWizardPageColor(this, 6022, previous, _("Image Colour"), &m_ImageColour,
                                     _("Image Colour"));
    case 6022:
        // A new tool gets a name built from the answers each time this page is made, while an
        // edited tool keeps the name it already has.
        if (!m_Editing)
        {
            m_NameText.SetValue(BuildDescription());
        }
        return new kbWizardPageTextCtrl(this, 6023, previous, _("Tool Name"), m_NameText.GetValue(),
                                        &m_NameText, _("Tool Name"));
    default:
        return nullptr;
    }
}

// Composes the suggested name from the answers. Fixture "12: Spot" with Fade Out gives "#12 Fade
// Out", and group "3: Front" with macro "Reset" gives "Front Reset". Scene and group select tools
// keep the whole entry, as in "Play Scene 4: Sunset".
wxString tsToolWizard::BuildDescription() const
{
    switch (static_cast<tsToolType>(m_ToolType))
    {
    case tsToolType::Fixture:
    {
        wxString prefix;
        switch (static_cast<tsToolSelectType>(m_SelectType))
        {
        case tsToolSelectType::All:
            prefix = "All ";
            break;
        case tsToolSelectType::Group:
            prefix = GroupName(m_SelectionText) + " ";
            break;
        case tsToolSelectType::Fixture:
            prefix = wxString::Format("#%d ", NumberOf(m_SelectionText));
            break;
        case tsToolSelectType::CustomSelection:
            prefix = "Custom ";
            break;
        case tsToolSelectType::LiveSelection:
            prefix = "Live Selected ";
            break;
        }
        // Indexed by m_FixtureAction. The null entry sits at Macro's place and is not read,
        // because the check below returns first with the macro's own name.
        static const char* const kWords[] = {"Release",  "Default",          "Lock", nullptr,
                                             "Fade Out", "Release Fade Out", "Test"};
        if (m_FixtureAction == static_cast<int>(tsToolFixtureAction::Macro))
        {
            return prefix + m_MacroName;
        }
        // Keeps an action outside the seven words from reading past the array; the name is then
        // the prefix alone.
        if (m_FixtureAction >= 0 && m_FixtureAction < 7)
        {
            return prefix + kWords[m_FixtureAction];
        }
        return prefix;
    }
    case tsToolType::Universe:
        return (m_UniverseAction == 1 ? "Control " : "Release ") + m_UniverseName;
    case tsToolType::Scene:
        return (m_SceneAction == 1 ? "Play Scene " : "Release Scene ") + m_SceneText;
    case tsToolType::GroupSelect:
        return "Select " + m_SelectionText;
    case tsToolType::SwitchNodeConfig:
        // Folder and extension are dropped: "shows/stage.tsl" gives "Switch To stage".
        return "Switch To " + wxFileName(m_PartialFile).GetName();
    }
    return wxString();
}

// Writes the answers into the tool and returns it. Common fields are set for each type, while the
// switch sets those of the chosen type and leaves the rest at their former values.
tsToolObject* tsToolWizard::CreateTool()
{
    tsToolObject& t = *m_Tool;
    t.m_ToolType.SetValue(m_ToolType);
    t.m_SelectType.SetValue(m_SelectType);
    t.m_FixtureAction.SetValue(m_FixtureAction);
    t.m_UniverseAction.SetValue(m_UniverseAction);
    t.m_SceneAction.SetValue(m_SceneAction);
    t.m_Name.SetValue(m_NameText.GetValue());
    t.m_UniverseControlString.SetValue(m_ControlText.GetValue());
    kbPool* pool = Pool();
    switch (static_cast<tsToolType>(m_ToolType))
    {
    case tsToolType::Fixture:
        t.m_SelectNr.SetValue(static_cast<unsigned>(NumberOf(m_SelectionText)));
        // A custom selection is captured from the fixtures selected at this moment. A tool that
        // already has IDs keeps them, so editing one does not replace its fixtures with whatever
        // is selected now.
        if (m_SelectType == static_cast<int>(tsToolSelectType::CustomSelection) &&
            t.FixtureIds.empty())
        {
            if (pool != nullptr)
            {
                kbObjectWithPropertiesPool selected;
                pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
                for (kbObjectWithProperties* object : selected)
                {
                    if (auto* fixture = dynamic_cast<tsFixture*>(object))
                    {
                        t.FixtureIds.push_back(static_cast<int>(fixture->GetId()));
                    }
                }
            }
            t.m_SelectNr.SetValue(0);
        }
        switch (static_cast<tsToolFixtureAction>(m_FixtureAction))
        {
        case tsToolFixtureAction::Macro:
            t.m_Macro.SetValue(m_MacroName);
            // The page offers 0 and 1; a 2 left from Release Fade Out is stored as 1.
            t.m_FadeIntensityType.SetValue(m_MacroFade == 0 ? 0 : 1);
            break;
        case tsToolFixtureAction::FadeOut:
            t.m_FadeIntensityType.SetValue(1);
            break;
        case tsToolFixtureAction::ReleaseFadeOut:
            t.m_FadeIntensityType.SetValue(2);
            break;
        case tsToolFixtureAction::RunTest:
        {
            t.m_TestSpeed.SetValue(static_cast<unsigned>(std::clamp(m_TestSpeed, 1, 100)));
            const wxPGChoices& tests = t.m_TestType.GetChoices();
            int position = 0;
            for (unsigned i = 0; i < tests.GetCount(); ++i)
            {
                if (tests.GetLabel(i) == m_TestName)
                {
                    position = static_cast<int>(i);
                    break;
                }
            }
            t.m_TestType.SetValue(position);
            break;
        }
        default:
            break;
        }
        break;
    case tsToolType::Universe:
        if (pool != nullptr)
        {
            kbObjectWithPropertiesPool universes;
            pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
            for (kbObjectWithProperties* object : universes)
            {
                auto* u = dynamic_cast<tsUniverse*>(object);
                // The name is turned back into number and type, which are stored together because
                // both are needed to find the universe again. With no match the tool keeps its
                // former target.
                if (u != nullptr && u->GetName() == m_UniverseName)
                {
                    t.m_UniverseId.SetValue(static_cast<unsigned>(u->GetUniverseNumber()));
                    t.m_UniverseType.SetValue(u->GetUniverseType());
                }
            }
        }
        break;
    case tsToolType::Scene:
        t.m_SceneId.SetValue(static_cast<unsigned>(NumberOf(m_SceneText)));
        // Negative seconds are raised to 0 before the cast, which would otherwise wrap to a huge
        // unsigned value; 5 becomes 5000.
        t.m_FadeTime.SetValue(static_cast<unsigned>(std::max(m_FadeTime, 0)) * 1000U);
        break;
    case tsToolType::GroupSelect:
        t.m_SelectNr.SetValue(static_cast<unsigned>(NumberOf(m_SelectionText)));
        break;
    case tsToolType::SwitchNodeConfig:
        t.m_PartialFile.SetValue(m_PartialFile);
        break;
    }
    // Both -1 and 0 mean no picture, and an index past the end of the list is treated the same
    // way.
    if (m_PictureIndex <= 0 || static_cast<std::size_t>(m_PictureIndex) >= m_PictureFiles.size())
    {
        t.m_SvgImageName.SetValue(wxString());
    }
    else
    {
        t.m_SvgImageName.SetValue(tsToolObject::GetResourcePath(
            m_PictureFiles[static_cast<std::size_t>(m_PictureIndex)]));
    }
    t.m_Confirmation.SetValue((m_Options & 1) != 0);
    t.m_IncludeInWebView.SetValue((m_Options & 2) != 0);
    t.m_UseFade.SetValue((m_Options & 4) != 0);
    t.m_ButtonColour.SetValue(m_ButtonColour);
    t.m_ImageColour.SetValue(m_ImageColour);
    // For a new tool ownership passes to the caller here, and the destructor no longer deletes it.
    // When editing, m_OwnedTool is empty and this does nothing.
    m_OwnedTool.release();
    return m_Tool;
}
