// Opening the softpatch and Dual Custom editors of the ports that carry softpatch tables.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <wx/intl.h>

#include "Dialog/tsSoftpatchDialog.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Universes/tsUniverse.h"

void tsBasePortProperty::CloseSoftpatchEditor()
{
    if (wxDialog* editor = m_Editor.get())
    {
        // Deferred: the editor may be inside one of its own handlers.
        editor->Hide();
        editor->Destroy();
    }
    m_Editor = nullptr;
}

bool tsBasePortProperty::OpenSoftpatchEditor(wxWindow* parent, const EditorStorage& storage)
{
    CloseSoftpatchEditor();
    auto* editor = new tsSoftpatchDialog();
    tsSoftpatchDialog* built = nullptr;
    switch (storage.layout)
    {
    case 1:
        built = editor->CreateLayoutGeneration1(parent, _("Softpatch"), storage.tables);
        break;
    case 2:
        built = editor->CreateLayoutGeneration2(parent, _("Softpatch"), storage.tables,
                                                storage.flexMode, storage.flexNumber,
                                                storage.flexType, storage.flexChannel);
        break;
    case 3:
        built = editor->CreateLayoutGeneration3(parent, _("Softpatch"), storage.tables);
        break;
    case 6:
        built =
            editor->CreateDualCustomLayout(parent, _("Dual Custom Settings"), storage.primaryOffset,
                                           storage.secondaryOffset, storage.tables);
        break;
    default:
        break;
    }
    if (built == nullptr)
    {
        // A dialog whose window was never created is deleted directly.
        delete editor;
        return false;
    }
    m_Editor = editor;
    if (storage.layout == 3)
    {
        editor->AddUniverseFixtures(tsUniverse::Find(storage.number[2], storage.type[2]), 2);
    }
    editor->AddUniverseFixtures(tsUniverse::Find(storage.number[0], storage.type[0]), 0);
    editor->AddUniverseFixtures(tsUniverse::Find(storage.number[1], storage.type[1]), 1);
    kbObjectWithProperties* owner = GetOwner();
    if (owner != nullptr && owner->GetUndoController() != nullptr)
    {
        kbUndoController* undo = owner->GetUndoController();
        undo->BeginUndoStep();
        undo->AddUndoValue(this, GetValueCopy());
    }
    editor->Show();
    if (owner != nullptr)
    {
        owner->OnPropertyChanged(m_Name);
    }
    return true;
}
