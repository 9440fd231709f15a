#pragma once
// Reading the switches' port elements of a show file, the same way for every switch kind.
#include <wx/string.h>

class wxXmlNode;

class tsSwitchPortXml
{
public:
    /// A port's new element under the switch's, with its alias when it has one; null without
    /// the switch's element.
    static wxXmlNode* AddPortElement(wxXmlNode* element, const wxString& xmlName,
                                     const wxString& alias);
    /// The first child element of that name; null without one (or without the element).
    static wxXmlNode* ChildElement(wxXmlNode* element, const wxString& name);
    /// Leading decimal digits of an attribute, as the show file's numbers are read; none
    /// gives 0.
    static long LeadingNumber(const wxXmlNode* element, const wxString& name,
                              const wxString& fallback);
};
