#pragma once
// Where a read library lies in its files: each file's text as read (its encoding and line
// ends), and in it the lines that are no item (the lines before the first item, include lines
// and what follows them) and the places of the manufacturers. A save writes every file back
// where it was, an unchanged item as its own lines, so that the main program reads what the
// editor shows. User-interface thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "ConfigFile/tsConfigFile.h"

/// One library file as read.
struct tsLibrarySource
{
    wxString path;
    tsConfigFile::TextEncoding encoding = tsConfigFile::TextEncoding::Cp1252;
    /// The end of its first line, used for lines written anew.
    std::wstring lineEnd = L"\r\n";
    std::wstring text;
    /// Where each line starts, as the reader splits them, and the text's length last.
    std::vector<size_t> lineStarts;

    size_t LineCount() const { return lineStarts.empty() ? 0 : lineStarts.size() - 1; }
    /// The line with its own end (the last line may have none).
    std::wstring_view Line(size_t index) const;

    /// Null when the file cannot be read.
    static std::shared_ptr<tsLibrarySource> Read(const wxString& path);
    /// Of text already split into lines, each with its end.
    static std::shared_ptr<tsLibrarySource> FromLines(const wxString& path,
                                                      tsConfigFile::TextEncoding encoding,
                                                      const std::wstring& lineEnd,
                                                      const std::vector<std::wstring>& lines);
};

/// Lines [first, last) of a read file: where an item stood.
struct tsLibrarySpan
{
    std::shared_ptr<const tsLibrarySource> file;
    size_t first = 0;
    size_t last = 0;
    bool IsSet() const { return file != nullptr; }
};

struct tsLibraryLayout
{
    struct Piece
    {
        enum class Kind
        {
            Lines,         ///< lines that belong to no item, written as they are
            Manufacturers, ///< where the manufacturers read here are written
            Generic        ///< where the main file's own fixtures are written
        };
        Kind kind = Kind::Lines;
        tsLibrarySpan lines;
        int slot = -1;
    };
    struct File
    {
        std::shared_ptr<const tsLibrarySource> source;
        std::vector<Piece> pieces;
        /// The line at which a syntax error ended its reading (0: read to its end).
        int stoppedAt = 0;
    };
    /// The slot of a manufacturer read a second time through another include of its file:
    /// it is written once, with its first reading.
    static constexpr int RepeatedSlot = -2;
    /// The first is the main file.
    std::vector<File> files;
    int nextSlot = 0;
};
