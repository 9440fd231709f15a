#pragma once
// Lays the library tree out as a binary fixture library (.bfl): a string table and nested
// little-endian records of manufacturers, fixtures, parameters, ranges, macros and steps,
// with a checksum byte that makes the 8-bit sum of the file zero. Only manufacturers and
// fixtures included in the export are taken. A library that does not fit the format's
// fixed areas gives no file at all: Build returns 0 and GetError says what did not fit.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

class tsFixtureLibraryTree;

class tsBinaryLibraryWriter
{
public:
    static constexpr size_t MaxStrings = 4096;
    static constexpr size_t TextAreaSize = 65536;
    static constexpr size_t RecordAreaSize = 524288;
    static constexpr size_t MaxManufacturerBlock = 65535;
    /// Above this a manufacturer block is still written, with a warning.
    static constexpr size_t WarnManufacturerBlock = 64000;

    explicit tsBinaryLibraryWriter(const tsFixtureLibraryTree& tree);

    /// The size of the file, or 0 when the library does not fit (see GetError).
    size_t Build();
    /// Lays the file into buffer (at least Build's size); nothing before a successful Build.
    void CopyTo(std::uint8_t* buffer) const;
    /// Build and CopyTo; empty when the library does not fit.
    std::vector<std::uint8_t> Bytes();

    const wxString& GetError() const { return m_Error; }
    /// Manufacturers whose block is above the warning size; written all the same.
    const std::vector<wxString>& GetWarnings() const { return m_Warnings; }

    /// Position of the parameter of that type name in the step's fixture, or 255.
    int FindParameterIndex(const wxTreeItemId& step, const wxString& parameter) const;

private:
    void Reset();
    std::uint8_t* AllocRecord(size_t n);
    std::uint16_t AddString(const wxString& text);
    void AddManufacturer(const wxTreeItemId& item);
    void AddFixture(const wxTreeItemId& item);
    bool AddParameter(const wxTreeItemId& item);
    bool AddMacro(const wxTreeItemId& item);
    void Fail(const wxString& error);
    static void Put16(std::uint8_t* p, size_t value);

    const tsFixtureLibraryTree& m_Tree;
    std::vector<std::uint16_t> m_Offsets;
    std::string m_Text;
    std::vector<std::uint8_t> m_Records; // reserved to the area's size, never grown past it
    size_t m_Capacity = 0;
    bool m_Built = false;
    wxString m_Error;
    std::vector<wxString> m_Warnings;
};
