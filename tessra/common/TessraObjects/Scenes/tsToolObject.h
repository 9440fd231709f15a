#pragma once
// A prepared action fired with one click: from its tool-bar button or from the web remote.
// It acts on fixtures (release, default, lock, macro, intensity fades, test), a universe
// (release its overrides, or a keypad command line), scenes (play, release), a group (select)
// or the network (a partial show file). It may ask "Are you sure" first (a modeless question
// collected by the main timer), carries a picture and two colours for its button, and is
// offered in the web remote only with Include in Web View on. A pool object (element "Tool").
// The keypad and the partial-file load are the program's, installed as services.
// User-interface thread only.
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/weakref.h>

#include "Dialog/kbDialogHandler.h"
#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Scenes/tsToolBarTool.h"
#include "platform/HookSlot.h"

class kbPool;
class tsFixture;
class tsUniverse;
class wxXmlNode;

enum class tsToolType : int
{
    Fixture = 0,
    Universe = 1,
    Scene = 2,
    GroupSelect = 3,
    SwitchNodeConfig = 4,
};

enum class tsToolFixtureAction : int
{
    Release = 0,
    Default = 1,
    Lock = 2,
    Macro = 3,
    FadeOut = 4,
    ReleaseFadeOut = 5,
    RunTest = 6,
};

enum class tsToolSelectType : int
{
    All = 0,
    Group = 1,
    Fixture = 2,
    CustomSelection = 3,
    LiveSelection = 4,
};

class tsToolObject : public kbObjectWithProperties, public tsToolBarTool
{
public:
    static constexpr unsigned kMaxId = 6000;
    /// The built-in pictures are numbered 0 (none) to 8.
    static constexpr int kPictureCount = 9;
    /// The intensity fades and the macro delay of the fixture actions (ms).
    static constexpr int kIntensityFadeMs = 5000;

    /// What the program lends the tools; each may stay empty (the action then logs and fails).
    struct Services
    {
        /// Runs a keypad command line on a universe (the universe control panel's keypad).
        std::function<bool(tsUniverse& universe, const wxString& command)> controlUniverse;
        /// Loads the network items of a partial show file into the show and reprograms them.
        std::function<bool(const wxString& path)> loadPartialFile;
    };

    tsToolObject();
    ~tsToolObject() override;

    /// Runs the tool (see the class comment); false when it only opened its question, when
    /// the question is already open, for values outside the known types and actions, or when
    /// a Universe tool finds no universe.
    bool Execute(wxWindow* parent) override;
    /// Collects the answered question; Yes runs the tool now.
    void OnTick(long elapsedMs) override;
    /// Only while its question is open or a dialog of its own waits to be collected.
    bool HasTickWork() const override;
    bool IsQuestionOpen() const { return m_Pending; }
    /// The open question, or null.
    wxWindow* GetQuestion() const { return m_Question.get(); }

    void SaveToXml(wxXmlNode* parent) override;
    void SaveChildrenToXml(wxXmlNode* element) override;
    void LoadChildrenFromXml(wxXmlNode* element) override;

    /// SVG Image Name = the resource path of the Bitmap index's SVG file (nothing for 0 or
    /// above 8).
    void SetSvgFromPictureIndex();
    /// The built-in picture of an index; above 8 the empty one.
    void SetBuiltInPicture(int index);
    const wxBitmap& GetBuiltInPicture() const { return m_Picture; }
    /// The SVG file of a built-in picture index; empty for 0 and above 8.
    static wxString PictureSvgName(int index);

    /// "./Resources/" + name.
    static wxString GetResourcePath(const wxString& name);
    /// Loads every "Tool" child of the section into the pool (without notification) and hands
    /// each to addButton (may be empty); the number added.
    static int LoadToolsFromXml(const wxXmlNode* section,
                                const std::function<void(tsToolObject*)>& addButton);
    /// One more than the highest tool ID of the pool, wrapping to the lowest free one past
    /// 6000; 1 for none, 0 when every ID is taken.
    static unsigned GetNextToolId(kbPool& pool);
    static void SetServices(Services services);

    // tsToolBarTool
    wxString GetToolName() const override { return m_Name.GetValue(); }
    wxString GetSvgImageName() const override { return m_SvgImageName.GetValue(); }
    wxColour GetButtonColour() const override { return m_ButtonColour.GetValue(); }
    wxColour GetImageColour() const override { return m_ImageColour.GetValue(); }
    kbObjectWithProperties* GetPoolObject() override { return this; }

    /// The fixtures of a Custom Selection tool, in insertion order.
    std::vector<int> FixtureIds;

    kbCategoryProperty m_Generic;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbStringProperty m_Description;
    kbBoolProperty m_IncludeInWebView;
    kbUIntProperty m_Bitmap;
    kbStringProperty m_SvgImageName;
    kbBoolProperty m_Confirmation;
    kbColorProperty m_ButtonColour;
    kbColorProperty m_ImageColour;
    kbEnumProperty m_ToolType;
    kbCategoryProperty m_UniverseTool;
    kbStringProperty m_UniverseControlString;
    kbUIntProperty m_UniverseId;
    kbEnumProperty m_UniverseAction;
    kbEnumProperty m_UniverseType;
    kbCategoryProperty m_FixtureTool;
    kbEnumProperty m_FixtureAction;
    kbEnumProperty m_SelectType;
    kbUIntProperty m_SelectNr;
    kbStringProperty m_Macro;
    kbBoolProperty m_UseFade;
    kbEnumProperty m_FadeIntensityType;
    kbEnumProperty m_TestType;
    kbUIntProperty m_TestSpeed;
    kbCategoryProperty m_SceneTool;
    kbEnumProperty m_SceneAction;
    kbUIntProperty m_SceneId;
    kbUIntProperty m_FadeTime;
    kbCategoryProperty m_SwitchTool;
    kbStringProperty m_PartialFile;

private:
    bool Run();
    bool RunFixtureTool();
    bool RunUniverseTool();
    bool RunSceneTool();
    bool RunGroupSelectTool();
    bool RunSwitchNodeConfigTool();
    std::vector<tsFixture*> TargetFixtures(bool& known) const;
    void Log(const wxString& text) const;

    wxBitmap m_Picture;
    kbDialogHandler m_Dialogs;
    wxWeakRef<wxWindow> m_Question;
    /// The same window, only to be compared: the keeper's list must lose it when someone else
    /// destroyed it (its parent went), and the weak reference is empty by then.
    wxWindow* m_QuestionWindow = nullptr;
    bool m_Pending = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsToolObject);
};
