#pragma once
// The texts of a property that the same property of every object of a class shares: its name,
// label, category and XML name. One entry per distinct set of texts, made on first use and
// shared by every property that holds those texts, so making an object copies no text. An entry
// never changes: a property given another name, label or category takes another entry. Entries
// are counted; one that nobody holds any more is freed once a few thousand such are waiting
// (the next object of a class would only make it again). Safe from any thread.
#include <cstddef>
#include <functional>
#include <string_view>

#include <wx/string.h>

class kbPropertyNames
{
public:
    kbPropertyNames(const kbPropertyNames&) = delete;
    kbPropertyNames& operator=(const kbPropertyNames&) = delete;

    const wxString& GetName() const { return m_Name; }
    const wxString& GetLabel() const { return m_Label; }
    const wxString& GetCategory() const { return m_Category; }
    const wxString& GetXmlName() const { return m_XmlName; }
    /// The XML element name of the category (kbProperty::MakeXmlName of it; empty without
    /// one), made with the entry: a load asks it of every property of every object.
    const wxString& GetXmlCategoryName() const { return m_XmlCategory; }
    /// True when the XML name was made from this entry's own label.
    bool IsXmlNameFromLabel() const { return m_XmlFromLabel; }

    /// The entry of these texts, held once more (give it back with Release). The name is
    /// namePrefix followed by nameRest; the XML name is made from the label unless xmlName
    /// gives one (kept when the label changes alone).
    static const kbPropertyNames* Acquire(std::wstring_view label, std::wstring_view namePrefix,
                                          std::wstring_view nameRest,
                                          std::wstring_view category,
                                          const wxString* xmlName = nullptr);
    /// The entry of from's label and XML name with the name namePrefix + nameRest and the
    /// category, held once more (adding a property to an object).
    static const kbPropertyNames* Place(const kbPropertyNames* from,
                                        std::wstring_view namePrefix,
                                        std::wstring_view nameRest,
                                        std::wstring_view category);
    /// The entry of no texts (not even an XML name), a property's before Init; never freed,
    /// so holding it costs nothing.
    static const kbPropertyNames* Empty();
    /// The entry of an empty label and name without a category (what Acquire gives for them):
    /// its XML name is that of an empty label; never freed, so holding it costs nothing.
    static const kbPropertyNames* BlankLabel();
    static void Release(const kbPropertyNames* names);
    /// Holds each of the entries once more, under one lock (an object taking the texts its
    /// class recorded, kbPropertyLayout). Give each back with Release.
    static void HoldAll(const kbPropertyNames* const* names, std::size_t count);
    /// Entries in the table, held or waiting to be freed (tests).
    static std::size_t CountEntries();

private:
    struct Key;
    struct Table;
    kbPropertyNames() = default;
    static Table* GetTable();
    static const kbPropertyNames* AcquireKey(const Key& key);
    static const kbPropertyNames* AcquireLocked(Table* table, const Key& key);
    static Table* s_Table;

    wxString m_Name;
    wxString m_Label;
    wxString m_Category;
    wxString m_XmlName;
    wxString m_XmlCategory;
    std::size_t m_Hash = 0;
    mutable std::size_t m_Holders = 0;
    /// Where Place took this entry last (held by it).
    mutable const kbPropertyNames* m_Placed = nullptr;
    bool m_XmlFromLabel = true;
    bool m_Static = false;
};

/// A view of a wxString's characters without a copy.
inline std::wstring_view kbTextView(const wxString& text)
{
    return std::wstring_view(text.wc_str(), text.length());
}

/// Hashes wide texts by view: with std::equal_to<> a map keyed by std::wstring is searched with
/// a kbTextView, without a copy of the text.
struct kbTextViewHash
{
    using is_transparent = void;
    std::size_t operator()(std::wstring_view text) const
    {
        return std::hash<std::wstring_view>{}(text);
    }
};
