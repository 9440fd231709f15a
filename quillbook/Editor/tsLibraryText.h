#pragma once
// Builds the text fixture library files of a library tree: a folder (fixture.lib, fixture.txt
// and one file per manufacturer) or one manufacturer file. Everything is checked before a
// file is handed over: a name that cannot be written so that it reads back the same, or a
// manufacturer whose file name would clash, refuses the whole library with a message naming
// the item. User-interface thread only; the tree is only read.
#include <string>

#include <wx/string.h>

class tsAtomicFileSet;
class tsFixtureLibraryTree;

class tsLibraryText
{
public:
    /// The tokenizer reads at most this many characters of a line.
    static constexpr size_t MaxLineLength = 130;

    /// Adds the files to write to files; false with a message when nothing may be written.
    static bool BuildFiles(const tsFixtureLibraryTree& tree, const wxString& path, bool single,
                           tsAtomicFileSet& files, wxString& error);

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
