#pragma once
// The texts shown for E1.20 codes: sensor units and prefixes, product categories, slot label
// IDs and types, status messages. Filled once at static initialisation and only read after, so
// lookups may run on any thread (the two that read a device read it on the user-interface
// thread).
#include <cstdint>
#include <vector>

#include <wx/string.h>

class tsRdmDevice;

class tsRdmTables
{
public:
    tsRdmTables();

    /// Empty for a code outside 0x00-0x1D.
    wxString GetUnitName(int code) const;
    /// Empty for 0x00, 0x0B-0x10 and from 0x1B on.
    wxString GetPrefixName(int code) const;

private:
    std::vector<wxString> m_Units;
    std::vector<wxString> m_Prefixes;
};

extern const tsRdmTables gRdmTables;

/// Never empty: unknown groups give "Not Declared", unknown kinds their group's "Other" text.
wxString GetRdmProductCategoryName(std::uint16_t category);
/// The same, made once per category (and thread, so no lock): every device found and every
/// device taking its type shows one, thousands in one tick after a discovery.
const wxString& GetRdmProductCategoryNameOnce(std::uint16_t category);
/// Never empty: unknown IDs give "No Definition".
wxString GetRdmSlotIdName(std::uint16_t slotId);
/// Empty for the primary and undefined types and every unknown one.
wxString GetRdmSlotTypeName(std::uint8_t slotType);
/// 'description', 'label, type' or "parameters %d"; empty without a type record.
wxString GetRdmSlotDescription(std::uint16_t slot, const tsRdmDevice* device);
wxString GetRdmStatusMessageText(std::uint16_t messageId, std::uint16_t data1,
                                 std::uint16_t data2, const tsRdmDevice* device);
