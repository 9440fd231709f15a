#pragma once
// What the switch port kinds share: each is a grid editor of one settings struct, and an undo
// step restores the struct whole, alias included. Owned by its switch's port list;
// user-interface thread only.
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/string.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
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

    /// Shows the kind's child cells for its settings, then the alias, value text and label.
    void UpdatePGProperty(wxPGProperty* cell) final
    {
        if (wxPGProperty* root = CellsRootOf(cell))
        {
            ShowChildCells(root);
            ShowAliasAndRoot(root);
        }
    }

    /// An edit of the port's own cell is a shortcut; the port's kind takes its child cells.
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty*) final
    {
        const wxArrayString parts = tsPortGridCells::ChildCellName(*this, cell);
        return !parts.empty() && SetChildCellValue(cell, parts);
    }

protected:
    /// The filter list the port's button edits.
    virtual tsFilterUniverseList& EditedFilter() = 0;
    /// The root cell's label: the port's name with its alias.
    virtual wxString RootLabel() const = 0;
    /// The port's cell an update starts from; null leaves the cells as they are.
    virtual wxPGProperty* CellsRootOf(wxPGProperty* cell) const { return PortCellOf(cell); }
    /// Hides, shows and fills the kind's own child cells.
    virtual void ShowChildCells(wxPGProperty* root) = 0;
    /// Takes an edit of a child cell; parts is the cell's dotted name (port, child, ...).
    virtual bool SetChildCellValue(wxPGProperty* cell, const wxArrayString& parts) = 0;

    /// The port's cell for a cell of it (the cell or its parent); null before it has children.
    static wxPGProperty* PortCellOf(wxPGProperty* cell)
    {
        wxPGProperty* root =
            cell != nullptr && cell->GetChildCount() == 0 ? cell->GetParent() : cell;
        return root != nullptr && root->GetChildCount() != 0 ? root : nullptr;
    }
    /// Every kind's cells end with the alias; the port's cell starts collapsed.
    void AppendAliasCell(wxPGProperty* root)
    {
        root->AppendChild(new wxStringProperty("Alias", "Alias", m_Value.alias));
        UpdatePGProperty(root);
        root->SetExpanded(false);
    }

    Settings m_Value;

private:
    /// What every kind shows last: the alias, and the port's value text and label.
    void ShowAliasAndRoot(wxPGProperty* root)
    {
        if (wxPGProperty* c = tsPortGridCells::ChildCell(root, "Alias"))
        {
            c->SetValue(wxVariant(m_Value.alias));
        }
        root->SetValue(wxVariant(GetValueText()));
        root->SetLabel(RootLabel());
    }
};
