#include "Object/kbProperty.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include "Object/kbLoadNotes.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbTlvStream.h"
#include "platform/Cp1252.h"
#include "Object/kbUndoController.h"

const wxString kbPasswordMask = "********";

kbProperty::kbProperty(kbObjectWithProperties* owner) : m_Owner(owner) {}

kbProperty::~kbProperty()
{
    if (m_Owner != nullptr && m_Owner->GetUndoController() != nullptr)
    {
        m_Owner->GetUndoController()->RemovePropertyEntries(this);
    }
    kbPropertyNames::Release(m_Names);
}

void kbProperty::Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                      std::uint32_t flags)
{
    m_Owner = owner;
    m_Flags = flags;
    // No texts at all (a property of a class that takes its recorded texts afterwards): the
    // blank entry, as Acquire would give, without the look-up.
    if (label.empty() && name.empty() && m_Names->GetCategory().empty())
    {
        TakeNames(kbPropertyNames::BlankLabel());
        return;
    }
    // Texts it holds already need no look-up (a class that labels a base's property again).
    const wxString& wanted = name.empty() ? label : name;
    if (m_Names->IsXmlNameFromLabel() && m_Names->GetLabel() == label &&
        m_Names->GetName() == wanted)
    {
        return;
    }
    // The XML name follows the new label; the category stays.
    TakeNames(kbPropertyNames::Acquire(kbTextView(label), {}, kbTextView(wanted),
                                       kbTextView(m_Names->GetCategory())));
}

void kbProperty::InitLike(kbObjectWithProperties* owner, const kbProperty& like,
                          std::uint32_t flags)
{
    m_Owner = owner;
    m_Flags = flags;
    const kbPropertyNames* names = like.m_Names;
    kbPropertyNames::HoldAll(&names, 1);
    TakeNames(names);
}

void kbProperty::TakeNames(const kbPropertyNames* next)
{
    const kbPropertyNames* old = m_Names;
    m_Names = next;
    kbPropertyNames::Release(old);
}

namespace
{
/// The XML name to keep: null while it is still made from the label.
const wxString* KeptXmlName(const kbPropertyNames& names)
{
    return names.IsXmlNameFromLabel() ? nullptr : &names.GetXmlName();
}
} // namespace

void kbProperty::SetName(const wxString& name)
{
    TakeNames(kbPropertyNames::Acquire(kbTextView(m_Names->GetLabel()), {}, kbTextView(name),
                                       kbTextView(m_Names->GetCategory()),
                                       KeptXmlName(*m_Names)));
}

void kbProperty::SetLabel(const wxString& label)
{
    if (label == m_Names->GetLabel())
    {
        return;
    }
    // The XML name is the old label's until UpdateXmlName.
    const wxString& xmlName = m_Names->GetXmlName();
    TakeNames(kbPropertyNames::Acquire(kbTextView(label), {}, kbTextView(m_Names->GetName()),
                                       kbTextView(m_Names->GetCategory()), &xmlName));
}

void kbProperty::SetCategory(const wxString& category)
{
    TakeNames(kbPropertyNames::Place(m_Names, {}, kbTextView(m_Names->GetName()),
                                     kbTextView(category)));
}

void kbProperty::SetNameAndCategory(const wxString& namePrefix, const wxString& nameRest,
                                    const wxString& category)
{
    TakeNames(kbPropertyNames::Place(m_Names, kbTextView(namePrefix), kbTextView(nameRest),
                                     kbTextView(category)));
}

namespace
{
bool IsNameStart(wxUniChar c)
{
    const auto v = c.GetValue();
    return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z') || v == '_' || v == ':' ||
           (v >= 0xC0 && v <= 0xD6) || (v >= 0xD8 && v <= 0xF6) || (v >= 0xF8 && v <= 0x2FF) ||
           (v >= 0x370 && v <= 0x37D) || (v >= 0x37F && v <= 0x1FFF) ||
           (v >= 0x200C && v <= 0x200D) || (v >= 0x2070 && v <= 0x218F) ||
           (v >= 0x2C00 && v <= 0x2FEF) || (v >= 0x3001 && v <= 0xD7FF) ||
           (v >= 0xF900 && v <= 0xFDCF) || (v >= 0xFDF0 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0xEFFFF);
}

bool IsNameChar(wxUniChar c)
{
    const auto v = c.GetValue();
    return IsNameStart(c) || v == '-' || v == '.' || (v >= '0' && v <= '9') || v == 0xB7 ||
           (v >= 0x300 && v <= 0x36F) || (v >= 0x203F && v <= 0x2040);
}

wxString Escape(wxUniChar c)
{
    return wxString::Format("_x%04X_", static_cast<unsigned>(c.GetValue()));
}
} // namespace

bool kbProperty::IsValidXmlName(const wxString& name)
{
    if (name.empty() || !IsNameStart(name[0]))
    {
        return false;
    }
    for (wxUniChar c : name)
    {
        if (!IsNameChar(c))
        {
            return false;
        }
    }
    return true;
}

wxString kbProperty::MakeXmlName(const wxString& label)
{
    // Every object of a class gives its properties the same labels: each one is worked out
    // once (per thread, so no lock; emptied should user texts pile up).
    thread_local std::unordered_map<std::wstring, wxString, kbTextViewHash, std::equal_to<>> known;
    // Looked up without a copy of the label.
    const auto found = known.find(kbTextView(label));
    if (found != known.end())
    {
        return found->second;
    }
    if (known.size() >= 4096)
    {
        known.clear();
    }
    return known.emplace(label.ToStdWstring(), BuildXmlName(label)).first->second;
}

wxString kbProperty::BuildXmlName(const wxString& label)
{
    // Built as a plain wide string: every property of every object made asks for its name.
    std::wstring built;
    built.reserve(label.length());
    const wchar_t* text = label.wc_str();
    for (size_t i = 0; i < label.length(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L' ')
        {
            built += L'_';
        }
        else if (c != L'(' && c != L')')
        {
            built += c;
        }
    }
    // Checked on the wide string itself: a wxString walk makes a wxUniChar of every character.
    bool wellFormed = !built.empty() && IsNameStart(wxUniChar(built.front()));
    for (size_t i = 1; wellFormed && i < built.size(); ++i)
    {
        wellFormed = IsNameChar(wxUniChar(built[i]));
    }
    const wxString name(std::move(built));
    if (wellFormed)
    {
        return name;
    }
    // Labels are user text (fixture libraries): keep a well-formed file, and stay unique by
    // writing each offending character as its code.
    wxString valid;
    for (wxUniChar c : name)
    {
        if (valid.empty() && !IsNameStart(c))
        {
            valid += IsNameChar(c) ? wxString(L"_") + c : Escape(c);
        }
        else
        {
            valid += IsNameChar(c) ? wxString(c) : Escape(c);
        }
    }
    return valid.empty() ? wxString(L"_") : valid;
}

wxString kbProperty::ToXmlName(const wxString& text) const
{
    if (text.empty())
    {
        return GetXmlName();
    }
    // Copied only when something is to go: every property a category takes comes through here.
    constexpr std::wstring_view dropped = L"&'\"<>";
    const std::wstring_view view = kbTextView(text);
    if (view.find_first_of(dropped) == std::wstring_view::npos)
    {
        return MakeXmlName(text);
    }
    std::wstring name;
    name.reserve(view.size());
    for (const wchar_t c : view)
    {
        if (dropped.find(c) == std::wstring_view::npos)
        {
            name += c;
        }
    }
    return MakeXmlName(wxString(name));
}

wxString kbProperty::GetXmlCategoryName() const
{
    return m_Names->GetXmlCategoryName();
}

void kbProperty::UpdateXmlName(const wxString&)
{
    TakeNames(kbPropertyNames::Acquire(kbTextView(m_Names->GetLabel()), {},
                                       kbTextView(m_Names->GetName()),
                                       kbTextView(m_Names->GetCategory())));
}

wxString kbProperty::ReadTlvText(const kbTlvStream& item, int capacity)
{
    const auto data = item.ItemData();
    std::size_t n = data.size();
    if (capacity > 0 && n > static_cast<std::size_t>(capacity - 1))
    {
        n = static_cast<std::size_t>(capacity - 1);
    }
    const std::string bytes(reinterpret_cast<const char*>(data.data()), n);
    wxString text = wxString::FromUTF8(bytes.c_str(), bytes.size());
    if (text.empty() && n > 0)
    {
        // Not UTF-8: take the bytes in the 8-bit code page rather than losing the value.
        text = wxString::FromUTF8(platform::Cp1252ToUtf8(bytes));
    }
    return text;
}

bool kbProperty::WriteTlvText(kbTlvStream& stream, int tlvId, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (utf8.length() > static_cast<std::size_t>(kMaxTlvText))
    {
        DebugPrint(wxString::Format("TLV text of %d bytes too long for item %d\n",
                                    static_cast<int>(utf8.length()), tlvId));
        return false;
    }
    return stream.WriteItem(static_cast<std::uint32_t>(tlvId),
                            reinterpret_cast<const std::uint8_t*>(utf8.data()),
                            static_cast<std::uint32_t>(utf8.length()));
}

wxPGProperty* kbProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface*)
{
    return nullptr;
}

bool kbProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    const bool changed = m_Changed;
    SetValueFromVariant(cell->GetValue());
    m_Changed = changed;
    return GetVariant() != cell->GetValue();
}

void kbProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant value = cell->GetValue();
    if (value.IsNull() || value != GetVariant())
    {
        cell->SetValueToUnspecified();
    }
}

wxString kbProperty::GetChangeQuestion(wxPGProperty* cell)
{
    return GetChangeQuestion(cell != nullptr ? cell->GetValueAsString(0) : wxString());
}

wxString kbProperty::GetChangeQuestion(const wxString& newText)
{
    const wxString newShown = IsPassword() ? kbPasswordMask : newText;
    return wxGetTranslation("Are you sure you want to change the ") + GetLabel() +
           wxGetTranslation(" from '") + GetValueText(0) + wxGetTranslation("' to '") + newShown +
           wxGetTranslation("'?");
}

bool kbProperty::OnButtonClicked(wxPropertyGrid*, wxWindow*, wxEvent&)
{
    return true;
}

wxPGProperty* kbProperty::GetPGPropertyById(int)
{
    return m_PGProperty;
}

void kbProperty::OnPGRightClick(wxPropertyGrid*, const wxString&) {}

bool kbProperty::LoadFromXml(wxXmlNode* element)
{
    if (element == nullptr)
    {
        return false;
    }
    if (GetCategory().empty())
    {
        return ReadXmlAttribute(element);
    }
    const wxString& childName = m_Names->GetXmlCategoryName();
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == childName)
        {
            return ReadXmlAttribute(child);
        }
    }
    return false;
}

bool kbProperty::ReadXmlAttribute(wxXmlNode* element)
{
    // One walk of the attributes finds the value and whether the file gives it; the value is
    // read where it is, without a copy.
    static const wxString none;
    const wxString* text = FindXmlAttribute(element, GetXmlName());
    // A value the file does not give is no value the load changed.
    std::optional<kbLoadNotes::Quiet> quiet;
    if (text == nullptr)
    {
        quiet.emplace();
        text = &none;
    }
    ReadValueText(*text);
    return !text->empty();
}

void kbProperty::ReadValueText(const wxString& text)
{
    SetValueFromVariant(wxVariant(text));
}

const wxString* kbProperty::FindXmlAttribute(const wxXmlNode* element, const wxString& name)
{
    for (const wxXmlAttribute* a = element != nullptr ? element->GetAttributes() : nullptr;
         a != nullptr; a = a->GetNext())
    {
        if (a->GetName() == name)
        {
            return &a->GetValue();
        }
    }
    return nullptr;
}

void kbProperty::SetValueFromCopy(const kbValueCopy*) {}

void kbProperty::CopyFrom(const kbProperty* other)
{
    if (other != nullptr)
    {
        SetValueFromVariant(wxVariant(other->GetValueText(kbVALUE_TEXT_CLEAR)));
    }
}

int kbProperty::GetIntByIndex(int) const
{
    return GetInt();
}

void kbProperty::WriteTlv(kbTlvStream&) {}

void kbProperty::ReadTlv(const kbTlvStream&) {}

bool kbProperty::CompareTlv(const kbTlvStream&) const
{
    return true;
}

wxArrayString SplitString(const wxString& text, const wxString& separator)
{
    // Walked by index, each part made once: every fixture's patch texts come through here. The
    // rest after a separator is trimmed before it is searched, as the whole text is not.
    const auto isBlank = [](wchar_t c)
    { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r'; };
    const std::wstring_view all = kbTextView(text);
    const std::wstring_view sep = kbTextView(separator);
    wxArrayString parts;
    size_t begin = 0;
    size_t end = all.size();
    while (begin < end)
    {
        const size_t at =
            sep.empty() ? std::wstring_view::npos : all.substr(begin, end - begin).find(sep);
        size_t first = begin;
        size_t last = at == std::wstring_view::npos ? end : begin + at;
        while (first < last && isBlank(all[first]))
        {
            ++first;
        }
        while (last > first && isBlank(all[last - 1]))
        {
            --last;
        }
        parts.Add(wxString(all.data() + first, last - first));
        if (at == std::wstring_view::npos)
        {
            break;
        }
        begin += at + sep.size();
        while (begin < end && isBlank(all[begin]))
        {
            ++begin;
        }
        while (end > begin && isBlank(all[end - 1]))
        {
            --end;
        }
    }
    return parts;
}

bool ParseStartStep(const wxString& text, int position, double& number)
{
    const wxArrayString parts = SplitString(text, "/");
    if (parts.empty() || parts.size() > 2)
    {
        return false;
    }
    double start = 0.0;
    double step = 0.0;
    if (!parts[0].ToCDouble(&start) || (parts.size() == 2 && !parts[1].ToCDouble(&step)))
    {
        return false;
    }
    number = start + position * step;
    return true;
}

bool HasTrimmedEnds(const wxString& text)
{
    // What Trim takes away: ASCII blanks only.
    const auto blank = [](wchar_t c)
    { return c < 127 && std::iswspace(static_cast<wint_t>(c)) != 0; };
    return !text.empty() && (blank(text[0]) || blank(text.Last()));
}

bool ReadCDouble(const wxString& text, double& value)
{
    constexpr size_t kMaxPlain = 40;
    const size_t length = text.length();
    if (length > 0 && length <= kMaxPlain)
    {
        const wchar_t* wide = text.wc_str();
        char narrow[kMaxPlain];
        size_t i = 0;
        for (; i < length; ++i)
        {
            const wchar_t c = wide[i];
            if (!((c >= L'0' && c <= L'9') || c == L'.' || (c == L'-' && i == 0)))
            {
                break;
            }
            narrow[i] = static_cast<char>(c);
        }
        // Both round correctly: a plain decimal has the same value either way.
        if (i == length)
        {
            const auto [end, error] = std::from_chars(narrow, narrow + length, value);
            if (error == std::errc() && end == narrow + length)
            {
                return true;
            }
        }
    }
    return text.ToCDouble(&value);
}

namespace
{
template <class Text> long LeadingIntegerOf(const Text& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        negative = s[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    {
        // Saturate instead of overflowing on absurd input.
        if (value < 100000000000LL)
        {
            value = value * 10 + (s[i] - '0');
        }
        ++i;
    }
    if (negative)
    {
        value = -value;
    }
    if (value > 0x7FFFFFFFFFFLL)
    {
        value = 0x7FFFFFFFFFFLL;
    }
    return static_cast<long>(value);
}
} // namespace

long LeadingInteger(const wxString& text)
{
    // An ASCII text is the same characters in UTF-8: read in place (every number of a file
    // comes through here); any other is read as its UTF-8 bytes.
    const std::wstring_view wide = kbTextView(text);
    if (std::all_of(wide.begin(), wide.end(), [](wchar_t c) { return c >= 0 && c < 0x80; }))
    {
        return LeadingIntegerOf(wide);
    }
    return LeadingIntegerOf(text.utf8_string());
}
