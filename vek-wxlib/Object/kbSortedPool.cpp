/*
 * Keeps a list of object pointers ordered by their grouping property values, and supplies the
 * natural text comparison used for it. An add finds the deepest marker whose texts match the
 * object, scans forward from that marker's start position and inserts before the first object that
 * sorts later, so equal objects stay in order of arrival. Start positions are indexes into
 * m_Objects, so removing or clearing objects has to update the markers too. With no grouping
 * properties an add goes straight to kbPool.
 */
#include "Object/kbSortedPool.h"

#include <string>

#include <wx/tokenzr.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "platform/Cp1252.h"

// A sorted view of objects held elsewhere.
kbSortedPool::kbSortedPool(int capacity) : kbPool(capacity)
{
    SetMemberList();
}

kbSortedPool::kbSortedPool(const wxString& grouping, int capacity) : kbPool(capacity)
{
    SetMemberList();
    // Empty pieces are kept: "A,,B" gives three grouping entries, the middle one an empty name.
    wxStringTokenizer parts(grouping, ",", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
    {
        wxString part = parts.GetNextToken();
        m_Grouping.Add(part.Trim(true).Trim(false));
    }
}

kbSortedPool::~kbSortedPool() = default;

// A position outside the list, such as the default -1, appends the name as least significant.
// Objects already listed keep their order until Regroup.
void kbSortedPool::AddSortProperty(const wxString& name, int position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_Grouping.size())
    {
        m_Grouping.Add(name);
    }
    else
    {
        m_Grouping.Insert(name, static_cast<size_t>(position));
    }
}

bool kbSortedPool::Add(kbObjectWithProperties* object, bool notify, bool allowDuplicates)
{
    return Add(object, notify, allowDuplicates, false);
}

// Follows the object's value texts down the marker tree and returns the deepest match: null when
// even the first text is new, a parent marker when only a deeper text is.
kbMarker* kbSortedPool::FindMarker(kbObjectWithProperties* object) const
{
    const kbMarkerList* markers = &m_Markers;
    kbMarker* found = nullptr;
    for (size_t level = 0; level < m_Grouping.size() && markers != nullptr; ++level)
    {
        const wxString value = object->GetValueText(m_Grouping[level]);
        kbMarker* match = nullptr;
        for (const auto& m : *markers)
        {
            if (m->m_GroupText == value)
            {
                match = m.get();
                break;
            }
        }
        if (match == nullptr)
        {
            break;
        }
        found = match;
        if (match->m_Children.empty())
        {
            break;
        }
        markers = &match->m_Children;
    }
    return found;
}

// With grouping, the result tells whether a new top-level group was opened; false means the object
// joined a known group, and it is inserted either way.
bool kbSortedPool::Add(kbObjectWithProperties* object, bool notify, bool, bool appendHint)
{
    if (m_Grouping.empty())
    {
        kbPool::Add(object, notify, false);
        return true;
    }
    if (kbMarker* marker = FindMarker(object))
    {
        InsertSorted(object, marker, appendHint, notify);
        return false;
    }
    auto top = std::make_unique<kbMarker>();
    top->m_GroupText = object->GetValueText(m_Grouping[0]);
    kbMarker* marker = top.get();
    m_Markers.push_back(std::move(top));
    InsertSorted(object, marker, false, notify);
    AddSubMarkers(marker, object, 0);
    m_LastCount = static_cast<int>(m_Objects.size());
    return true;
}

void kbSortedPool::AddSubMarkers(kbMarker* marker, kbObjectWithProperties* object, int start)
{
    // With three properties the chain stops at level 1, so the last property gets no marker. The
    // arithmetic is signed because with one property size_t would wrap 1 - 2 to a huge number.
    while (static_cast<long long>(marker->m_Level) < static_cast<long long>(m_Grouping.size()) - 2)
    {
        auto child = std::make_unique<kbMarker>();
        child->m_Level = marker->m_Level + 1;
        child->m_StartPosition = start;
        child->m_GroupText = object->GetValueText(m_Grouping[static_cast<size_t>(child->m_Level)]);
        kbMarker* next = child.get();
        marker->m_Children.push_back(std::move(child));
        marker = next;
    }
}

void kbSortedPool::AddChildMarker(kbMarker* marker, kbObjectWithProperties* object, int position)
{
    if (static_cast<long long>(marker->m_Level) + 2 == static_cast<long long>(m_Grouping.size()) ||
        static_cast<long long>(marker->m_Level) + 1 >= static_cast<long long>(m_Grouping.size()))
    {
        return;
    }
    auto child = std::make_unique<kbMarker>();
    child->m_Level = marker->m_Level + 1;
    child->m_StartPosition = position;
    child->m_GroupText = object->GetValueText(m_Grouping[static_cast<size_t>(child->m_Level)]);
    kbMarker* added = child.get();
    marker->m_Children.push_back(std::move(child));
    AddSubMarkers(added, object, position);
}

// The first property that differs decides; one that either object lacks is skipped. Numeric pairs
// compare as numbers, so 9 against 10 gives 1.
int kbSortedPool::CompareObjects(kbObjectWithProperties* a, kbObjectWithProperties* b) const
{
    for (const wxString& name : m_Grouping)
    {
        kbProperty* pa = a->FindProperty(name);
        kbProperty* pb = b->FindProperty(name);
        if (pa == nullptr || pb == nullptr)
        {
            continue;
        }
        int r = 0;
        if (pa->IsNumeric() && pb->IsNumeric())
        {
            const double x = pa->GetDouble();
            const double y = pb->GetDouble();
            r = x < y ? 1 : (x == y ? 0 : -1);
        }
        else
        {
            r = CompareNatural(pa->GetValueText(kbVALUE_TEXT_CLEAR),
                               pb->GetValueText(kbVALUE_TEXT_CLEAR));
        }
        if (r != 0)
        {
            return r;
        }
    }
    return 0;
}

void kbSortedPool::InsertSorted(kbObjectWithProperties* object, kbMarker* marker, bool appendHint,
                                bool notify)
{
    const int count = static_cast<int>(m_Objects.size());
    // Inserts do not raise the starts of later groups, so a start may lie before its group, which
    // costs only a longer scan.
    int start = appendHint ? m_LastCount - 1 : marker->m_StartPosition;
    if (start < 0 || start > count - 1)
    {
        start = 0;
    }
    for (int i = start; i < count; ++i)
    {
        if (CompareObjects(object, m_Objects[static_cast<size_t>(i)]) == 1)
        {
            if (appendHint)
            {
                // The object does not belong at the end after all. The retry scans from the
                // group's own start, and with the hint off it cannot recurse again.
                InsertSorted(object, marker, false, notify);
                return;
            }
            m_Objects.insert(m_Objects.begin() + i, object);
            Changed();
            AddChildMarker(marker, object, i);
            if (notify)
            {
                SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_SORTED_INSERT, wxString());
            }
            return;
        }
    }
    // count was taken before the push_back, so it is the index the object gets.
    AddChildMarker(marker, object, count);
    m_Objects.push_back(object);
    Changed();
    if (appendHint)
    {
        m_LastCount = static_cast<int>(m_Objects.size());
    }
    if (notify)
    {
        SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_SORTED_INSERT, wxString());
    }
}

// Removing index 3 moves a start of 5 to 4 and leaves 2 alone; otherwise a start could pass its
// group's first object and a later insert would land too far back.
void kbSortedPool::LowerStarts(kbMarkerList& markers, int position)
{
    for (auto& m : markers)
    {
        if (m->m_StartPosition >= position && m->m_StartPosition > 0)
        {
            --m->m_StartPosition;
        }
        LowerStarts(m->m_Children, position);
    }
}

void kbSortedPool::Remove(kbObjectWithProperties* object)
{
    for (size_t i = 0; i < m_Objects.size();)
    {
        if (m_Objects[i] != object)
        {
            ++i;
            continue;
        }
        // i stays put, because the next object moves into this slot and must be tested as well.
        kbPool::Remove(object, true, true, false);
        LowerStarts(m_Markers, static_cast<int>(i));
    }
}

void kbSortedPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    m_Markers.clear();
    kbPool::Clear(notify, deleteObjects, deselect);
}

void kbSortedPool::Regroup()
{
    // Clear empties m_Objects, so the pointers are copied first; deleteObjects is false because
    // the same objects are added again.
    const kbObjectWithPropertiesPool copy = m_Objects;
    Clear(false, false, false);
    for (kbObjectWithProperties* o : copy)
    {
        Add(o, false, false, false);
    }
}

namespace
{
bool IsNumber(const wxString& text, double& value)
{
    // ToCDouble expects a point whatever the user's locale: "1.5" is a number, "1,5" is text.
    return !text.empty() && text.ToCDouble(&value);
}

bool IsWholeDecimal(const std::string& s, size_t from, unsigned long long& value)
{
    if (from >= s.size())
    {
        return false;
    }
    value = 0;
    for (size_t i = from; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9')
        {
            return false;
        }
        // No digit is taken once value reaches 10^18, so the largest result, 19 nines, still fits
        // in 64 bits. Later characters are still checked to be digits.
        if (value < 1000000000000000000ULL)
        {
            value = value * 10 + static_cast<unsigned>(s[i] - '0');
        }
    }
    return true;
}

std::string EightBit(const wxString& text)
{
    return platform::Utf8ToCp1252(text.utf8_string());
}
} // namespace

int CompareNatural(const wxString& a, const wxString& b)
{
    if (a == b)
    {
        return 0;
    }
    double x = 0.0;
    double y = 0.0;
    const bool an = IsNumber(a, x);
    const bool bn = IsNumber(b, y);
    if (an && bn)
    {
        return x < y ? 1 : (x == y ? 0 : -1);
    }
    if (an)
    {
        return 1;
    }
    if (bn)
    {
        return -1;
    }
    const std::string sa = EightBit(a);
    const std::string sb = EightBit(b);
    const size_t n = std::min(sa.size(), sb.size());
    for (size_t i = 0; i < n; ++i)
    {
        const bool da = sa[i] >= '0' && sa[i] <= '9';
        const bool db = sb[i] >= '0' && sb[i] <= '9';
        unsigned long long va = 0;
        unsigned long long vb = 0;
        // Digits compare by value only when both run to the end of their texts: "Lamp 2" sorts
        // before "Lamp 10", but "Lamp 10a" before "Lamp 2a". Equal values such as 07 and 7 go on
        // to the byte test.
        if (da && db && IsWholeDecimal(sa, i, va) && IsWholeDecimal(sb, i, vb) && va != vb)
        {
            return va < vb ? 1 : -1;
        }
        // Unsigned, since bytes from 0x80 up could otherwise be negative and sort before ASCII.
        const auto ca = static_cast<unsigned char>(sa[i]);
        const auto cb = static_cast<unsigned char>(sb[i]);
        if (ca != cb)
        {
            return ca < cb ? 1 : -1;
        }
    }
    return sa.size() <= sb.size() ? 1 : -1;
}
