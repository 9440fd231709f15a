/*
 * Turns a filter text into conditions and tests the property texts of objects against them. Split
 * cuts the text at commas into groups, and Parse cuts a group at plus signs and leaves its
 * conditions in m_Conditions, where MatchesGroup reads them. Parse must therefore run before
 * MatchesGroup for each group, and a second filtering begun in between would replace the
 * conditions under test. Lists are narrowed group by group, so a later group tests only what the
 * earlier ones left.
 */
#include "Object/kbPoolFilter.h"

#include <algorithm>
#include <cstring>

#include "Object/kbObjectWithProperties.h"

kbPoolFilter::kbPoolFilter(const kbObjectWithPropertiesPool* source) : m_Source(source) {}

kbPoolFilter::~kbPoolFilter()
{
    m_Result.clear();
}

void kbPoolFilter::AddColumn(const wxString& heading, const wxString& propertyName)
{
    if (m_ColumnNames.Index(propertyName, true) != wxNOT_FOUND)
    {
        return;
    }
    // Both arrays grow together, as ObjectText pairs a heading with the name at the same index.
    m_ColumnNames.Add(propertyName);
    m_ColumnHeadings.Add(heading);
}

void kbPoolFilter::RemoveColumn(const wxString& heading, const wxString& propertyName)
{
    const int n = m_ColumnNames.Index(propertyName, true);
    if (n != wxNOT_FOUND)
    {
        m_ColumnNames.RemoveAt(static_cast<size_t>(n));
    }
    const int h = m_ColumnHeadings.Index(heading, true);
    if (h != wxNOT_FOUND)
    {
        m_ColumnHeadings.RemoveAt(static_cast<size_t>(h));
    }
}

namespace
{
// An odd run of backslashes at the end escapes what follows; an even one is escaped itself.
bool EndsEscaped(const wxString& text)
{
    size_t run = 0;
    for (size_t i = text.length(); i > 0 && text[i - 1] == '\\'; --i)
    {
        ++run;
    }
    return run % 2 == 1;
}

bool IsFilterSpecial(wxUniChar c)
{
    return c == ',' || c == '+' || c == '=' || c == '!' || c == '<' || c == '>' || c == '\\';
}

// The first position of op not preceded by an escaping backslash.
int FindUnescaped(const wxString& text, const char* op)
{
    const wxString wanted(op);
    // In "A\=B=C" a search for "=" skips the one at 2 with its backslash and returns 4.
    for (size_t at = 0; at + wanted.length() <= text.length(); ++at)
    {
        if (text[at] == '\\')
        {
            ++at; // the next character is text
            continue;
        }
        if (text.compare(at, wanted.length(), wanted) == 0)
        {
            return static_cast<int>(at);
        }
    }
    return wxNOT_FOUND;
}

// "\x" for a character the filter reads becomes x; any other backslash stays.
wxString Unescape(const wxString& text)
{
    wxString plain;
    for (size_t i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.length() && IsFilterSpecial(text[i + 1]))
        {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}
} // namespace

wxArrayString kbPoolFilter::Split(const wxString& text, wxUniChar separator)
{
    wxArrayString result;
    wxString pending;
    wxString rest = text;
    // For '+', "a\+b+c" gives "a\" first: its backslash goes and "a+" waits in pending, "b"
    // completes it to "a+b", and "c" follows. Other escapes stay in the text for Parse. An empty
    // text gives no values, and an unescaped separator at the end adds none.
    while (!rest.empty())
    {
        const int at = rest.Find(separator);
        wxString part = at == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(at));
        if (!EndsEscaped(part))
        {
            wxString whole = pending + part;
            result.Add(whole.Trim(true).Trim(false));
            pending.clear();
        }
        else if (at != wxNOT_FOUND)
        {
            part.RemoveLast();
            pending += part + separator;
        }
        else
        {
            pending.clear(); // a backslash at the very end escapes nothing: dropped
        }
        rest = at == wxNOT_FOUND ? wxString() : rest.Mid(static_cast<size_t>(at) + 1);
    }
    // An escaped separator at the end belongs to the last value ("Spot\+").
    if (!pending.empty())
    {
        result.Add(pending.Trim(true).Trim(false));
    }
    return result;
}

int kbPoolFilter::Parse(const wxString& group)
{
    // A bare value sets neither name nor operator, so those of the previous group must go first.
    for (kbFilterCondition& c : m_Conditions)
    {
        c = kbFilterCondition();
    }
    // The order of the table decides, not the position in the text: with "=" ahead of "==",
    // "Type==Spot" would be read as "Type" containing "=Spot".
    static const struct
    {
        const char* text;
        int op;
    } operators[] = {{"==", kbFilterCondition::Equals},
                     {"!=", kbFilterCondition::Differs},
                     {"=", kbFilterCondition::Contains},
                     {"<", kbFilterCondition::LessThan},
                     {">", kbFilterCondition::GreaterThan}};
    const wxArrayString parts = Split(group, '+');
    int count = 0;
    for (const wxString& part : parts)
    {
        // Alternatives past the tenth are ignored.
        if (count >= kMaxConditions)
        {
            break;
        }
        kbFilterCondition& c = m_Conditions[static_cast<size_t>(count++)];
        c.m_Value = Unescape(part);
        for (const auto& o : operators)
        {
            const int at = FindUnescaped(part, o.text);
            if (at != wxNOT_FOUND)
            {
                // Each side is unescaped only after the cut; done earlier, an escaped "=" would
                // count as an operator. Split trimmed just the outer ends, so spaces beside the
                // operator stay in name and value.
                c.m_Name = Unescape(part.Left(static_cast<size_t>(at)));
                c.m_Value = Unescape(part.Mid(static_cast<size_t>(at) + std::strlen(o.text)));
                c.m_Operator = o.op;
                break;
            }
        }
    }
    m_ConditionCount = count;
    return count;
}

wxString kbPoolFilter::ObjectText(kbObjectWithProperties* object, const wxString& name) const
{
    if (name.empty())
    {
        wxString all;
        for (const wxString& column : m_ColumnNames)
        {
            all += object->GetValueString(column);
        }
        return all;
    }
    wxString text = object->GetValueString(name);
    if (!text.empty())
    {
        return text;
    }
    // name may be a heading instead, in any case; it is tried only when the property of that name
    // gave no text, and the first column with a text wins.
    for (size_t i = 0; i < m_ColumnHeadings.size() && i < m_ColumnNames.size(); ++i)
    {
        if (m_ColumnHeadings[i].Lower() == name.Lower())
        {
            text = object->GetValueString(m_ColumnNames[i]);
            if (!text.empty())
            {
                return text;
            }
        }
    }
    return text;
}

namespace
{
bool WholeNumber(const wxString& text, double& value)
{
    // ToCDouble reads a decimal point whatever the locale and fails unless all of the text is a
    // number: "1.5" passes, "1.5 m" does not.
    return !text.empty() && text.ToCDouble(&value);
}
} // namespace

bool kbPoolFilter::MatchesGroup(kbObjectWithProperties* object) const
{
    for (int i = 0; i < m_ConditionCount; ++i)
    {
        const kbFilterCondition& c = m_Conditions[static_cast<size_t>(i)];
        const wxString text = ObjectText(object, c.m_Name);
        bool holds = false;
        switch (c.m_Operator)
        {
        case kbFilterCondition::Contains:
            // An empty value is contained in anything, so "Name=" holds for each object.
            holds = c.m_Value.empty() || text.Lower().Find(c.m_Value.Lower()) != wxNOT_FOUND;
            break;
        case kbFilterCondition::Equals:
            holds = text == c.m_Value;
            break;
        case kbFilterCondition::Differs:
            holds = text != c.m_Value;
            break;
        default:
        {
            double a = 0.0;
            double b = 0.0;
            // Both sides must be numbers, else neither < nor > holds; 10 > 9 is then true, which a
            // text comparison would deny.
            if (WholeNumber(text, a) && WholeNumber(c.m_Value, b))
            {
                holds = c.m_Operator == kbFilterCondition::LessThan ? a < b : a > b;
            }
            break;
        }
        }
        if (holds)
        {
            return true;
        }
    }
    // Reached too when the group has no conditions, so the empty group in "a,,b" lets nothing
    // pass.
    return false;
}

bool kbPoolFilter::Matches(kbObjectWithProperties* object, const wxString& filter)
{
    for (const wxString& group : Split(filter, ','))
    {
        Parse(group);
        if (!MatchesGroup(object))
        {
            return false;
        }
    }
    return true;
}

void kbPoolFilter::FilterInto(kbObjectWithPropertiesPool& list, const wxString& filter)
{
    if (m_Source == nullptr)
    {
        return;
    }
    list.insert(list.end(), m_Source->begin(), m_Source->end());
    for (const wxString& group : Split(filter, ','))
    {
        Parse(group);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](kbObjectWithProperties* o) { return !MatchesGroup(o); }),
                   list.end());
    }
}

void kbPoolFilter::FilterRange(kbObjectWithPropertiesPool& list, const wxString& filter,
                               kbObjectWithProperties* const* begin,
                               kbObjectWithProperties* const* end)
{
    // An index rather than an iterator, as the insert may move the list's storage; erasing happens
    // only behind it, so it stays right.
    const auto from = static_cast<std::ptrdiff_t>(list.size());
    list.insert(list.end(), begin, end);
    for (const wxString& group : Split(filter, ','))
    {
        Parse(group);
        list.erase(std::remove_if(list.begin() + from, list.end(),
                                  [this](kbObjectWithProperties* o) { return !MatchesGroup(o); }),
                   list.end());
    }
}

const kbObjectWithPropertiesPool& kbPoolFilter::GetObjects(const wxString& filter)
{
    m_Result.clear();
    FilterInto(m_Result, filter);
    return m_Result;
}

kbObjectWithProperties* kbPoolFilter::GetFirstObject(const wxString& filter)
{
    // The whole source is filtered for one object, and the list an earlier GetObjects returned is
    // replaced.
    const kbObjectWithPropertiesPool& result = GetObjects(filter);
    return result.empty() ? nullptr : result.front();
}
