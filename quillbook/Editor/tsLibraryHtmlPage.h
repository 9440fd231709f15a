#pragma once
// The library's contents as a plain HTML page for publishing: one heading per manufacturer
// and its fixtures' names, every item whether or not it is exported. Labels are escaped, so
// a name is shown as text and never read as markup.
#include <string>

#include <wx/string.h>

class tsFixtureLibraryTree;

class tsLibraryHtmlPage
{
public:
    /// The page in UTF-8, line feeds only where the layout puts them.
    static std::string Build(const tsFixtureLibraryTree& tree);
    static std::string Escape(const wxString& text);
};
