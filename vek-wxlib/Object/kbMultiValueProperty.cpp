/*
 * Implements the value handling of multi-value properties once for the float and int kinds and
 * leaves the conversion of a single number to static functions of Derived. Init sizes m_Values by
 * the sub-value names, and loops over the names index m_Values unchecked, so the array must never
 * be shorter than the name list. Typed text, XML and CopyFrom go through SetValue, which marks the
 * property changed when a number differs; SetValueFromCopy and ReadTlv write the array directly.
 */
#include "Object/kbMultiValueProperty.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbMultiFloatProperty.h"
#include "Object/kbMultiIntProperty.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::Init(kbObjectWithProperties* owner, const wxString& label,
                                            const wxString& name, std::uint32_t flags,
                                            const wxArrayString& subNames)
{
    kbProperty::Init(owner, label, name, flags);
    // FindProperty tests this flag before it asks MatchesName; without it a dotted sub-value name
    // would not be found.
    m_IsMulti = true;
    m_SubNames = subNames;
    m_Values.assign(subNames.size(), T{});
}

template <class Derived, typename T> T kbMultiValueProperty<Derived, T>::GetValue(int index) const
{
    // An index outside the array, wxNOT_FOUND included, reads as zero.
    return index >= 0 && static_cast<size_t>(index) < m_Values.size()
               ? m_Values[static_cast<size_t>(index)]
               : T{};
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::SetValue(T value, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    // Storing an equal number leaves m_Changed as it is; the flag is raised here but never
    // lowered.
    if (m_Values[static_cast<size_t>(index)] != value)
    {
        m_Changed = true;
    }
    m_Values[static_cast<size_t>(index)] = value;
}

template <class Derived, typename T>
wxPGProperty*
kbMultiValueProperty<Derived, T>::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* parent = new wxStringProperty(GetLabel(), GetName(), GetValueText(0));
    if (page != nullptr)
    {
        page->Append(parent);
    }
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        // The sub-value name serves as label and as cell name; SetValueFromPGProperty and
        // UpdatePGProperty find the index again through that base name.
        parent->AppendChild(
            new wxStringProperty(m_SubNames[i], m_SubNames[i], Derived::Format(m_Values[i])));
    }
    return parent;
}

template <class Derived, typename T>
bool kbMultiValueProperty<Derived, T>::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    // SetValue may raise m_Changed below. The state found here is put back before returning, so a
    // grid edit leaves the flag as it was.
    const bool changed = m_Changed;
    const wxString before = GetValueText();
    const wxString typed = cell->GetValueAsString(0);
    bool read = false;
    // A cell without children shows one sub-value, the parent cell the joined text of them all.
    if (cell->GetChildCount() == 0)
    {
        const int index = m_SubNames.Index(cell->GetBaseName());
        T v{};
        if (index != wxNOT_FOUND && Derived::Parse(typed, v))
        {
            SetValue(v, index);
            read = true;
        }
    }
    else
    {
        SetValueFromVariant(wxVariant(typed));
        // The joined text counts as read once it moved a value or equals what is shown. "x=3,
        // y=abc" over x=1 and y=2 takes the 3, keeps the 2 and is accepted.
        read = GetValueText() != before || typed == GetDisplayText();
    }
    m_Changed = changed;
    if (!read)
    {
        // The cells show the kept values again at the next refresh.
        kbRefuseCellText(GetLabel(), typed, GetDisplayText());
        // True stands for a refused text, false for one taken in.
        return true;
    }
    return false;
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr || cell->GetChildCount() != 0)
    {
        return;
    }
    const int index = m_SubNames.Index(cell->GetBaseName());
    T v{};
    // Compared as numbers and not as text: with 1.5 stored, both "1.5" and "1.50" leave the cell
    // alone.
    if (index == wxNOT_FOUND || !Derived::Parse(cell->GetValueAsString(0), v) ||
        v != GetValue(index))
    {
        cell->SetValueToUnspecified();
    }
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::SaveToXml(wxXmlNode* element)
{
    // The new node belongs to element once added. Its name and the attribute names are built by
    // the same calls that ReadXmlAttribute uses; change them together or saved values are no
    // longer found.
    auto* own = new wxXmlNode(wxXML_ELEMENT_NODE, GetElementName());
    element->AddChild(own);
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        own->AddAttribute(ToXmlName(m_SubNames[i]), Derived::FormatXml(m_Values[i]));
    }
}

template <class Derived, typename T>
bool kbMultiValueProperty<Derived, T>::ReadXmlAttribute(wxXmlNode* element)
{
    wxXmlNode* own = FindOwnElement(element);
    if (own == nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        wxString text;
        T v{};
        // A missing or unreadable attribute keeps the value the property had. The method's result
        // says that the element was found, not that its attributes could be read.
        if (own->GetAttribute(ToXmlName(m_SubNames[i]), &text) && Derived::Parse(text, v))
        {
            SetValue(v, static_cast<int>(i));
        }
    }
    return true;
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::vector<T>>*>(copy))
    {
        // A copy of another length is ignored as a whole, because the loops over the names need
        // the array at its size. m_Changed is not touched here.
        if (c->value.size() == m_Values.size())
        {
            m_Values = c->value;
        }
    }
}

template <class Derived, typename T>
bool kbMultiValueProperty<Derived, T>::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    const wxArrayString parts = SplitSubValueTexts(variant.GetString(), m_Values.size());
    bool any = false;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        T v{};
        // The position decides, not the name: with sub-values x and y, "y=5, x=6" sets x to 5 and
        // y to 6. "*, 7" keeps x and sets y to 7. An unreadable part is passed over while the
        // others still count.
        if (parts[i] != "*" && Derived::Parse(parts[i], v))
        {
            SetValue(v, static_cast<int>(i));
            any = true;
        }
    }
    return any;
}

template <class Derived, typename T>
wxString kbMultiValueProperty<Derived, T>::GetValueText(int) const
{
    wxString text;
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        if (i > 0)
        {
            text += ", ";
        }
        text += m_SubNames[i] + "=" + Derived::Format(m_Values[i]);
    }
    return text;
}

template <class Derived, typename T>
wxString kbMultiValueProperty<Derived, T>::GetSubValueText(int index) const
{
    return Derived::Format(GetValue(index));
}

template <class Derived, typename T>
int kbMultiValueProperty<Derived, T>::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const Derived*>(other);
    if (o == nullptr)
    {
        return 1;
    }
    // The first differing pair decides, so (1, 9) comes before (2, 0). Arrays that agree as far as
    // the shorter one reaches compare as equal.
    for (size_t i = 0; i < m_Values.size() && i < o->m_Values.size(); ++i)
    {
        if (m_Values[i] != o->m_Values[i])
        {
            return m_Values[i] < o->m_Values[i] ? -1 : 1;
        }
    }
    return 0;
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::CopyFrom(const kbProperty* other)
{
    if (const auto* o = dynamic_cast<const Derived*>(other))
    {
        // Copies as many values as both sides have; the rest keep theirs. Through SetValue, so
        // m_Changed tells whether the copy altered anything.
        for (size_t i = 0; i < m_Values.size() && i < o->m_Values.size(); ++i)
        {
            SetValue(o->m_Values[i], static_cast<int>(i));
        }
    }
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::WriteTlv(kbTlvStream& block)
{
    kbTlvStream inner = kbTlvStream::OpenNested(block, static_cast<std::uint32_t>(m_TlvId));
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        // Tags start at 1: index 0 goes out as tag 1, and ReadTlv and CompareTlv take the one off
        // again.
        Derived::WriteItem(inner, static_cast<std::uint32_t>(i + 1), m_Values[i]);
    }
    kbTlvStream::CloseNested(inner);
}

template <class Derived, typename T>
void kbMultiValueProperty<Derived, T>::ReadTlv(const kbTlvStream& item)
{
    kbTlvStream inner = kbTlvStream::Reader(item.ItemData());
    while (inner.NextItem())
    {
        const std::uint32_t tag = inner.ItemTag();
        // Unknown tags are passed over and sub-values without an item keep their number. With two
        // values, tag 2 goes to index 1 and tag 3 is ignored. Tag 0 must stay excluded, since the
        // unsigned tag - 1 would wrap.
        if (tag >= 1 && tag <= m_Values.size())
        {
            const size_t i = tag - 1;
            T v{};
            if (Derived::ReadItem(inner, v))
            {
                m_Values[i] = v;
            }
        }
    }
    // Raised for any block read, even one that brought the same numbers, unlike SetValue.
    m_Changed = true;
}

template <class Derived, typename T>
bool kbMultiValueProperty<Derived, T>::CompareTlv(const kbTlvStream& item) const
{
    kbTlvStream inner = kbTlvStream::Reader(item.ItemData());
    size_t seen = 0;
    while (inner.NextItem())
    {
        const std::uint32_t tag = inner.ItemTag();
        if (tag >= 1 && tag <= m_Values.size())
        {
            const size_t i = tag - 1;
            if (!Derived::ItemEquals(inner, m_Values[i]))
            {
                return false;
            }
            ++seen;
        }
    }
    // A block that leaves out a sub-value counts as different: with two values, an item for tag 1
    // alone gives 1 against 2.
    return seen == m_Values.size();
}

// The headers declare these two as extern templates, so the bodies must be instantiated here or
// the program does not link. A new kind needs its own line.
template class kbMultiValueProperty<kbMultiFloatProperty, float>;
template class kbMultiValueProperty<kbMultiIntProperty, int>;
