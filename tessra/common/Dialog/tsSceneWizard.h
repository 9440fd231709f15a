#pragma once
// "Add Scene" / "Update Scene": which fixtures a scene covers (all, a group, one fixture, the
// selected ones, or the scene's own), whether it stores every parameter or only controlled
// ones, and its name. After OK the caller takes ApplyToScene(), which captures the chosen
// fixtures. The name is edited on a copy and reaches the scene only in ApplyToScene, so Cancel
// leaves an updated scene as it was. A new scene is owned by the wizard until it is handed
// over. GUI thread only.
#include <cstdint>
#include <memory>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"

class kbPool;
class tsScene;

class tsSceneWizard : public kbWizard
{
public:
    enum Selection : std::int32_t
    {
        AllFixtures = 0,
        FixtureGroup = 1,
        SingleFixture = 2,
        SelectedFixtures = 3,
        SameAsOriginal = 4,
    };

    /// scene: the scene to update (not owned), or null for a new one.
    tsSceneWizard(wxWindow* parent, tsScene* scene);
    ~tsSceneWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Fills the scene from the answers and returns it; a new scene becomes the caller's.
    tsScene* ApplyToScene();
    /// One more than the highest scene ID of the pool; 1 without scenes.
    static unsigned GetNextSceneId(kbPool& pool);

    bool IsUpdating() const { return m_Updating; }
    tsScene* GetScene() const { return m_Scene; }
    wxString GetNameText() const { return m_NameText.GetValue(); }

    std::int32_t m_Selection = AllFixtures;
    wxString m_SelectedItem;
    std::int32_t m_ParameterMode = 0;

private:
    bool m_Updating;
    tsScene* m_Scene;
    std::unique_ptr<tsScene> m_OwnedScene;
    /// The name as typed; the scene takes it only when the wizard is applied.
    kbStringProperty m_NameText;
};
