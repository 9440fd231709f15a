#pragma once
// A stored look: for a set of fixtures (held by fixture ID, found again in the pool at every
// use) one DMX value per fixture parameter, -1 where nothing is stored. Capture fills it from
// the fixtures' present state, Play puts the values on the Controlled layer with a fade and
// Release fades that layer out again. A pool object (element "Scene"); its records are the
// child "SceneFixtures". The wizard that updates a scene is installed by the program.
// User-interface thread only.
#include <functional>
#include <vector>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

class kbPool;
class wxWindow;
class wxXmlNode;

/// One captured fixture: its ID (-1 for none) and one value per parameter, in parameter order.
struct tsSceneFixture
{
    int fixtureId = -1;
    std::vector<int> values;
};

using tsSceneFixtureList = std::vector<tsSceneFixture>;

class tsScene : public kbObjectWithPropertiesDV
{
public:
    static constexpr unsigned kMaxId = 10000;
    /// A record from a file holds at most one value per DMX channel of a universe.
    static constexpr int kMaxValues = 512;
    static constexpr int IdUpdateScene = 6101;
    static constexpr int IdDuplicateScene = 6102;

    /// Recaptures the scene through the scene wizard (parent window); true after OK.
    using Updater = std::function<bool(tsScene& scene, wxWindow* parent)>;

    tsScene();
    explicit tsScene(const wxString& name);

    /// Replaces every record by one per fixture of the list, in list order.
    void Capture(const kbObjectWithPropertiesPool& fixtures);
    /// Puts the stored values on the Controlled layer of the scene's fixtures (ms, 0 at once).
    void Play(int timeMs);
    /// Releases the Controlled layer of every parameter of the scene's fixtures (ms; -1 the
    /// setting ControlFadeTime).
    void Release(int timeMs);
    /// The first record of that fixture ID, or null.
    const tsSceneFixture* FindRecord(int fixtureId) const;
    void ClearRecords();
    void AddRecord(tsSceneFixture record);
    const tsSceneFixtureList& GetRecords() const { return m_Records; }
    const std::vector<int>& GetFixtureIds() const { return m_FixtureIds; }

    unsigned GetId() const { return m_Id.GetValue(); }
    void SetId(unsigned id) { m_Id.SetValue(id); }
    kbUIntProperty& GetIdProperty() { return m_Id; }
    wxString GetSceneName() const { return m_Name.GetValue(); }
    void SetSceneName(const wxString& name) { m_Name.SetValue(name); }
    bool IsOnlyControlled() const { return m_OnlyControlled.GetValue(); }
    void SetOnlyControlled(bool only) { m_OnlyControlled.SetValue(only); }

    /// Every "Scene" child of the section, loaded and added to the pool without notification;
    /// the number added.
    static int LoadScenesFromXml(const wxXmlNode* section, kbPool& pool);
    static void SetUpdater(Updater updater);

    void CopyValuesFrom(kbObjectWithProperties* other) override;
    void SaveChildrenToXml(wxXmlNode* element) override;
    void LoadChildrenFromXml(wxXmlNode* element) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* parent) override;
    bool GetRowColour(void* item, wxColour& colour) override;

private:
    void Init(const wxString& name);
    /// The pool's fixtures whose ID is one of the scene's, in pool order.
    std::vector<kbObjectWithProperties*> SceneFixtures() const;
    void Update(wxWindow* parent);
    void Duplicate();

    kbCategoryProperty m_Generic;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbStringProperty m_Description;
    kbBoolProperty m_OnlyControlled;

    std::vector<int> m_FixtureIds;
    tsSceneFixtureList m_Records;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsScene);
};
