#pragma once
// "Add Tool" / "Edit Tool": the tool type, then only what that type needs (target, action,
// macro, test, scene, fade time, partial file, command line), then the button's picture, the
// options, the two colours and the name. The pages edit the wizard's own values; CreateTool,
// called after OK, writes them all into the tool, so Cancel leaves an edited tool as it was.
// A new tool is owned by the wizard until CreateTool hands it over. GUI thread only.
#include <cstdint>
#include <memory>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/imaglist.h>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"

class tsToolObject;

class tsToolWizard : public kbWizard
{
public:
    /// tool: the tool to edit (not owned), or null for a new one.
    tsToolWizard(wxWindow* parent, tsToolObject* tool);
    ~tsToolWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Writes the answers into the tool and returns it; a new tool becomes the caller's.
    tsToolObject* CreateTool();
    /// The default name of a new tool ("All Lock", "Play Scene 2: Intro").
    wxString BuildDescription() const;
    static wxArrayString GetFixtureActionNames();
    /// Every SVG file below the resource folder, sorted by path, after "No Image".
    void LoadPictureList();
    /// "smoke-off-line.svg" -> "Smoke off line".
    static wxString PictureLabel(const wxString& fileName);

    bool IsEditing() const { return m_Editing; }
    tsToolObject* GetTool() const { return m_Tool; }
    wxString GetNameText() const { return m_NameText.GetValue(); }
    const wxArrayString& GetPictureFiles() const { return m_PictureFiles; }
    const wxArrayString& GetPictureLabels() const { return m_PictureLabels; }

    std::int32_t m_ToolType = 0;
    std::int32_t m_PictureIndex = 0;
    wxString m_UniverseName;
    std::int32_t m_SelectType = 0;
    std::int32_t m_MacroFade = 0;
    std::int32_t m_FixtureAction = 0;
    std::int32_t m_UniverseAction = 0;
    std::int32_t m_SceneAction = 0;
    wxString m_SelectionText;
    wxString m_SceneText;
    wxString m_PartialFile;
    wxString m_MacroName;
    wxString m_TestName;
    wxColour m_ButtonColour;
    wxColour m_ImageColour;
    std::int32_t m_FadeTime = 0;
    std::int32_t m_TestSpeed = 75;
    std::int32_t m_Options = 0;

private:
    kbWizardPage* PicturePage(int next, kbWizardPage* previous);
    wxArrayString MacroNames() const;

    bool m_Editing;
    tsToolObject* m_Tool;
    std::unique_ptr<tsToolObject> m_OwnedTool;
    kbStringProperty m_NameText;
    kbStringProperty m_ControlText;
    wxArrayString m_PictureFiles;
    wxArrayString m_PictureLabels;
    wxImageList m_Images;
};
