#pragma once
// Reading the switches' port elements of a show file, the same way for every switch kind.
#include <span>

#include <wx/string.h>

class wxXmlNode;

class tsSwitchPortXml
{
public:
    /// A port's new element under the switch's, with its alias when it has one; null without
    /// the switch's element.
    static wxXmlNode* AddPortElement(wxXmlNode* element, const wxString& xmlName,
                                     const wxString& alias);
    /// A port's element under the switch's, read back: its alias goes into alias (empty
    /// without one); null, alias unchanged, when the file has no element for the port.
    static wxXmlNode* ReadPortElement(wxXmlNode* element, const wxString& xmlName,
                                      wxString& alias);
    /// The first child element of that name; null without one (or without the element).
    static wxXmlNode* ChildElement(wxXmlNode* element, const wxString& name);
    /// Leading decimal digits of an attribute, as the show file's numbers are read; none
    /// gives 0.
    static long LeadingNumber(const wxXmlNode* element, const wxString& name,
                              const wxString& fallback);

    /// A port mode by its show-file name.
    struct NamedMode
    {
        const char* name;
        int mode;
    };
    /// Sets the mode the text names in the table; false, mode unchanged, for another text.
    static bool ReadMode(const wxString& text, std::span<const NamedMode> modes, int& mode);
    /// The first name of the mode in the table; empty for a mode it does not name.
    static wxString ModeName(std::span<const NamedMode> modes, int mode);
};
