#pragma once
// Builds the text fixture library files of a library tree: a folder (fixture.lib, fixture.txt
// and one file per manufacturer) or one manufacturer file. Everything is checked before a
// file is handed over: a name that cannot be written so that it reads back the same, or a
// manufacturer whose file name would clash, refuses the whole library with a message naming
// the item. User-interface thread only; the tree is only read.
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "ConfigFile/tsConfigFile.h"

#include "Editor/tsLibraryLayout.h"

class tsAtomicFileSet;
class tsFixtureLibraryTree;
class TreeItem_Fixture;
class TreeItem_Manufacturer;

/// What a save in place makes of the library's layout: the files as written, and where each
/// manufacturer and fixture now stands in them. Taken over once the files are written.
struct tsLibraryLayoutUpdate
{
    struct Place
    {
        TreeItem_Manufacturer* manufacturer = nullptr;
        TreeItem_Fixture* fixture = nullptr;
        size_t file = 0;
        size_t first = 0;
        size_t last = 0;
        int slot = -1;
    };
    tsLibraryLayout layout;
    std::vector<Place> places;
};

class tsLibraryText
{
public:
    /// The tokenizer reads at most this many characters of a line.
    static constexpr size_t MaxLineLength = 130;

    /// Adds the files to write to files; false with a message when nothing may be written.
    static bool BuildFiles(const tsFixtureLibraryTree& tree, const wxString& path, bool single,
                           tsAtomicFileSet& files, wxString& error);

    /// The text in the encoding, with the encoding's signature where it has one.
    static std::string Encode(const std::wstring& text, tsConfigFile::TextEncoding encoding);
    /// Encode, checked by reading the bytes back as the library reader does; false with a
    /// message naming the file and the line that would not read back the same.
    static bool EncodeFile(const wxString& path, const std::wstring& text,
                           tsConfigFile::TextEncoding encoding, std::string& bytes,
                           wxString& error);

    /// A save that keeps the layout of the library as read: every file written back where
    /// it was, in its encoding and with its line ends; an unchanged item as its own lines
    /// (without comments); a new manufacturer in a file of its own, included at the end of
    /// the main file. changes gets one line for each change to the files' layout.
    static bool BuildInPlace(const tsFixtureLibraryTree& tree, const tsLibraryLayout& layout,
                             tsAtomicFileSet& files, std::vector<wxString>& changes,
                             tsLibraryLayoutUpdate& update, wxString& error);
    /// Takes over the layout of the files written by BuildInPlace.
    static void ApplyUpdate(const tsFixtureLibraryTree& tree, tsLibraryLayoutUpdate& update,
                            tsLibraryLayout& layout);
    /// The lines of a fixture's groups as the writer gives them.
    static std::wstring FixtureBodyText(const tsFixtureLibraryTree& tree,
                                        const wxTreeItemId& fixture);

    /// The name as a line item: quoted when the tokenizer would misread it bare. False when
    /// no item can hold it (a double quote or a line break).
    static bool QuoteName(const wxString& name, wxString& out);
    /// Whether the name can be a line item (no double quote or line break) and, when it can,
    /// whether it needs quotes.
    static bool NeedsQuotes(const wxString& name, bool& quote);
    /// The manufacturer's file name in folder mode, or false with the reason.
    static bool FileNameOfLabel(const wxString& label, wxString& fileName, wxString& error);
    /// The number in decimal, as std::to_wstring writes it, without the C library's
    /// formatting (a wide printf per label took a fifth of reading a big library).
    static wxString Decimal(long long value);
};
