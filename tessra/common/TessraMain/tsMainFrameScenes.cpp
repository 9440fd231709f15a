// The main window's part of scenes and tools: the Capture Scene and Add Tool commands, the
// scene wizard behind "Update Scene", the tool bar's tool-object hooks and the reader of the
// show's "Tools" section, which gives every loaded tool its button.
#include "TessraMain/tsMainFrame.h"

#include <memory>

#include <wx/weakref.h>

#include "Dialog/tsSceneWizard.h"
#include "Dialog/tsToolWizard.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Show/tsShowSections.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "ToolBar/tsToolBar.h"

namespace
{
// A new scene or tool goes to the pool after OK; one the pool refuses is deleted.
template <typename Object> void AddNew(kbPool& pool, Object* object)
{
    if (object != nullptr && !pool.Add(object, true))
    {
        delete object;
    }
}
} // namespace

void tsMainFrame::InstallSceneAndToolHooks()
{
    // A Switch Node Config tool loads its partial file at once, without a question.
    tsToolObject::Services tools;
    tools.controlUniverse = [](tsUniverse& universe, const wxString& command)
    { return universe.CreateControlPanel(command); };
    tools.loadPartialFile = [this](const wxString& path)
    {
        m_ShowCommands.LoadPartial(path);
        return true;
    };
    tsToolObject::SetServices(std::move(tools));
    tsScene::SetUpdater(
        [](tsScene& scene, wxWindow* parent)
        {
            tsSceneWizard wizard(parent, &scene);
            wizard.Run();
            if (wizard.GetReturnCode() != wxID_OK)
            {
                return false;
            }
            wizard.ApplyToScene();
            return true;
        });

    auto* bar = static_cast<tsToolBar*>(m_ToolBar);
    tsToolBar::Hooks hooks;
    hooks.createTool = [](wxWindow* parent) -> tsToolBarTool*
    {
        tsToolWizard wizard(parent, nullptr);
        wizard.Run();
        return wizard.GetReturnCode() == wxID_OK ? wizard.CreateTool() : nullptr;
    };
    hooks.editTool = [](tsToolBarTool* tool, wxWindow* parent)
    {
        auto* object = dynamic_cast<tsToolObject*>(tool);
        if (object == nullptr)
        {
            return false;
        }
        tsToolWizard wizard(parent, object);
        wizard.Run();
        if (wizard.GetReturnCode() != wxID_OK)
        {
            return false;
        }
        wizard.CreateTool();
        object->SetModifiedBy(nullptr, true);
        return true;
    };
    hooks.addToPool = [this](tsToolBarTool* tool)
    { return m_Show->Pool().Add(tool->GetPoolObject(), true); };
    hooks.deleteTool = [this](tsToolBarTool* tool)
    {
        kbObjectWithProperties* object = tool->GetPoolObject();
        if (m_Show->Pool().Contains(object))
        {
            m_Show->Pool().Remove(object, true, true, false);
        }
        delete object;
    };
    bar->SetHooks(std::move(hooks));
    for (const int id : {CaptureSceneId, AddToolId})
    {
        if (tsToolBarItem* tool = bar->FindTool(id))
        {
            tool->enabled = true;
        }
    }
    bar->RequestLayout();

    const wxWeakRef<tsToolBar> weakBar(bar);
    tsShowSections::Join("Tools", {},
                         [weakBar](const wxXmlNode* section, tsShowContext& context)
                         {
                             if (context.pool == nullptr)
                             {
                                 return;
                             }
                             tsToolObject::LoadToolsFromXml(section,
                                                            [weakBar](tsToolObject* tool)
                                                            {
                                                                if (weakBar)
                                                                {
                                                                    weakBar->AddToolObjectButton(
                                                                        tool);
                                                                }
                                                            });
                         });
}

void tsMainFrame::ReleaseSceneAndToolHooks()
{
    tsShowSections::Unjoin("Tools");
    tsToolObject::SetServices({});
    tsScene::SetUpdater(nullptr);
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        bar->SetHooks({});
    }
}

void tsMainFrame::OnCaptureScene(wxCommandEvent&)
{
    tsSceneWizard wizard(this, nullptr);
    wizard.Run();
    if (wizard.GetReturnCode() == wxID_OK)
    {
        kbObjectWithProperties* scene = wizard.ApplyToScene();
        // The new scene becomes the selection, so the Properties pane shows it: selected once
        // it is in the pool, whose listeners (the panes among them) it then has.
        if (scene != nullptr)
        {
            m_Show->Pool().DeselectAll(true);
        }
        AddNew(m_Show->Pool(), scene);
        if (scene != nullptr && m_Show->Pool().Contains(scene))
        {
            scene->SetSelected(true, true);
        }
    }
}

void tsMainFrame::OnAddTool(wxCommandEvent&)
{
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        bar->AddToolWithWizard();
        // The new button shows at once, not at the next second's tick; after this handler,
        // since the layout makes the buttons anew.
        CallAfter([this] { UpdateToolBarLayout(); });
    }
}
