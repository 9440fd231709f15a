#pragma once
// What AddProperty gives the properties of every object of one class: their shared texts (name,
// label, category, XML name) and TLV ids, recorded from the first object, which adds its
// properties one by one, and handed to each later object in one step, without a lookup. Only
// for a class that adds the same properties with the same texts in the same order every time
// (labels that never change while the program runs). User-interface thread only.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include <wx/string.h>

class kbObjectWithProperties;
class kbProperty;
class kbPropertyNames;

class kbPropertyLayout
{
public:
    kbPropertyLayout() = default;
    ~kbPropertyLayout();
    kbPropertyLayout(const kbPropertyLayout&) = delete;
    kbPropertyLayout& operator=(const kbPropertyLayout&) = delete;

    bool IsRecorded() const { return m_Recorded; }
    /// Records object's property list, which AddProperty made: properties must be that list,
    /// in its order (else nothing is recorded).
    void Record(const kbObjectWithProperties& object,
                std::initializer_list<kbProperty*> properties);
    /// Lists the properties in object (whose list is empty) with the texts and TLV ids of the
    /// record in place of their own, as AddProperty would; owners, flags and values are each
    /// object's own (an Init with no label costs no lookup). False, with nothing done, when
    /// nothing is recorded, the count differs or the object lists properties already.
    bool Apply(kbObjectWithProperties& object, std::initializer_list<kbProperty*> properties) const;
    /// Lists properties in object: from the record in one step when laid (the object made its
    /// properties with the record's empty labels), else one by one (added, when given, runs
    /// after each) and recorded for the next object.
    void List(kbObjectWithProperties& object, std::initializer_list<kbProperty*> properties,
              bool laid, const std::function<void(kbProperty*)>& added = {});
    /// Drops the record: the next object adds its properties one by one and records again.
    void Forget();

private:
    bool m_Recorded = false;
    std::vector<const kbPropertyNames*> m_Names;
    std::vector<int> m_TlvIds;
    wxString m_CurrentCategory;
    int m_CategoryCounter = 0;
    int m_ItemCounter = 0;
};
