#include "Object/kbPropertyNames.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "Object/kbProperty.h"

struct kbPropertyNames::Key
{
    std::wstring_view label;
    std::wstring_view namePrefix;
    std::wstring_view nameRest;
    std::wstring_view category;
    const wxString* xmlName = nullptr; ///< null: made from the label
    std::size_t hash = 0;

    void Hash()
    {
        // FNV-1a over the texts as the entry holds them (the name's two pieces run on), each
        // text closed by a character no label holds.
        std::uint64_t h = 14695981039346656037ull;
        const auto add = [&h](std::wstring_view text)
        {
            for (const wchar_t c : text)
            {
                h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
            }
        };
        const auto close = [&h] { h = (h ^ 0xFFFFFFFFull) * 1099511628211ull; };
        add(label);
        close();
        add(namePrefix);
        add(nameRest);
        close();
        add(category);
        close();
        if (xmlName != nullptr)
        {
            add(kbTextView(*xmlName));
            close();
        }
        hash = static_cast<std::size_t>(h);
    }

    bool Matches(const kbPropertyNames& names) const
    {
        return names.m_Hash == hash && MatchesTexts(names);
    }

    bool MatchesTexts(const kbPropertyNames& names) const
    {
        const std::wstring_view name = kbTextView(names.m_Name);
        if (kbTextView(names.m_Label) != label ||
            kbTextView(names.m_Category) != category ||
            name.size() != namePrefix.size() + nameRest.size() ||
            name.substr(0, namePrefix.size()) != namePrefix ||
            name.substr(namePrefix.size()) != nameRest)
        {
            return false;
        }
        if (xmlName == nullptr)
        {
            return names.m_XmlFromLabel;
        }
        return !names.m_XmlFromLabel && names.m_XmlName == *xmlName;
    }
};

struct kbPropertyNames::Table
{
    /// Entries nobody holds are kept up to this many: an object's properties pass through
    /// texts of their own (Init's, before the category joins the name) that every next object
    /// of the class asks for again.
    static constexpr std::size_t kMaxIdle = 2048;

    std::mutex mutex;
    std::unordered_multimap<std::size_t, kbPropertyNames*> entries;
    std::size_t idle = 0;

    void ReleaseLocked(const kbPropertyNames* names)
    {
        if (names != nullptr && !names->m_Static && --names->m_Holders == 0)
        {
            ++idle;
        }
    }

    void FreeIdle()
    {
        // A freed entry lets go of the entry it remembers, which may be freed by a later pass.
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->second->m_Holders == 0)
            {
                ReleaseLocked(it->second->m_Placed);
                delete it->second;
                it = entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
        idle = 0;
        for (const auto& entry : entries)
        {
            idle += entry.second->m_Holders == 0 ? 1 : 0;
        }
    }
};

kbPropertyNames::Table* kbPropertyNames::s_Table = nullptr;

const kbPropertyNames* kbPropertyNames::Empty()
{
    // What a property holds before Init: no texts at all, not even an XML name.
    static const kbPropertyNames* const empty = []
    {
        auto* names = new kbPropertyNames;
        names->m_XmlFromLabel = false;
        names->m_Static = true;
        return names;
    }();
    return empty;
}

const kbPropertyNames* kbPropertyNames::BlankLabel()
{
    // An empty label still has an XML name, as every label does.
    static const kbPropertyNames* const blank = []
    {
        auto* names = new kbPropertyNames;
        names->m_XmlName = kbProperty::MakeXmlName(wxString());
        names->m_Static = true;
        return names;
    }();
    return blank;
}

const kbPropertyNames* kbPropertyNames::Acquire(std::wstring_view label,
                                                std::wstring_view namePrefix,
                                                std::wstring_view nameRest,
                                                std::wstring_view category,
                                                const wxString* xmlName)
{
    if (label.empty() && namePrefix.empty() && nameRest.empty() && category.empty())
    {
        if (xmlName == nullptr)
        {
            return BlankLabel();
        }
        if (xmlName->empty())
        {
            return Empty();
        }
    }
    Key key{label, namePrefix, nameRest, category, xmlName};
    key.Hash();
    return AcquireKey(key);
}

kbPropertyNames::Table* kbPropertyNames::GetTable()
{
    // Made on first use and never freed: entries may be released during static destruction.
    static Table* const table = s_Table = new Table;
    return table;
}

const kbPropertyNames* kbPropertyNames::AcquireKey(const Key& key)
{
    Table* const table = GetTable();
    std::lock_guard<std::mutex> lock(table->mutex);
    return AcquireLocked(table, key);
}

const kbPropertyNames* kbPropertyNames::Place(const kbPropertyNames* from,
                                              std::wstring_view namePrefix,
                                              std::wstring_view nameRest,
                                              std::wstring_view category)
{
    const wxString* xmlName = from->m_XmlFromLabel ? nullptr : &from->m_XmlName;
    Key key{kbTextView(from->m_Label), namePrefix, nameRest, category, xmlName};
    Table* const table = GetTable();
    std::lock_guard<std::mutex> lock(table->mutex);
    // Every object of a class places the same property in the same heading: an entry of no
    // heading remembers where it went last, which spares the table its search.
    const kbPropertyNames* placed = from->m_Placed;
    if (placed != nullptr && key.MatchesTexts(*placed))
    {
        if (placed->m_Holders++ == 0)
        {
            --table->idle;
        }
        return placed;
    }
    key.Hash();
    placed = AcquireLocked(table, key);
    // Only from no heading into one: no entry then remembers one that remembers it back.
    if (from->m_Category.empty() && !category.empty())
    {
        ++placed->m_Holders; // the memory's own hold
        table->ReleaseLocked(from->m_Placed);
        from->m_Placed = placed;
    }
    return placed;
}

const kbPropertyNames* kbPropertyNames::AcquireLocked(Table* table, const Key& key)
{
    const auto range = table->entries.equal_range(key.hash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (key.Matches(*it->second))
        {
            if (it->second->m_Holders++ == 0)
            {
                --table->idle;
            }
            return it->second;
        }
    }
    auto* names = new kbPropertyNames;
    names->m_Label = wxString(key.label.data(), key.label.size());
    std::wstring name;
    name.reserve(key.namePrefix.size() + key.nameRest.size());
    name.append(key.namePrefix).append(key.nameRest);
    names->m_Name = wxString(std::move(name));
    names->m_Category = wxString(key.category.data(), key.category.size());
    if (!names->m_Category.empty())
    {
        names->m_XmlCategory = kbProperty::MakeXmlName(names->m_Category);
    }
    names->m_XmlFromLabel = key.xmlName == nullptr;
    names->m_XmlName =
        key.xmlName == nullptr ? kbProperty::MakeXmlName(names->m_Label) : *key.xmlName;
    names->m_Hash = key.hash;
    names->m_Holders = 1;
    table->entries.emplace(key.hash, names);
    return names;
}

void kbPropertyNames::Release(const kbPropertyNames* names)
{
    if (names == nullptr || names->m_Static)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(s_Table->mutex);
    s_Table->ReleaseLocked(names);
    if (s_Table->idle > Table::kMaxIdle)
    {
        s_Table->FreeIdle();
    }
}

void kbPropertyNames::HoldAll(const kbPropertyNames* const* names, std::size_t count)
{
    Table* const table = GetTable();
    std::lock_guard<std::mutex> lock(table->mutex);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (names[i] != nullptr && !names[i]->m_Static && names[i]->m_Holders++ == 0)
        {
            --table->idle;
        }
    }
}

std::size_t kbPropertyNames::CountEntries()
{
    if (s_Table == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::mutex> lock(s_Table->mutex);
    return s_Table->entries.size();
}
