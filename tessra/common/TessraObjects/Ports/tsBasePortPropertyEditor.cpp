// Opening the softpatch and Dual Custom editors of the ports that carry softpatch tables.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include "Object/kbObjectWithProperties.h"
#include "Object/kbUndoController.h"
#include "platform/HookSlot.h"

namespace
{
tsBasePortProperty::SoftpatchEditorMaker& EditorMaker()
{
    static tsBasePortProperty::SoftpatchEditorMaker maker;
    return maker;
}
const platform::HookSlot kMakerSlot("tsBasePortProperty::SoftpatchEditorMaker",
                                    [] { return bool(EditorMaker()); });
} // namespace

void tsBasePortProperty::SetSoftpatchEditorMaker(SoftpatchEditorMaker maker)
{
    EditorMaker() = std::move(maker);
}

bool tsBasePortProperty::HasSoftpatchEditorMaker()
{
    return static_cast<bool>(EditorMaker());
}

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
    // Taken before the editor is built: a generation-3 editor clears unused sources as it
    // shows its rows, and the undo step must bring them back.
    kbValueCopy* before = GetValueCopy();
    wxDialog* editor = EditorMaker() ? EditorMaker()(parent, storage) : nullptr;
    if (editor == nullptr)
    {
        DeleteValueCopy(before);
        return false;
    }
    m_Editor = editor;
    kbObjectWithProperties* owner = GetOwner();
    if (owner != nullptr && owner->GetUndoController() != nullptr)
    {
        kbUndoController* undo = owner->GetUndoController();
        undo->BeginUndoStep();
        undo->AddUndoValue(this, before);
    }
    else
    {
        DeleteValueCopy(before);
    }
    editor->Show();
    if (owner != nullptr)
    {
        owner->OnPropertyChanged(GetName());
    }
    return true;
}
