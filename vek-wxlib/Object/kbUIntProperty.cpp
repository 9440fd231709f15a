/*
 * Shows an unsigned number in the property grid and takes edits back. SetValueFromPGProperty works
 * out the wanted number, lets FreeForEdit refuse it, and otherwise stores it; it returns true when
 * the number was refused or the stored one differs from the cell.
 */
#include "Object/kbUIntProperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbUIntProperty, kbObject);

wxPGProperty* kbUIntProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxUIntProperty(GetLabel(), GetName(), static_cast<unsigned long>(m_Value));
    cell->SetAttribute(wxPG_UINT_BASE, 10);
    if (page != nullptr)
    {
        page->Append(cell);
        page->SetPropertyEditor(cell, wxPGEditor_SpinCtrl);
    }
    return cell;
}

bool kbUIntProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    // The variant carries a long: where that has 32 bits, 3000000000 arrives as -1294967296, and
    // the cast turns it back.
    const long long entered =
        cell->GetValue().IsNull()
            ? 0
            : static_cast<long long>(static_cast<std::uint32_t>(cell->GetValue().GetLong()));
    const bool changed = m_Changed;
    auto* before = dynamic_cast<kbUIntProperty*>(previous);
    // With 10 typed and m_Step 1, an object without a previous one takes 10, the next 11, then 12.
    // The unique flag rules this out.
    const bool sequence = HasFlag(kbPROP_SEQUENCE) && !HasFlag(kbPROP_UNIQUE) && before != nullptr;
    const std::uint32_t wanted = sequence ? before->GetValue() + static_cast<std::uint32_t>(m_Step)
                                          : static_cast<std::uint32_t>(entered);
    if (!FreeForEdit(wanted))
    {
        // The cell shows the kept value again.
        return true;
    }
    if (sequence)
    {
        m_Value = wanted;
    }
    else
    {
        SetValue(wanted);
    }
    m_Changed = changed;
    return static_cast<long long>(m_Value) != entered;
}

wxString kbUIntProperty::GetValueText(int) const
{
    return wxString::Format("%u", m_Value);
}

wxString kbUIntProperty::FormatAsNibblePair() const
{
    // Bits above the low byte are dropped, so 0x12A also gives "2-A".
    return wxString::Format("%1X-%1X", (m_Value >> 4) & 0xF, m_Value & 0xF);
}
