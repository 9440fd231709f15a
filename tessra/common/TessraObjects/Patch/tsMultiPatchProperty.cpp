/*
 * Holds a fixture's patch as a list of parts, each with its own mode, universe, address and size,
 * and presents them as one property. SetParts builds the list from names and sizes, using patterns
 * kept from earlier calls; after that, text, grid cells, XML and value copies all pass through
 * this class to the parts. Grid cells, text pieces and value copies are matched to parts by
 * position, while XML elements and edits of a single part are matched by label. Code that changes
 * the parts must therefore keep m_Parts, m_PartNames and m_PartSizes in the same order.
 */
#include "TessraObjects/Patch/tsMultiPatchProperty.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include <wx/intl.h>
#include <wx/propgrid/propgridiface.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyMessages.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsMultiPatchProperty, kbMultiProperty);

namespace
{
using CopyRecords = kbValueCopyOf<std::vector<tsPatchValueCopy>>;

/// What SetParts makes of one list of part names: the sub-value names, and one part of each
/// name whose texts the parts of that name share. Every fixture of a library type sets up the
/// same parts, so the lists of the last few types are kept (user-interface thread).
struct PartsModel
{
    // The search key of the cache: the full list, before it is cut to kMaxParts or a single name
    // becomes "All".
    wxArrayString names; ///< as SetParts was given them
    kbSubNames partNames;
    kbSubNames subNames;
    std::vector<std::unique_ptr<tsPatchProperty>> parts;
};

// Gives seven entries for each name, the name itself and then its six sub-values: "Head" yields
// "Head", "Head.Patch Mode", "Head.Universe" and so on.
wxArrayString BuildSubNames(const wxArrayString& names)
{
    // Wide: a narrow suffix is converted through the locale at each join.
    static const wchar_t* const kSubNames[] = {L".Patch Mode", L".Universe", L".Node ID",
                                               L".Port",       L".Address",  L".Universe Type"};
    wxArrayString subNames;
    subNames.Alloc(names.size() * (std::size(kSubNames) + 1));
    for (const wxString& name : names)
    {
        subNames.Add(name);
        for (const wchar_t* sub : kSubNames)
        {
            // Joined in the array's own entry: a joined temporary would be copied again.
            subNames.Add(wxString());
            wxString& joined = subNames.Last();
            joined.reserve(name.length() + std::wcslen(sub));
            joined += name;
            joined += sub;
        }
    }
    return subNames;
}

// Finds or builds the model for a list of names. The cache owns the result and a later call may
// drop it, so a caller copies what it needs and does not keep the reference.
const PartsModel& ModelOf(const wxArrayString& names)
{
    constexpr size_t kKept = 16;
    thread_local std::vector<std::unique_ptr<PartsModel>> models;
    const auto found = std::find_if(models.begin(), models.end(),
                                    [&names](const auto& model) { return model->names == names; });
    if (found != models.end())
    {
        // The last one used first: an import takes few types, row after row.
        std::rotate(models.begin(), found, found + 1);
        return *models.front();
    }
    auto model = std::make_unique<PartsModel>();
    model->names = names;
    // At most kMaxParts; a single part is "All".
    wxArrayString partNames;
    for (size_t i = 0; i < names.size() && i < static_cast<size_t>(tsMultiPatchProperty::kMaxParts);
         ++i)
    {
        partNames.Add(names[i]);
    }
    if (partNames.size() == 1)
    {
        partNames[0] = L"All";
    }
    model->partNames = partNames;
    model->subNames = BuildSubNames(partNames);
    model->parts.reserve(partNames.size());
    for (const wxString& name : partNames)
    {
        // Only a pattern, hence no owner and size 0; SetParts supplies the real owner and size
        // when it copies from it.
        model->parts.push_back(std::make_unique<tsPatchProperty>(nullptr, name, 0, 0));
    }
    if (models.size() >= kKept)
    {
        // Each hit moves its model to the front, so the last one is the least recently used.
        models.pop_back();
    }
    models.insert(models.begin(), std::move(model));
    return *models.front();
}

const wxString& PatchLabel()
{
    // Translated once, as the fixture's labels: every fixture sets up its parts.
    static const wxString label = _(L"Patch");
    return label;
}

// Mode, type and number must all match: a universe number left in a part of another mode does not
// count, and a null universe matches no part.
bool InUniverse(const tsPatchProperty& part, const tsDmxOverrideTarget* universe)
{
    return universe != nullptr && part.m_Mode == tsPatchProperty::PatchToUniverse &&
           part.m_UniverseType == universe->GetUniverseType() &&
           part.m_Universe == universe->GetUniverseNumber();
}
} // namespace

// Starts with one empty name of size 0 but no part, so until SetParts runs GetPartSize(0) gives 0
// while GetPartAddress(0) gives -2.
tsMultiPatchProperty::tsMultiPatchProperty()
{
    m_PartNames.Add(wxString());
    m_PartSizes.push_back(0);
    kbProperty::Init(nullptr, PatchLabel(), wxString(), 0);
}

tsMultiPatchProperty::tsMultiPatchProperty(kbObjectWithProperties* owner,
                                           const wxArrayString& names,
                                           const std::vector<int>& sizes, std::uint32_t flags)
{
    SetParts(owner, names, sizes, flags);
}

tsMultiPatchProperty::~tsMultiPatchProperty() = default;

// Replaces all parts, so pointers from GetPart or FindByName are invalid afterwards, and patches
// made before are lost. Missing sizes become 1: names "Head" and "Ring" with the single size 10
// give sizes 10 and 1.
void tsMultiPatchProperty::SetParts(kbObjectWithProperties* owner, const wxArrayString& names,
                                    const std::vector<int>& sizes, std::uint32_t flags)
{
    m_Parts.clear();
    const PartsModel& model = ModelOf(names);
    m_PartNames = model.partNames;
    m_PartSizes.clear();
    m_PartSizes.reserve(
        std::min(std::max(sizes.size(), m_PartNames.size()), static_cast<size_t>(kMaxParts)));
    for (size_t i = 0; i < sizes.size() && i < static_cast<size_t>(kMaxParts); ++i)
    {
        // A negative size becomes 0 and one that is too large becomes kMaxPartSize, so the sums in
        // GetTotalSize never go down.
        m_PartSizes.push_back(std::clamp(sizes[i], 0, kMaxPartSize));
    }
    kbProperty::Init(owner, PatchLabel(), wxString(), flags);
    while (m_PartSizes.size() < m_PartNames.size())
    {
        m_PartSizes.push_back(1);
    }
    m_SubNames = model.subNames;
    m_Parts.reserve(m_PartNames.size());
    for (size_t i = 0; i < m_PartNames.size(); ++i)
    {
        auto part = std::make_unique<tsPatchProperty>(m_Owner, *model.parts[i], m_PartSizes[i], 0);
        // GetPart searches for this number, so it must equal the position in m_Parts.
        part->m_Index = static_cast<int>(i);
        m_Parts.push_back(std::move(part));
    }
}

void tsMultiPatchProperty::UpdateSubNames()
{
    m_SubNames = BuildSubNames(m_PartNames);
}

// Gives the first comma-separated piece to the first part, the second to the second, and so on.
// Parts without a piece keep their patch, and surplus pieces are ignored. It stops at the first
// piece a part refuses, when earlier parts have already changed; a caller that needs all or
// nothing must take copies first, as SetValueFromPGProperty does.
bool tsMultiPatchProperty::SetPatchTexts(const wxString& text, tsMultiPatchProperty* preceding,
                                         wxPGProperty* parentCell, bool typed)
{
    const wxArrayString pieces = SplitString(text, L",");
    for (size_t k = 0; k < m_Parts.size() && k < pieces.size(); ++k)
    {
        wxPGProperty* cell = nullptr;
        // Child k belongs to part k because AddPropertyToPropertyGrid adds the cells in part
        // order. Without a parent cell the part gets null.
        if (parentCell != nullptr && k < parentCell->GetChildCount())
        {
            cell = parentCell->Item(static_cast<unsigned int>(k));
        }
        if (!m_Parts[k]->SetPatchText(pieces[k], preceding, cell, typed))
        {
            return false;
        }
        RefreshShownOwner();
    }
    return true;
}

void tsMultiPatchProperty::RefreshShownOwner()
{
    // Merging an object into the grid drops the cells it lacks: only a shown owner.
    if (gPropertyGrid != nullptr && m_Owner != nullptr && gPropertyGrid->IsShowing(m_Owner))
    {
        gPropertyGrid->RefreshObjectValues(m_Owner);
    }
}

// The mode and universe are set before the address is read, and they are not put back here if the
// address is refused. An index out of range changes nothing.
bool tsMultiPatchProperty::PatchPartToUniverse(int index, const tsDmxOverrideTarget& universe,
                                               const wxString& address)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Parts.size())
    {
        return false;
    }
    tsPatchProperty& part = *m_Parts[static_cast<size_t>(index)];
    part.m_Mode = tsPatchProperty::PatchToUniverse;
    part.SetUniverse(universe.GetUniverseNumber(), universe.GetUniverseType());
    const bool accepted = part.SetAddressText(address, nullptr);
    RefreshShownOwner();
    return accepted;
}

tsPatchProperty* tsMultiPatchProperty::GetPart(int index) const
{
    for (const auto& part : m_Parts)
    {
        if (part->m_Index == index)
        {
            return part.get();
        }
    }
    return nullptr;
}

// Goes from position to name to part, so if two parts share a name, the first one is found for
// both positions.
tsPatchProperty* tsMultiPatchProperty::FindByName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PartNames.size())
    {
        return nullptr;
    }
    const wxString& name = m_PartNames[static_cast<size_t>(index)];
    for (const auto& part : m_Parts)
    {
        if (part->GetLabel() == name)
        {
            return part.get();
        }
    }
    return nullptr;
}

// Returns -2 for an index out of range and -1 when no part has the name; a part without an address
// also holds -1.
int tsMultiPatchProperty::GetPartAddress(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Parts.size())
    {
        return -2;
    }
    const tsPatchProperty* part = FindByName(index);
    return part != nullptr ? part->m_Address : -1;
}

// Checked against the sizes, not the parts, so it answers even where no part exists yet.
int tsMultiPatchProperty::GetPartSize(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PartSizes.size())
    {
        return -1;
    }
    return m_PartSizes[static_cast<size_t>(index)];
}

int tsMultiPatchProperty::GetTotalSize() const
{
    int total = 0;
    for (int size : m_PartSizes)
    {
        total += size;
    }
    return total;
}

wxString tsMultiPatchProperty::GetPartName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Parts.size())
    {
        return wxString();
    }
    const tsPatchProperty* part = FindByName(index);
    return part != nullptr ? part->GetLabel() : wxString();
}

tsDmxOverrideTarget* tsMultiPatchProperty::GetPartUniverse(int index) const
{
    int address = -1;
    return GetPartUniverseAndAddress(index, address);
}

// The address is set on every path, even when the result is null: -2 for a bad index, -1 for no
// part, otherwise the part's own address. A null result alone therefore does not mean that the
// index was wrong.
tsDmxOverrideTarget* tsMultiPatchProperty::GetPartUniverseAndAddress(int index, int& address) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Parts.size())
    {
        address = -2;
        return nullptr;
    }
    const tsPatchProperty* part = FindByName(index);
    address = part != nullptr ? part->m_Address : -1;
    if (part == nullptr || part->m_Universe == -1)
    {
        return nullptr;
    }
    return tsFixtureContext::Get().FindUniverse(part->m_UniverseType, part->m_Universe);
}

// Keeps one entry for each part so that indexes still line up: sizes 10 and 5 with only the first
// part in the universe give 10 and 0. A null universe means no filter.
std::vector<int>
tsMultiPatchProperty::GetPartSizesInUniverse(const tsDmxOverrideTarget* universe) const
{
    if (universe == nullptr)
    {
        return m_PartSizes;
    }
    std::vector<int> sizes;
    for (const auto& part : m_Parts)
    {
        sizes.push_back(InUniverse(*part, universe) ? part->m_Size : 0);
    }
    return sizes;
}

// Gives positions in m_Parts, leaving out parts that are in the universe but have no address yet.
std::vector<int> tsMultiPatchProperty::GetPartsInUniverse(const tsDmxOverrideTarget* universe) const
{
    std::vector<int> indexes;
    for (size_t i = 0; i < m_Parts.size(); ++i)
    {
        if (InUniverse(*m_Parts[i], universe) && m_Parts[i]->m_Address != -1)
        {
            indexes.push_back(static_cast<int>(i));
        }
    }
    return indexes;
}

// Finds the address after the highest one used in the universe; gaps lower down are not offered.
// The given fixture is left out, so its own patch does not push it upwards. With no pool, no
// universe or nothing patched the result is 1.
int tsMultiPatchProperty::GetNextFreeAddress(const tsDmxOverrideTarget* universe,
                                             const kbObjectWithProperties* fixture)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    int last = 0;
    if (pool != nullptr && universe != nullptr)
    {
        for (kbObjectWithProperties* object : pool->GetObjects())
        {
            const tsMultiPatchProperty* patch = object != fixture ? Of(object) : nullptr;
            if (patch == nullptr)
            {
                continue;
            }
            for (int i : patch->GetPartsInUniverse(universe))
            {
                const tsPatchProperty* part = patch->GetPart(i);
                if (part != nullptr)
                {
                    // The last address the part covers: address 101 with size 20 ends at 120, so
                    // the next free one is 121.
                    last = std::max(last, part->m_Address + part->m_Size - 1);
                }
            }
        }
    }
    // A DMX universe has 512 addresses; a part that ends at 512 leaves none, which gives -1.
    return last + 1 > 512 ? -1 : last + 1;
}

// Returns the object's first property of this type, or null for a null object or one without a
// patch.
tsMultiPatchProperty* tsMultiPatchProperty::Of(const kbObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    for (kbProperty* p : object->GetProperties())
    {
        if (auto* patch = dynamic_cast<tsMultiPatchProperty*>(p))
        {
            return patch;
        }
    }
    return nullptr;
}

wxPGProperty* tsMultiPatchProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxStringProperty(GetLabel(), GetName(), wxString());
    cell->SetHelpString(
        _("Type Universe.Address/Align to patch to a universe with a custom align\nType Node "
          "Id.Port.Address to patch the fixture to a port with the default align\nDivide Patch "
          "items with a comma"));
    if (page != nullptr)
    {
        page->Append(cell);
    }
    m_PGProperty = cell;
    // The order matters: SetPatchTexts and UpdatePGProperty find a part's cell by its position
    // under this one.
    for (const auto& part : m_Parts)
    {
        part->AddGridCells(cell);
    }
    return cell;
}

// The depth of the cell's name decides what was edited. One piece is the top cell, whose text
// covers all parts; two or three pieces name a part or one of its sub-values, and that part
// handles the edit. Deeper names and cells of other properties are ignored.
bool tsMultiPatchProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    // The null escape character turns escaping off, so a backslash in a name stays as it is.
    const wxArrayString names = wxSplit(cell->GetName(), '.', '\0');
    if (names.empty() || names[0] != GetName())
    {
        return false;
    }
    auto* preceding = dynamic_cast<tsMultiPatchProperty*>(previous);
    if (names.size() == 1)
    {
        // A text one of the parts cannot read leaves every part as it was.
        std::vector<tsPatchValueCopy> before;
        for (const auto& part : m_Parts)
        {
            before.push_back(part->CreateValueCopy());
        }
        const wxString text = cell->GetValueAsString();
        // Taken before the parts change, so that a refusal can report the patch that stays in
        // force.
        const wxString shown = GetValueText();
        if (!SetPatchTexts(text, preceding, cell, true))
        {
            for (size_t i = 0; i < m_Parts.size(); ++i)
            {
                // Every part is taken back, since those before the refused piece already hold new
                // values; their cells are then refreshed to match.
                m_Parts[i]->TakeBack(before[i]);
                if (i < cell->GetChildCount())
                {
                    m_Parts[i]->RefreshGridCells(cell->Item(static_cast<unsigned int>(i)));
                }
            }
            kbRefuseCellText(GetLabel(), text, shown);
            // Blank again, as AddPropertyToPropertyGrid creates it.
            cell->SetValueFromString(wxString(), wxPG_PROGRAMMATIC_VALUE);
            RefreshShownOwner();
        }
    }
    else if (names.size() <= 3)
    {
        for (const auto& part : m_Parts)
        {
            if (part->GetLabel() == names[1])
            {
                part->SetValueFromPGProperty(cell, previous);
            }
        }
    }
    return false;
}

void tsMultiPatchProperty::UpdatePGProperty(wxPGProperty* cell)
{
    // Another fixture's top cell counts too: a grid of several fixtures shows the first's.
    if (cell == nullptr || cell->GetName() != GetName())
    {
        return;
    }
    for (size_t i = 0; i < m_Parts.size() && i < cell->GetChildCount(); ++i)
    {
        m_Parts[i]->UpdatePGProperty(cell->Item(static_cast<unsigned int>(i)));
    }
}

void tsMultiPatchProperty::SaveToXml(wxXmlNode* categoryElement)
{
    if (categoryElement == nullptr)
    {
        return;
    }
    // The tree owns this node once it is attached below, so it is not deleted here.
    auto* patch = new wxXmlNode(wxXML_ELEMENT_NODE, "Patch");
    // Appended after what the category already holds.
    wxXmlNode* last = categoryElement->GetChildren();
    while (last != nullptr && last->GetNext() != nullptr)
    {
        last = last->GetNext();
    }
    if (last == nullptr)
    {
        categoryElement->AddChild(patch);
    }
    else
    {
        categoryElement->InsertChildAfter(patch, last);
    }
    for (const auto& part : m_Parts)
    {
        part->SaveToXml(patch);
    }
}

// Reads the parts only if the category's first element is "Patch"; otherwise they stay as they are
// and the result is still true. Text and comment nodes are skipped on the way.
bool tsMultiPatchProperty::ReadXmlAttribute(wxXmlNode* categoryElement)
{
    wxXmlNode* first = categoryElement != nullptr ? categoryElement->GetChildren() : nullptr;
    while (first != nullptr && first->GetType() != wxXML_ELEMENT_NODE)
    {
        first = first->GetNext();
    }
    if (first == nullptr || first->GetName() != wxS("Patch"))
    {
        return true;
    }
    for (wxXmlNode* child = first->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        for (const auto& part : m_Parts)
        {
            // Matched by name, not order, so parts missing from the file keep their values and
            // unknown elements are ignored. The label is compared in its XML form because an
            // element name cannot hold a space.
            if (part->ToXmlName(part->GetLabel()) == child->GetName())
            {
                part->ReadXmlAttribute(child);
            }
        }
    }
    return true;
}

// Returns a newly allocated snapshot with one record for each part, in part order, which is how
// SetValueFromCopy hands them back.
kbValueCopy* tsMultiPatchProperty::GetValueCopy()
{
    std::vector<tsPatchValueCopy> records;
    for (const auto& part : m_Parts)
    {
        records.push_back(part->CreateValueCopy());
    }
    return new CopyRecords(std::move(records));
}

void tsMultiPatchProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // Null or a copy of another kind gives null here, and the parts stay unchanged.
    const auto* records = dynamic_cast<const CopyRecords*>(copy);
    if (records == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < m_Parts.size() && i < records->value.size(); ++i)
    {
        m_Parts[i]->RestoreValueCopy(records->value[i]);
    }
}

wxString tsMultiPatchProperty::GetValueText(int flags) const
{
    wxString text;
    for (size_t i = 0; i < m_Parts.size(); ++i)
    {
        if (i > 0)
        {
            text += " | ";
        }
        text += m_Parts[i]->GetValueText(flags);
    }
    return text;
}

// The first part that differs decides. Parts beyond the shorter list are not compared, and a
// property of another type counts as equal.
int tsMultiPatchProperty::CompareValue(const kbProperty* otherProperty) const
{
    const auto* other = dynamic_cast<const tsMultiPatchProperty*>(otherProperty);
    if (other == nullptr)
    {
        return 0;
    }
    for (size_t i = 0; i < m_Parts.size() && i < other->m_Parts.size(); ++i)
    {
        if (const int r = m_Parts[i]->CompareValue(other->m_Parts[i].get()); r != 0)
        {
            return r;
        }
    }
    return 0;
}

bool tsMultiPatchProperty::SetValueFromVariant(const wxVariant& variant)
{
    return SetPatchTexts(variant.GetString(), nullptr);
}

void tsMultiPatchProperty::CopyFrom(const kbProperty* other)
{
    if (const auto* patch = dynamic_cast<const tsMultiPatchProperty*>(other))
    {
        CopyValueFrom(*patch);
    }
}

// Takes over the names, sizes and patches, but builds new parts under this property's own owner.
// Pointers to the earlier parts become invalid.
void tsMultiPatchProperty::CopyValueFrom(const tsMultiPatchProperty& other)
{
    // Without this test, clearing m_Parts below would destroy the source before it is read.
    if (&other == this)
    {
        return;
    }
    m_PartNames = other.m_PartNames;
    m_PartSizes = other.m_PartSizes;
    // Must follow the copy of the names, from which the sub-names are built.
    UpdateSubNames();
    m_Parts.clear();
    for (size_t i = 0; i < other.m_Parts.size(); ++i)
    {
        // The other property may hold fewer names or sizes than parts; the missing ones become an
        // empty name and size 1.
        const wxString name = i < m_PartNames.size() ? m_PartNames[i] : wxString();
        const int size = i < m_PartSizes.size() ? m_PartSizes[i] : 1;
        auto part = std::make_unique<tsPatchProperty>(m_Owner, name, size, 0);
        part->CopyValueFrom(*other.m_Parts[i]);
        m_Parts.push_back(std::move(part));
    }
}
