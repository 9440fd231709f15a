#pragma once
// What every port kind of a node is: a grid editor of one settings struct. The port's cell is
// named after the port, labelled with its alias and shows its value text; an edit of that cell
// is a shortcut, an edit of a child cell goes to the kind; the show-file element is named after
// the port and carries its alias. The kinds say which child cells there are, how an entry goes
// into the settings and what the element holds. Owned by its device's port list;
// user-interface thread only.
#include <mutex>
#include <vector>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "Object/kbProperty.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsPortGridCells.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"

template <class PortSettings> class tsPortGridEditor : public tsBasePortProperty
{
public:
    /// The port's own settings for dialogs and tests.
    PortSettings& EditSettings() { return m_Value; }
    wxString GetAlias() const override { return m_Value.alias; }

    // kbProperty
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) final
    {
        auto* root = new wxStringProperty(RootLabel(), GetName(), GetValueText());
        AppendCells(root);
        if (m_StartsCollapsed)
        {
            tsPortGridCells::AppendCollapsed(page, root);
        }
        else if (page != nullptr)
        {
            page->Append(root);
        }
        m_PGProperty = root;
        return root;
    }
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty*) final
    {
        const wxArrayString parts = tsPortGridCells::CellNameParts(cell, GetName());
        if (parts.empty() || parts.size() > 2)
        {
            return false;
        }
        wxPGProperty* root = parts.size() == 1 ? cell : cell->GetParent();
        if (!TakesEditsOf(root))
        {
            return false;
        }
        if (parts.size() == 1)
        {
            TakeShortcut(cell);
        }
        else if (tsPortGridCells::ReadsCell(cell))
        {
            TakeCell(parts[1], cell);
        }
        else
        {
            RefuseTypedText(cell->GetValueAsString());
        }
        ShowCells(root);
        return false;
    }
    void SaveToXml(wxXmlNode* parent) final
    {
        auto* element = new wxXmlNode(parent, wxXML_ELEMENT_NODE, ToXmlName(m_Value.portName));
        if (!m_Value.alias.empty())
        {
            element->AddAttribute("Alias", m_Value.alias);
        }
        WriteElement(element);
    }
    /// A show without the port's element leaves the port as it is.
    bool ReadXmlAttribute(wxXmlNode* parent) final
    {
        if (wxXmlNode* element =
                tsPortUniverseCells::FindElement(parent, ToXmlName(m_Value.portName)))
        {
            m_Value.alias = element->GetAttribute("Alias", "");
            ReadElement(element);
        }
        return true;
    }
    /// The undo copy is the settings struct; one from another port keeps this port's name,
    /// its place on the device and its element in the show.
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<PortSettings>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override
    {
        if (const auto* own = dynamic_cast<const kbValueCopyOf<PortSettings>*>(copy))
        {
            const wxString name = m_Value.portName;
            m_Value = own->value;
            m_Value.portName = name;
        }
    }

protected:
    /// Sets the port's sub-value names: those of its count child cells, in their order.
    void SetSubNames(int count, wxString (*name)(int cell))
    {
        // Made once per list and shared: every port of every device asks for the same one.
        struct Made
        {
            wxString (*name)(int);
            int count;
            kbSubNames names;
        };
        static std::mutex lock;
        static std::vector<Made> made;
        const std::lock_guard<std::mutex> guard(lock);
        for (const Made& list : made)
        {
            if (list.name == name && list.count == count)
            {
                m_SubNames = list.names;
                return;
            }
        }
        m_SubNames.Clear();
        for (int cell = 0; cell < count; ++cell)
        {
            m_SubNames.Add(name(cell));
        }
        made.push_back({name, count, m_SubNames});
    }

    /// The port cell's label: the port's name with its alias.
    virtual wxString RootLabel() const = 0;
    /// Adds the kind's child cells to the port's new cell (its help included) and shows the
    /// settings in them.
    virtual void AppendCells(wxPGProperty* root) = 0;
    /// Whether an edit in that port cell is the port's to take; a cell of another kind's
    /// layout may carry the same name when ports of several nodes are selected.
    virtual bool TakesEditsOf(const wxPGProperty* root) const
    {
        (void)root;
        return true;
    }
    /// Takes what was typed into the port's own cell.
    virtual void TakeShortcut(wxPGProperty* cell) { TakeTypedText(cell->GetValueAsString()); }
    /// Takes the entry of the child cell of that name into the settings.
    virtual void TakeCell(const wxString& name, wxPGProperty* cell) = 0;
    /// After an edit: the visibility rules, and the settings written into the cells.
    virtual void ShowCells(wxPGProperty* root) = 0;
    /// The kind's attributes and children of the port's element (name and alias are there).
    virtual void WriteElement(wxXmlNode* element) = 0;
    virtual void ReadElement(wxXmlNode* element) = 0;

    PortSettings m_Value;
    /// The input's cell stays open in the grid; the others' start collapsed.
    bool m_StartsCollapsed = true;
};
