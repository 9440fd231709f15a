#pragma once
// What the switch port kinds share: each is a grid editor of one settings struct, and an undo
// step restores the struct whole, alias included. Each is one grid cell with child cells and
// the alias last, and one show-file element named after the port with its alias and mode.
// Owned by its switch's port list; user-interface thread only.
#include <span>

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Switches/tsSwitchPortFilter.h"
#include "TessraObjects/Switches/tsSwitchPortXml.h"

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

    /// The port's cell, collapsed, with the kind's child cells and the alias last.
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) final
    {
        auto* root = new wxStringProperty(RootLabel(), GetName(), GetValueText());
        root->SetHelpString(_("Here you can configure this Switch port"));
        if (page != nullptr)
        {
            page->Append(root);
        }
        m_PGProperty = root;
        if (AppendChildCells(root))
        {
            root->AppendChild(new wxStringProperty("Alias", "Alias", m_Value.alias));
            UpdatePGProperty(root);
            root->SetExpanded(false);
        }
        return root;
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

    /// An edit of the port's own cell is a shortcut; the port's kind takes its child cells,
    /// and the port's cell shows the edit.
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty*) final
    {
        const wxArrayString parts = tsPortGridCells::ChildCellName(*this, cell);
        if (parts.empty())
        {
            return false;
        }
        if (parts.size() == 2 && parts[1] == "Alias")
        {
            m_Value.alias = cell->GetValueAsString();
        }
        else if (tsPortGridCells::ReadsCell(cell))
        {
            TakeChildCell(cell, parts);
        }
        else
        {
            RefuseTypedText(cell->GetValueAsString());
        }
        // The port's cell is the edited cell's ancestor at the first part of its name.
        wxPGProperty* root = cell;
        for (std::size_t level = 1; level < parts.size() && root != nullptr; ++level)
        {
            root = root->GetParent();
        }
        UpdatePGProperty(root);
        return false;
    }

    /// The port's element under the switch's: its alias, its mode by name (none for a mode
    /// the kind does not save) and what the kind's mode carries.
    void SaveToXml(wxXmlNode* element) final
    {
        wxXmlNode* port = tsSwitchPortXml::AddPortElement(element, ToXmlName(XmlLabel()), m_Value.alias);
        if (port == nullptr)
        {
            return;
        }
        WriteLeadingAttributes(*port);
        const wxString mode = tsSwitchPortXml::ModeName(XmlModes(), m_Value.mode);
        if (!mode.empty())
        {
            port->AddAttribute("Mode", mode);
            WriteModeAttributes(*port);
        }
    }
    /// Reads the port's element back; a file without one, or with a mode of another name,
    /// leaves the port's mode as it is.
    bool ReadXmlAttribute(wxXmlNode* element) final
    {
        wxXmlNode* port = tsSwitchPortXml::ReadPortElement(element, ToXmlName(XmlLabel()), m_Value.alias);
        if (port == nullptr)
        {
            return true;
        }
        ReadLeadingAttributes(*port);
        const wxString mode = port->GetAttribute("Mode", wxString());
        if (tsSwitchPortXml::ReadMode(mode, XmlModes(), m_Value.mode))
        {
            ReadModeAttributes(*port, mode);
        }
        return true;
    }

protected:
    /// The filter list the port's button edits.
    virtual tsFilterUniverseList& EditedFilter() = 0;
    /// The root cell's label: the port's name with its alias.
    wxString RootLabel() const
    {
        return m_Value.alias.empty() ? GetLabel() : GetLabel() + " (" + m_Value.alias + ")";
    }
    /// Appends the kind's child cells; false when the port's cell stands alone, without them
    /// and the alias.
    virtual bool AppendChildCells(wxPGProperty* root) = 0;
    /// A child cell under the port's cell, with its help.
    static wxPGProperty* AppendCell(wxPGProperty* parent, wxPGProperty* cell, const wxString& help)
    {
        cell->SetHelpString(help);
        parent->AppendChild(cell);
        return cell;
    }
    /// A choice cell of that name under the port's cell, with its help.
    static wxPGProperty* AppendChoiceCell(wxPGProperty* parent, const wxString& name,
                                          wxPGChoices choices, const wxString& help)
    {
        return AppendCell(parent, new wxEnumProperty(name, name, choices), help);
    }
    /// The port's cell an update starts from; null leaves the cells as they are.
    virtual wxPGProperty* CellsRootOf(wxPGProperty* cell) const { return PortCellOf(cell); }
    /// Hides, shows and fills the kind's own child cells.
    virtual void ShowChildCells(wxPGProperty* root) = 0;
    /// Takes an edit of a child cell other than the alias; parts is the cell's dotted name
    /// (port, child, ...).
    virtual void TakeChildCell(wxPGProperty* cell, const wxArrayString& parts) = 0;

    // Show file
    /// The label the port's element is named after.
    virtual const wxString& XmlLabel() const = 0;
    /// The kind's modes by their show-file names; a mode's first name is the one saved.
    virtual std::span<const tsSwitchPortXml::NamedMode> XmlModes() const = 0;
    /// What the element carries ahead of the mode, whatever the mode.
    virtual void WriteLeadingAttributes(wxXmlNode&) const {}
    virtual void ReadLeadingAttributes(const wxXmlNode&) {}
    /// What the element of the port's mode carries after it; mode is its name in the file.
    virtual void WriteModeAttributes(wxXmlNode& port) const = 0;
    virtual void ReadModeAttributes(const wxXmlNode& port, const wxString& mode) = 0;

    /// The port's cell for a cell of it (the cell or its parent); null before it has children.
    static wxPGProperty* PortCellOf(wxPGProperty* cell)
    {
        wxPGProperty* root =
            cell != nullptr && cell->GetChildCount() == 0 ? cell->GetParent() : cell;
        return root != nullptr && root->GetChildCount() != 0 ? root : nullptr;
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
