/*
 * Runs one configured action on fixtures, a universe, scenes, a group selection or a partial show
 * file, as set by the tool's properties. Execute either calls Run at once or opens a question and
 * returns; OnTick later collects the answer and calls Run, so ticks must keep coming while
 * HasTickWork is true. Run picks a method by tool type, and targets are looked up in the pool of
 * tsFixtureContext at that moment, not stored as pointers. The universe keypad and the partial
 * file loader are functions installed through SetServices and shared by all tools.
 */
#include "TessraObjects/Scenes/tsToolObject.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>

#include <wx/intl.h>
#include <wx/dialog.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageDialog.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "SVG/kbSvgRaster.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/ResourceLocator.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsToolObject, kbObjectWithProperties);

namespace
{
tsToolObject::Services& InstalledServices()
{
    static tsToolObject::Services services;
    return services;
}
const platform::HookSlot kControlSlot("tsToolObject::Services.controlUniverse",
                                      [] { return bool(InstalledServices().controlUniverse); });
const platform::HookSlot kPartialSlot("tsToolObject::Services.loadPartialFile",
                                      [] { return bool(InstalledServices().loadPartialFile); });

// The SVG file of each built-in picture index.
const char* const kPictureSvg[tsToolObject::kPictureCount] = {
    "",
    "lightbulb-solid.svg",
    "lightbulb-line.svg",
    "refresh-line.svg",
    "unlock-line.svg",
    "lock-solid.svg",
    "lock-line.svg",
    "smoke-line.svg",
    "smoke-off-line.svg",
};

wxPGChoices Choices(std::initializer_list<const char*> labels)
{
    wxPGChoices choices;
    // Each label's value is its position, counted from 0, and the Run methods act on that number.
    // New labels therefore belong at the end: one put in the middle would shift the meaning of
    // numbers already stored. Translation changes the label only.
    int value = 0;
    for (const char* label : labels)
    {
        choices.Add(wxGetTranslation(label), value++);
    }
    return choices;
}

wxPGChoices TestChoices()
{
    wxPGChoices choices;
    choices.Add(_("All Parameters Except Skipped"), 0);
    // Macro names take 1, 2 and so on in library order, so choice 3 is the macro at index 2;
    // RunFixtureTool subtracts 1 to get back to that index. The list is built when a tool is
    // constructed, so macros of a library loaded later are not in it.
    if (gFixtureLibrary != nullptr)
    {
        int value = 1;
        for (const wxString& name : gFixtureLibrary->GetTestMacroNames())
        {
            choices.Add(name, value++);
        }
    }
    return choices;
}

int IdOf(const kbObjectWithProperties* object, const char* key)
{
    // Reading the ID through its property key spares the caller a cast to the object's class. An
    // object without that property gives -1.
    const kbProperty* id = object->FindProperty(key);
    return id != nullptr ? id->GetInt() : -1;
}

// A name read from a show is a file inside the resource folder: no folder part, no "..".
bool IsPlainFileName(const wxString& name)
{
    // The colon test also turns away names with a drive letter but no slash, such as C:lamp.svg.
    return !name.empty() && !name.Contains("/") && !name.Contains("\\") && name != "." &&
           name != ".." && !name.Contains(":");
}

wxString FileNameOnly(const wxString& path)
{
    // Backslashes are turned round first, so one search for the last slash serves both styles:
    // ./Resources/lock-line.svg gives lock-line.svg. A name without a slash comes back as it is,
    // and a path ending in a slash gives an empty name.
    wxString name = path;
    name.Replace("\\", "/");
    const int slash = name.Find('/', true);
    return slash == wxNOT_FOUND ? name : name.Mid(static_cast<std::size_t>(slash) + 1);
}
} // namespace

tsToolObject::tsToolObject()
{
    SetElementName("Tool");
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    // Unique among the show's tools; without a show there is nothing to be unique in.
    kbPool* pool = tsFixtureContext::Get().GetPool();
    m_Id.Init(this, _("ID"), wxString(), pool != nullptr ? 0x48 : 0x40, 1);
    m_Id.SetRange(1, kMaxId);
    m_Id.SetPool(pool);
    AddProperty(&m_Id);
    // GetNextToolId reads the ID by this key, so the two spellings must match.
    m_Id.SetName("GenericToolID");
    m_Name.Init(this, _("Name"), wxString(), 0x40, wxString());
    AddProperty(&m_Name);
    m_Description.Init(this, _("Description"), wxString(), 0x01, "Tool");
    AddProperty(&m_Description);
    m_IncludeInWebView.Init(this, _("Include in Web View"), wxString(), 0x40, true);
    AddProperty(&m_IncludeInWebView);
    m_Bitmap.Init(this, _("Bitmap"), wxString(), 0, 0);
    AddProperty(&m_Bitmap);
    m_SvgImageName.Init(this, _("SVG Image Name"), wxString(), 0, wxString());
    AddProperty(&m_SvgImageName);
    m_Confirmation.Init(this, _("Confirmation"), wxString(), 0, false);
    AddProperty(&m_Confirmation);
    m_ButtonColour.Init(this, _("Button Colour"), wxString(), 0, wxColour(150, 150, 150));
    AddProperty(&m_ButtonColour);
    m_ImageColour.Init(this, _("Image Colour"), wxString(), 0, wxColour(255, 255, 255));
    AddProperty(&m_ImageColour);
    // Run casts these positions to tsToolType, so the list and the enumeration must keep the same
    // order.
    m_ToolType.Init(this, _("Tool Type"), wxString(), 0,
                    Choices({"Fixture", "Universe", "Scene", "Group Select", "Switch Node Config"}),
                    0);
    AddProperty(&m_ToolType);

    m_UniverseTool.Init(this, "UniverseTool");
    AddProperty(&m_UniverseTool);
    m_UniverseControlString.Init(this, _("Universe Control String"), wxString(), 0, wxString());
    AddProperty(&m_UniverseControlString);
    m_UniverseId.Init(this, _("Universe ID"), wxString(), 0, 0);
    AddProperty(&m_UniverseId);
    m_UniverseAction.Init(this, _("Universe Action"), wxString(), 0,
                          Choices({"Release", "Control"}), 0);
    AddProperty(&m_UniverseAction);
    // The label's spelling is what saved shows carry as the attribute name.
    m_UniverseType.Init(this, "Univeser Type", wxString(), 0,
                        Choices({"sACN", "Art-Net", "Veldcast"}), 0);
    AddProperty(&m_UniverseType);

    m_FixtureTool.Init(this, "FixtureTool");
    AddProperty(&m_FixtureTool);
    // These positions are cast to tsToolFixtureAction. RunFixtureTool uses RunTest as its upper
    // bound, so an action added after it needs that bound moved as well.
    m_FixtureAction.Init(this, _("Fixture Action"), wxString(), 0,
                         Choices({"Release", "Default", "Lock", "Macro", "Fade Out",
                                  "Release Fade Out", "Run Test"}),
                         0);
    AddProperty(&m_FixtureAction);
    m_SelectType.Init(this, _("Select Type"), wxString(), 0,
                      Choices({"All", "Group", "Fixture", "Custom Selection", "Live Selection"}),
                      0);
    AddProperty(&m_SelectType);
    // One number serves several settings: a group ID or a fixture ID for a fixture tool, and the
    // group to select for a group select tool.
    m_SelectNr.Init(this, "SelectNr", wxString(), 0, 0);
    AddProperty(&m_SelectNr);
    m_Macro.Init(this, _("Macro"), wxString(), 0, "Lamp On");
    AddProperty(&m_Macro);
    m_UseFade.Init(this, _("Use Fade"), wxString(), 0, false);
    AddProperty(&m_UseFade);
    m_FadeIntensityType.Init(this, _("Fade Intensity Type"), wxString(), 0,
                             Choices({"No Fade", "Fade Out", "Fade In"}), 0);
    AddProperty(&m_FadeIntensityType);
    m_TestType.Init(this, _("Test Type"), wxString(), 0, TestChoices(), 0);
    AddProperty(&m_TestType);
    m_TestSpeed.Init(this, _("Test Speed"), wxString(), 0, 75);
    AddProperty(&m_TestSpeed);

    m_SceneTool.Init(this, "SceneTool");
    AddProperty(&m_SceneTool);
    m_SceneAction.Init(this, _("Scene Action"), wxString(), 0, Choices({"Release", "Play"}), 0);
    AddProperty(&m_SceneAction);
    m_SceneId.Init(this, _("Scene ID"), wxString(), 0, 0);
    AddProperty(&m_SceneId);
    m_FadeTime.Init(this, _("Fade Time"), wxString(), 0, 0);
    AddProperty(&m_FadeTime);

    m_SwitchTool.Init(this, "SwitchTool");
    AddProperty(&m_SwitchTool);
    m_PartialFile.Init(this, _("Partial File"), wxString(), 0, wxString());
    AddProperty(&m_PartialFile);
}

tsToolObject::~tsToolObject()
{
    // An open question must not outlive the tool it would run.
    if (wxWindow* question = m_Question.get())
    {
        m_Dialogs.RemoveDialog(question);
        question->Destroy();
    }
}

void tsToolObject::SetServices(Services services)
{
    InstalledServices() = std::move(services);
}

void tsToolObject::Log(const wxString& text) const
{
    if (tsUniverse::Services().log)
    {
        tsUniverse::Services().log(text, this, false);
    }
    else
    {
        DebugPrint(text + "\n");
    }
}

bool tsToolObject::Execute(wxWindow* parent)
{
    // A null parent skips both the pending check and the confirmation and runs the tool at once,
    // as there is no window a question could belong to.
    if (parent != nullptr && m_Pending)
    {
        // One question at a time: a second click brings it forward and runs nothing.
        if (wxWindow* question = m_Question.get())
        {
            question->Raise();
        }
        return false;
    }
    if (parent != nullptr && m_Confirmation.GetValue())
    {
        const wxString text =
            _("Are you sure you want to execute this tool:\n'") + m_Name.GetValue() + "'";
        auto* question = new kbMessageDialog(parent, wxID_ANY, _("Warning"), text, wxYES | wxCANCEL,
                                             kbMessageDialog::GetDefaultPicture());
        // Two pointers are kept: m_Question goes null when the window dies, while m_QuestionWindow
        // keeps the address, which OnTick needs to take that window off m_Dialogs. Once the first
        // is null, the second must not be dereferenced.
        m_Question = question;
        m_QuestionWindow = question;
        m_Dialogs.AddDialog(question, true);
        m_Pending = true;
        AskForTicks();
        // False means not run yet; the result of a later Run from OnTick does not reach this
        // caller.
        return false;
    }
    return Run();
}

void tsToolObject::OnTick(long)
{
    // This test has to come before TakeClosedDialog, so that a destroyed window is off m_Dialogs
    // before that list is asked for a closed one.
    if (m_Pending && !m_Question)
    {
        // Gone with its parent window, unanswered: nothing runs, the next click asks again.
        m_Dialogs.RemoveDialog(m_QuestionWindow);
        m_QuestionWindow = nullptr;
        m_Pending = false;
        return;
    }
    wxWindow* closed = m_Dialogs.TakeClosedDialog();
    if (closed == nullptr)
    {
        return;
    }
    auto* dialog = dynamic_cast<wxDialog*>(closed);
    // The return code is read while the dialog still exists. Only ResultYes runs the tool; any
    // other way of closing drops the request.
    const bool yes = dialog != nullptr && dialog->GetReturnCode() == kbMessageDialog::ResultYes;
    // All pending state is cleared before Run, so an Execute call that arrives while the action
    // runs counts as a new request, not as a second click on an open question.
    m_Pending = false;
    m_Question = nullptr;
    m_QuestionWindow = nullptr;
    closed->Destroy();
    if (yes)
    {
        Run();
    }
}

bool tsToolObject::HasTickWork() const
{
    return m_Pending || m_Dialogs.GetCount() != 0;
}

bool tsToolObject::Run()
{
    // The stored number is cast unchecked; one that matches no case falls out of the switch and
    // returns false.
    switch (static_cast<tsToolType>(m_ToolType.GetValue()))
    {
    case tsToolType::Fixture:
        return RunFixtureTool();
    case tsToolType::Universe:
        return RunUniverseTool();
    case tsToolType::Scene:
        return RunSceneTool();
    case tsToolType::GroupSelect:
        return RunGroupSelectTool();
    case tsToolType::SwitchNodeConfig:
        return RunSwitchNodeConfigTool();
    }
    return false;
}

std::vector<tsFixture*> tsToolObject::TargetFixtures(bool& known) const
{
    std::vector<tsFixture*> targets;
    // known turns false only for a select type outside the list. A missing pool, group or fixture
    // leaves it true with an empty result, so the caller can tell a bad setting from a selection
    // that matches nothing.
    known = true;
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return targets;
    }
    kbObjectWithPropertiesPool fixtures;
    // wanted is a test on the fixture ID. Targets keep the order of the list passed in, and
    // objects that are not a tsFixture are dropped.
    const auto collect = [&targets](const kbObjectWithPropertiesPool& list, auto&& wanted)
    {
        for (kbObjectWithProperties* object : list)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            if (fixture != nullptr && wanted(static_cast<int>(fixture->GetId())))
            {
                targets.push_back(fixture);
            }
        }
    };
    const int selectNr = static_cast<int>(m_SelectNr.GetValue());
    switch (static_cast<tsToolSelectType>(m_SelectType.GetValue()))
    {
    case tsToolSelectType::All:
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        collect(fixtures, [](int) { return true; });
        break;
    case tsToolSelectType::Group:
    {
        kbObjectWithPropertiesPool groups;
        pool->GetFilteredObjects(&groups, "GenericDescription==Group");
        for (kbObjectWithProperties* object : groups)
        {
            auto* group = dynamic_cast<tsGroup*>(object);
            if (group != nullptr && static_cast<int>(group->GetId()) == selectNr)
            {
                // The test runs over the pool's fixtures, so member IDs without a fixture drop out
                // and repeated ones add nothing. The break below ends the search at the first
                // group with this ID.
                const std::unordered_set<int> members(group->FixtureIds.begin(),
                                                      group->FixtureIds.end());
                pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
                collect(fixtures, [&members](int id) { return members.count(id) != 0; });
                break;
            }
        }
        break;
    }
    case tsToolSelectType::Fixture:
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        for (kbObjectWithProperties* object : fixtures)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            if (fixture != nullptr && static_cast<int>(fixture->GetId()) == selectNr)
            {
                targets.push_back(fixture);
                break;
            }
        }
        break;
    case tsToolSelectType::CustomSelection:
    {
        // The stored IDs work like group members: 3, 3 and 9, with one fixture 3 and no fixture 9
        // in the pool, give fixture 3 once.
        const std::unordered_set<int> ids(FixtureIds.begin(), FixtureIds.end());
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        collect(fixtures, [&ids](int id) { return ids.count(id) != 0; });
        break;
    }
    case tsToolSelectType::LiveSelection:
        pool->GetSelectedObjects(&fixtures, "GenericDescription==Fixture");
        collect(fixtures, [](int) { return true; });
        break;
    default:
        known = false;
        break;
    }
    return targets;
}

bool tsToolObject::RunFixtureTool()
{
    bool known = true;
    const std::vector<tsFixture*> targets = TargetFixtures(known);
    const int action = m_FixtureAction.GetValue();
    // The range is checked before the loop, so an unknown action returns false without touching a
    // fixture.
    if (!known || action < 0 || action > static_cast<int>(tsToolFixtureAction::RunTest))
    {
        return false;
    }
    for (tsFixture* fixture : targets)
    {
        // The setting times 1000 gives milliseconds: 3 becomes 3000. Only Release, Default and Run
        // Test use this value; where the other actions fade, they take kIntensityFadeMs whatever
        // m_UseFade says.
        const int fade = m_UseFade.GetValue() ? gSettings.ControlFadeTime.Get() * 1000 : 0;
        switch (static_cast<tsToolFixtureAction>(action))
        {
        case tsToolFixtureAction::Release:
            // The test is stopped first, so that it does not go on driving a fixture whose layers
            // have just been released.
            fixture->StopTest();
            fixture->ApplyLayerAction(0, -1, tsParameterLayer::ReleaseAll, fade);
            break;
        case tsToolFixtureAction::Default:
            fixture->ApplyLayerAction(2, -1, tsParameterLayer::Controlled, fade);
            break;
        case tsToolFixtureAction::Lock:
            fixture->LockAtCurrentValues();
            fixture->UpdateStatus();
            break;
        case tsToolFixtureAction::Macro:
            // Any fade type but 0 dims the fixture before the macro is started, and both calls get
            // the same time.
            if (m_FadeIntensityType.GetValue() != 0)
            {
                fixture->DimForMacro(false, kIntensityFadeMs);
                fixture->RunMacro(m_Macro.GetValue(), kIntensityFadeMs,
                                  tsParameterLayer::RunningMacro);
            }
            else
            {
                fixture->RunMacro(m_Macro.GetValue(), 0, tsParameterLayer::RunningMacro);
            }
            break;
        case tsToolFixtureAction::FadeOut:
            fixture->FadeIntensity(false, kIntensityFadeMs, tsParameterLayer::Controlled);
            fixture->UpdateStatus();
            break;
        case tsToolFixtureAction::ReleaseFadeOut:
            fixture->FadeIntensity(true, kIntensityFadeMs, tsParameterLayer::Controlled);
            fixture->UpdateStatus();
            break;
        case tsToolFixtureAction::RunTest:
            fixture->ApplyLayerAction(2, -1, tsParameterLayer::RunningTest, fade);
            // Choice 0, all parameters except skipped, becomes -1, and choice 1 becomes macro
            // index 0. The speed is capped while still unsigned, so a stored 250 runs at 100 and a
            // huge number cannot turn negative in the cast.
            fixture->StartTest(m_TestType.GetValue() - 1,
                               static_cast<int>(std::min<unsigned>(m_TestSpeed.GetValue(), 100)),
                               false);
            fixture->UpdateStatus();
            break;
        }
    }
    return true;
}

bool tsToolObject::RunUniverseTool()
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return false;
    }
    kbObjectWithPropertiesPool universes;
    pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
    tsUniverse* universe = tsUniverse::FindInList(universes, m_UniverseType.GetValue(),
                                                  static_cast<int>(m_UniverseId.GetValue()));
    if (universe == nullptr)
    {
        return false;
    }
    switch (m_UniverseAction.GetValue())
    {
    case 0:
        // Release writes -1 to the override of all 512 channels, 0 to 511, whichever tool or user
        // set them.
        for (int channel = 0; channel < 512; ++channel)
        {
            universe->SetChannelOverride(channel, -1);
        }
        return true;
    case 1:
        if (!InstalledServices().controlUniverse)
        {
            Log(wxString::Format(_("Tool '%s': the universe keypad is not available"),
                                 m_Name.GetValue()));
            return false;
        }
        return InstalledServices().controlUniverse(*universe, m_UniverseControlString.GetValue());
    default:
        return false;
    }
}

bool tsToolObject::RunSceneTool()
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return true;
    }
    kbObjectWithPropertiesPool scenes;
    pool->GetFilteredObjects(&scenes, "GenericDescription==Scene");
    // The cap keeps the cast to int from going negative: 4294967295 would turn into -1, which
    // tsScene::Release takes as a request for the ControlFadeTime setting. Capped, it is
    // 2147483647.
    const int time = static_cast<int>(std::min<unsigned>(m_FadeTime.GetValue(), INT32_MAX));
    // The loop does not stop at a match, so if several scenes share the ID, each of them is
    // released or played.
    for (kbObjectWithProperties* object : scenes)
    {
        auto* scene = dynamic_cast<tsScene*>(object);
        if (scene == nullptr || scene->GetId() != m_SceneId.GetValue())
        {
            continue;
        }
        switch (m_SceneAction.GetValue())
        {
        case 0:
            scene->Release(time);
            break;
        case 1:
            scene->Play(time);
            break;
        default:
            return false;
        }
    }
    return true;
}

bool tsToolObject::RunGroupSelectTool()
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return true;
    }
    kbObjectWithPropertiesPool groups;
    pool->GetFilteredObjects(&groups, "GenericDescription==Group");
    bool first = true;
    for (kbObjectWithProperties* group : groups)
    {
        // If no group has this ID, SetSelected is not called and the present selection stays.
        if (IdOf(group, "GenericGroupID") == static_cast<int>(m_SelectNr.GetValue()))
        {
            // The first group replaces the selection; further groups of that ID add to it.
            group->SetSelected(true, true, !first);
            first = false;
        }
    }
    return true;
}

bool tsToolObject::RunSwitchNodeConfigTool()
{
    if (!InstalledServices().loadPartialFile)
    {
        Log(wxString::Format(_("Tool '%s': partial show files cannot be loaded"),
                             m_Name.GetValue()));
        return false;
    }
    // The loader's outcome is not looked at: true means that it was called.
    InstalledServices().loadPartialFile(m_PartialFile.GetValue());
    return true;
}

void tsToolObject::SaveToXml(wxXmlNode* parent)
{
    // The picture is saved as its file name alone; the full path comes back on loading.
    const wxString path = m_SvgImageName.GetValue();
    // The property holds the bare name only while the base class writes it, then gets its path
    // back. m_Changed is restored after the last SetValue, so saving does not alter whether the
    // property counts as changed.
    const bool changed = m_SvgImageName.m_Changed;
    m_SvgImageName.SetValue(FileNameOnly(path));
    kbObjectWithProperties::SaveToXml(parent);
    m_SvgImageName.SetValue(path);
    m_SvgImageName.m_Changed = changed;
}

void tsToolObject::SaveChildrenToXml(wxXmlNode* element)
{
    // IDs are written only for a custom selection. A tool switched to another select type keeps
    // its list in memory, but the saved show does not carry it.
    if (element == nullptr || FixtureIds.empty() ||
        m_SelectType.GetValue() != static_cast<int>(tsToolSelectType::CustomSelection))
    {
        return;
    }
    auto* ids = new wxXmlNode(wxXML_ELEMENT_NODE, "FixtureIDs");
    element->AddChild(ids);
    wxXmlNode* last = nullptr;
    for (int id : FixtureIds)
    {
        auto* fixture = new wxXmlNode(wxXML_ELEMENT_NODE, "Fixture");
        fixture->AddAttribute("ID", wxString::Format("%d", id));
        if (last == nullptr)
        {
            ids->AddChild(fixture);
        }
        else
        {
            // As SetNext joins siblings only, the parent is set separately. Keeping the last node
            // avoids a walk over all earlier ones for each ID.
            last->SetNext(fixture);
            fixture->SetParent(ids);
        }
        last = fixture;
    }
}

void tsToolObject::LoadChildrenFromXml(wxXmlNode* element)
{
    // The property values must be loaded before this runs. A bare lock-line.svg becomes
    // ./Resources/lock-line.svg; a name with a folder part is emptied, after which
    // LoadToolsFromXml can fill in the picture chosen by m_Bitmap.
    const wxString name = m_SvgImageName.GetValue();
    if (!name.empty())
    {
        m_SvgImageName.SetValue(IsPlainFileName(name) ? GetResourcePath(name) : wxString());
    }
    wxXmlNode* ids = element != nullptr ? element->GetChildren() : nullptr;
    while (ids != nullptr &&
           !(ids->GetType() == wxXML_ELEMENT_NODE && ids->GetName() == wxS("FixtureIDs")))
    {
        ids = ids->GetNext();
    }
    for (wxXmlNode* child = ids != nullptr ? ids->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        long id = 0;
        // An element without an ID attribute fails here, since an empty text is not a number. IDs
        // that do not fit an int, or come after tsGroup::kMaxMembers entries, are left out; the
        // rest are appended in file order.
        if (child->GetType() == wxXML_ELEMENT_NODE &&
            child->GetAttribute("ID", wxString()).ToLong(&id, 10) && id >= INT32_MIN &&
            id <= INT32_MAX && FixtureIds.size() < tsGroup::kMaxMembers)
        {
            FixtureIds.push_back(static_cast<int>(id));
        }
    }
}

wxString tsToolObject::PictureSvgName(int index)
{
    // Index 0 and anything outside the table give an empty name, so callers can pass a loaded
    // number unchecked. The table is indexed by the m_Bitmap value: reordering it changes the
    // pictures of saved tools, and raising kPictureCount without adding a file name leaves null
    // pointers at its end.
    return index > 0 && index < kPictureCount ? wxString(kPictureSvg[index]) : wxString();
}

void tsToolObject::SetSvgFromPictureIndex()
{
    const wxString name = PictureSvgName(static_cast<int>(m_Bitmap.GetValue()));
    if (!name.empty())
    {
        m_SvgImageName.SetValue(GetResourcePath(name));
    }
}

void tsToolObject::SetBuiltInPicture(int index)
{
    // Cleared first, so an index without a picture or an SVG that fails to load leaves an empty
    // bitmap, not the previous picture.
    m_Picture = wxBitmap();
    const wxString name = PictureSvgName(index);
    if (name.empty())
    {
        return;
    }
    std::unique_ptr<wxImage> image =
        RecolourSvgToImage(platform::ResourceDir() + "/" + name.utf8_string(), *wxWHITE);
    if (image != nullptr && image->IsOk())
    {
        m_Picture = wxBitmap(image->Scale(32, 32, wxIMAGE_QUALITY_HIGH));
    }
}

wxString tsToolObject::GetResourcePath(const wxString& name)
{
    return "./Resources/" + name;
}

unsigned tsToolObject::GetNextToolId(kbPool& pool)
{
    kbObjectWithPropertiesPool tools;
    pool.GetFilteredObjects(&tools, "GenericDescription==Tool");
    // long long keeps highest + 1 from overflowing when an ID is the largest int. Starting at 0
    // gives 1 for a pool without tools and keeps a -1 from IdOf out of the result.
    long long highest = 0;
    std::set<int> used;
    for (kbObjectWithProperties* tool : tools)
    {
        const int id = IdOf(tool, "GenericToolID");
        highest = std::max<long long>(highest, id);
        used.insert(id);
    }
    // The usual answer is one above the highest: 1, 2 and 7 give 8, and the gap from 3 to 6 stays.
    // Only when the highest has reached kMaxId does the search below take the lowest free number;
    // 0 means that none is left.
    if (highest + 1 <= kMaxId)
    {
        return static_cast<unsigned>(highest + 1);
    }
    for (int id = 1; id <= static_cast<int>(kMaxId); ++id)
    {
        if (used.count(id) == 0)
        {
            return static_cast<unsigned>(id);
        }
    }
    return 0;
}

int tsToolObject::LoadToolsFromXml(const wxXmlNode* section,
                                   const std::function<void(tsToolObject*)>& addButton)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    int added = 0;
    for (wxXmlNode* child = section != nullptr ? section->GetChildren() : nullptr;
         child != nullptr && pool != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Tool"))
        {
            continue;
        }
        // A false answer stops the load; tools added so far stay in the pool and in the count.
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        auto tool = std::make_unique<tsToolObject>();
        tool->LoadFromXml(child);
        // A saved SVG name takes precedence, and the picture index only fills in when there is
        // none. Both values come from LoadFromXml, so this has to follow it.
        if (tool->m_Bitmap.GetValue() != 0 && tool->m_SvgImageName.GetValue().empty())
        {
            tool->SetSvgFromPictureIndex();
        }
        // If the pool refuses the tool, the unique_ptr destroys it and no button is made for it.
        if (!pool->Add(tool.get(), false))
        {
            continue;
        }
        // From here on the tool belongs to the pool. Its picture is made before addButton is
        // called, so the button finds it ready.
        tsToolObject* loaded = tool.release();
        ++added;
        loaded->SetBuiltInPicture(static_cast<int>(loaded->m_Bitmap.GetValue()));
        if (addButton)
        {
            addButton(loaded);
        }
    }
    return added;
}
