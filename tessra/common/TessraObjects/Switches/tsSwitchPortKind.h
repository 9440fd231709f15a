#pragma once
// What the switch port kinds share: each is a grid editor of one settings struct, and an undo
// step restores the struct whole, alias included. Owned by its switch's port list;
// user-interface thread only.
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/string.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Switches/tsSwitchPortFilter.h"

template <class Settings> class tsSwitchPortKind : public tsBasePortProperty
{
public:
    const Settings& GetSettings() const { return m_Value; }

    // kbProperty
    wxString GetAlias() const override { return m_Value.alias; }
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<Settings>(m_Value); }
    /// Takes a copy of the same kind; one of another kind changes nothing.
    void SetValueFromCopy(const kbValueCopy* copy) override
    {
        if (const auto* own = dynamic_cast<const kbValueCopyOf<Settings>*>(copy))
        {
            m_Value = own->value;
        }
    }

    /// The port's button edits its Art-Net filter list, as one undo step of its owner.
    bool OnButtonClicked(wxPropertyGrid* grid, wxWindow* window, wxEvent&) override
    {
        kbObjectWithProperties* owner = m_Owner;
        if (owner != nullptr && owner->GetUndoController() != nullptr)
        {
            owner->GetUndoController()->BeginUndoStep();
            owner->GetUndoController()->AddUndoValue(this, GetValueCopy());
        }
        tsSwitchPortFilter::Edit(window != nullptr ? window : grid, EditedFilter(),
                                 _("Art-Net Filter"));
        if (owner != nullptr)
        {
            owner->OnPropertyChanged(GetName());
        }
        return true;
    }

protected:
    /// The filter list the port's button edits.
    virtual tsFilterUniverseList& EditedFilter() = 0;

    Settings m_Value;
};
