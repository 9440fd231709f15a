/*
 * Holds the rules and conversions shared by the signed and unsigned integer kinds. Texts and
 * variants pass through TakeText or TakeNumber to SetFromOutside, which holds them inside the
 * range before SetValue applies wrapping and uniqueness; TLV numbers enter at SetFromOutside. Grid
 * edits are the derived kind's work, with FreeForEdit asked before SetValue. Restored copies and
 * Init bypass these rules and write m_Value directly. The uniqueness and holder searches need the
 * pool to be set first.
 */
#include "Object/kbIntegerPropertyBase.h"

#include <cwctype>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <wx/propgrid/propgrid.h>
#include <wx/xml/xml.h>

#include "Object/kbFixedText.h"
#include "Object/kbIntProperty.h"
#include "Object/kbLoadNotes.h"
#include "Object/kbIntegerRules.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"
#include "Object/kbUIntProperty.h"

namespace
{
// Blanks, an optional sign and decimal digits only (or nothing): the form every file writes.
bool IsWholeInteger(const wxString& text)
{
    // The blanks Trim takes off, passed over in place: every number of a file is checked.
    const auto blank = [](wchar_t c) { return c < 127 && std::iswspace(static_cast<wint_t>(c)); };
    const std::wstring_view all = kbTextView(text);
    std::size_t first = 0;
    std::size_t last = all.size();
    // A text of blanks alone shrinks to nothing here and then counts as no value given. For " -12
    // " the two loops leave first at 1 and last at 4, so t is "-12".
    while (last > first && blank(all[last - 1]))
    {
        --last;
    }
    while (first < last && blank(all[first]))
    {
        ++first;
    }
    const std::wstring_view t = all.substr(first, last - first);
    size_t at = 0;
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
    {
        at = 1;
    }
    if (t.empty())
    {
        return true; // no value given, as a missing attribute
    }
    // A sign with no digit after it is no number.
    if (at >= t.length())
    {
        return false;
    }
    for (size_t i = at; i < t.length(); ++i)
    {
        if (t[i] < '0' || t[i] > '9')
        {
            return false;
        }
    }
    return true;
}
} // namespace

// The starting value is taken as given: it is neither wrapped nor checked for uniqueness, and it
// does not raise m_Changed.
template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::Init(kbObjectWithProperties* owner, const wxString& label,
                                             const wxString& name, std::uint32_t flags, T value)
{
    kbProperty::Init(owner, label, name, flags);
    m_Value = value;
}

template <class Derived, typename T> T kbIntegerPropertyBase<Derived, T>::SetValue(T value)
{
    // The present value decides the direction of a step. With range 1 to 10, going from 10 to 11
    // gives 1, and going from 1 to 0 gives 10.
    auto candidate = static_cast<T>(kbIntegerRules::Wrap(value, m_Value, m_Minimum, m_Maximum));
    if (HasFlag(kbPROP_UNIQUE))
    {
        // The direction comes from the requested value, not the wrapped one: 11 after 10 wraps to
        // 1, and if 1 is held the search still goes up to 2.
        candidate = UniqueCheck(candidate, value >= m_Value);
    }
    if (candidate != m_Value)
    {
        m_Changed = true;
    }
    m_Value = candidate;
    return m_Value;
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::SetFromOutside(long long candidate)
{
    // Held at the nearer bound before SetValue sees it, since SetValue would treat it as a step
    // and wrap. With range 1 to 10 and 5 stored, 15 becomes 10 here, where wrapping would make it
    // 1.
    if (candidate < static_cast<long long>(m_Minimum) ||
        candidate > static_cast<long long>(m_Maximum))
    {
        const long long held = candidate < static_cast<long long>(m_Minimum)
                                   ? static_cast<long long>(m_Minimum)
                                   : static_cast<long long>(m_Maximum);
        // While load notes are collected the correction is reported against the owner; otherwise
        // it only leaves a trace line.
        if (kbLoadNotes::Active())
        {
            kbLoadNotes::Add(m_Owner, wxString::Format(_("%s %lld is outside %lld to %lld; it is "
                                                         "now %lld."),
                                                       GetLabel(), candidate,
                                                       static_cast<long long>(m_Minimum),
                                                       static_cast<long long>(m_Maximum), held));
        }
        else
        {
            DebugPrint(wxString::Format("%s: %lld is outside %lld..%lld, %lld taken\n", GetName(),
                                        candidate, static_cast<long long>(m_Minimum),
                                        static_cast<long long>(m_Maximum), held));
        }
        candidate = held;
    }
    const T stored = SetValue(static_cast<T>(candidate));
    if (static_cast<long long>(stored) != candidate && kbLoadNotes::Active())
    {
        // The unique rule moved it past a value another object holds.
        kbLoadNotes::Add(m_Owner,
                         wxString::Format(_("%s %lld is held by another; it is now %lld."),
                                          GetLabel(), candidate, static_cast<long long>(stored)));
    }
}

// Does not look at the stored value again: one outside the new bounds stays until the next value
// is set.
template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::SetRange(T minimum, T maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

template <class Derived, typename T>
T kbIntegerPropertyBase<Derived, T>::UniqueCheck(T candidate, bool upward) const
{
    wxASSERT_MSG(m_Pool != nullptr, "m_Pool");
    // Only computes; the caller stores the result. This property is passed along so that its own
    // value does not count as held. With 3 and 4 held in a range of 1 to 5, candidate 3 going
    // upward gives 5. Without a pool the candidate comes back unchanged.
    return static_cast<T>(
        kbIntegerRules::Unique(this, m_Pool, candidate, upward, m_Minimum, m_Maximum));
}

template <class Derived, typename T>
kbObjectWithProperties* kbIntegerPropertyBase<Derived, T>::HolderOf(T value) const
{
    // The owner is dereferenced for its class below, so both pointers must be set.
    if (m_Pool == nullptr || m_Owner == nullptr)
    {
        return nullptr;
    }
    // Only objects of the owner's class can hold it: those alone are read.
    for (kbObjectWithProperties* object : m_Pool->GetObjectsOfClass(typeid(*m_Owner)))
    {
        if (object == m_Owner)
        {
            continue;
        }
        // A property of the same name but of another kind is passed over, as the cast then gives
        // null.
        const auto* other = dynamic_cast<const Derived*>(object->FindProperty(GetName()));
        if (other != nullptr && other != this && other->GetValue() == value)
        {
            return object;
        }
    }
    return nullptr;
}

template <class Derived, typename T> bool kbIntegerPropertyBase<Derived, T>::FreeForEdit(T value) const
{
    // Entering the present value again passes before any check, so it brings up no message.
    if (value == m_Value)
    {
        return true;
    }
    // The check returns true to refuse and shows its own message, so nothing is reported here.
    if (m_EditCheck && m_EditCheck(value))
    {
        return false;
    }
    // The pool is searched only when held values are refused or the value must be unique;
    // otherwise duplicates are allowed.
    if (!m_RefuseHeld && !HasFlag(kbPROP_UNIQUE))
    {
        return true;
    }
    const kbObjectWithProperties* holder = HolderOf(value);
    if (holder == nullptr)
    {
        return true;
    }
    // The label is looked up in its translated form. A holder with no such property, or with an
    // empty one, is called "another object" in the message.
    const kbProperty* name = holder->FindPropertyByLabel(wxGetTranslation("Name"));
    const wxString who = name != nullptr && !name->GetValueText(0).empty()
                             ? "\"" + name->GetValueText(0) + "\""
                             : wxString(_("another object"));
    kbPropertyMessage(wxString::Format(_("%s %lld is already held by %s; it stays %lld."),
                                       GetLabel(), static_cast<long long>(value), who,
                                       static_cast<long long>(m_Value)),
                      _("Warning"));
    return false;
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    // The cast to T makes a cell's -1 equal to a stored 4294967295 in the unsigned kind, so it is
    // not taken for a difference.
    if (v.IsNull() || static_cast<T>(v.GetLong()) != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::SaveToXml(wxXmlNode* element)
{
    // Unsigned values are written signed, as older files have them.
    element->AddAttribute(GetXmlName(), kbIntText(static_cast<int>(m_Value)));
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::SetValueFromCopy(const kbValueCopy* copy)
{
    // Puts back the exact earlier value, without range, uniqueness or change tracking. A null copy
    // or one of another type does nothing.
    if (const auto* c = dynamic_cast<const kbValueCopyOf<T>*>(copy))
    {
        m_Value = c->value;
    }
}

template <class Derived, typename T>
bool kbIntegerPropertyBase<Derived, T>::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    // Numbers and truth values skip the text check; true counts as 1 and false as 0. Any other
    // type is read through its text.
    if (variant.GetType() == wxS("long"))
    {
        return TakeNumber(variant.GetLong());
    }
    if (variant.GetType() == wxS("bool"))
    {
        return TakeNumber(variant.GetBool() ? 1 : 0);
    }
    return TakeText(variant.GetString());
}

template <class Derived, typename T>
bool kbIntegerPropertyBase<Derived, T>::TakeText(const wxString& text)
{
    // "1e9" or "0x10" read by their leading digits would be another value than the file
    // meant: none is taken, and a load says so.
    if (!IsWholeInteger(text))
    {
        // Stays set until TakeNumber next accepts a value; the stored number is left untouched.
        m_ReadFailed = true;
        if (kbLoadNotes::Active())
        {
            kbLoadNotes::Add(m_Owner, wxString::Format(_("%s \"%s\" is no whole number; "
                                                         "it is not read."),
                                                       GetLabel(), text));
        }
        return false;
    }
    return TakeNumber(LeadingInteger(text));
}

template <class Derived, typename T>
bool kbIntegerPropertyBase<Derived, T>::TakeNumber(long long candidate)
{
    const T old = m_Value;
    m_ReadFailed = false;
    if constexpr (std::is_unsigned_v<T>)
    {
        // The signed text of the file form ("-1") stands for the same bits.
        if (candidate < 0 && candidate >= -2147483648LL)
        {
            // -1 becomes 4294967295, undoing the signed form SaveToXml writes. Anything below
            // -2147483648 is no 32-bit value, stays negative and is held at the minimum by
            // SetFromOutside.
            candidate = static_cast<long long>(static_cast<std::uint32_t>(candidate));
        }
    }
    SetFromOutside(candidate);
    // Compares what was stored, not what was asked for: a number that is held back to the present
    // value returns false.
    return m_Value != old;
}

template <class Derived, typename T>
int kbIntegerPropertyBase<Derived, T>::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const Derived*>(other);
    // A null property or one of another kind sorts below this one.
    if (o == nullptr || m_Value > o->m_Value)
    {
        return 1;
    }
    return m_Value == o->m_Value ? 0 : -1;
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::WriteTlv(kbTlvStream& block)
{
    // The unsigned kind is written with the same 32 bits as a signed number, so 4294967295 goes
    // out as -1.
    block.WriteNumber(static_cast<std::uint32_t>(m_TlvId), static_cast<std::int32_t>(m_Value));
}

template <class Derived, typename T>
void kbIntegerPropertyBase<Derived, T>::ReadTlv(const kbTlvStream& item)
{
    // Cast to T first, so that -1 is 4294967295 again for the unsigned kind before the range is
    // checked in 64 bits.
    SetFromOutside(static_cast<long long>(static_cast<T>(item.ItemNumber())));
}

template <class Derived, typename T>
bool kbIntegerPropertyBase<Derived, T>::CompareTlv(const kbTlvStream& item) const
{
    // Compares the raw item without range or uniqueness, so an item that reading had to correct
    // differs from the value stored for it.
    return static_cast<T>(item.ItemNumber()) == m_Value;
}

// The member bodies are in this source file, so each kind needs its instantiation here, after the
// definitions, for other sources to link against.
template class kbIntegerPropertyBase<kbIntProperty, std::int32_t>;
template class kbIntegerPropertyBase<kbUIntProperty, std::uint32_t>;
