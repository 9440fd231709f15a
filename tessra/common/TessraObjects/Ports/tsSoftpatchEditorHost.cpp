// Opening the softpatch and Dual Custom editors of the ports that carry softpatch tables.
#include "TessraObjects/Ports/tsSoftpatchEditorHost.h"

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"
#include "platform/HookSlot.h"

namespace
{
tsSoftpatchEditorHost::Maker& SoftpatchEditorMakerSlot()
{
    static tsSoftpatchEditorHost::Maker maker;
    return maker;
}
const platform::HookSlot kSoftpatchEditorMakerSlot("tsBasePortProperty::SoftpatchEditorMaker",
                                                   [] { return bool(SoftpatchEditorMakerSlot()); });
} // namespace

void tsSoftpatchEditorHost::SetMaker(Maker maker)
{
    SoftpatchEditorMakerSlot() = std::move(maker);
}

bool tsSoftpatchEditorHost::HasMaker()
{
    return static_cast<bool>(SoftpatchEditorMakerSlot());
}

void tsSoftpatchEditorHost::Close()
{
    if (wxDialog* editor = m_Editor.get())
    {
        // Deferred: the editor may be inside one of its own handlers.
        editor->Hide();
        editor->Destroy();
    }
    m_Editor = nullptr;
}

bool tsSoftpatchEditorHost::Open(kbProperty& port, wxWindow* parent, const Storage& storage)
{
    Close();
    // Taken before the editor is built: a generation-3 editor clears unused sources as it
    // shows its rows, and the undo step must bring them back.
    kbValueCopy* before = port.GetValueCopy();
    const Maker& maker = SoftpatchEditorMakerSlot();
    wxDialog* editor = maker ? maker(parent, storage) : nullptr;
    if (editor == nullptr)
    {
        port.DeleteValueCopy(before);
        return false;
    }
    m_Editor = editor;
    kbObjectWithProperties* owner = port.GetOwner();
    if (owner != nullptr && owner->GetUndoController() != nullptr)
    {
        kbUndoController* undo = owner->GetUndoController();
        undo->BeginUndoStep();
        undo->AddUndoValue(&port, before);
    }
    else
    {
        port.DeleteValueCopy(before);
    }
    editor->Show();
    if (owner != nullptr)
    {
        owner->OnPropertyChanged(port.GetName());
    }
    return true;
}
