#pragma once
// Reading the switches' port elements of a show file, the same way for every switch kind.
#include <wx/string.h>

class wxXmlNode;

class tsSwitchPortXml
{
public:
    /// The first child element of that name; null without one (or without the element).
    static wxXmlNode* ChildElement(wxXmlNode* element, const wxString& name);
    /// Leading decimal digits of an attribute, as the show file's numbers are read; none
    /// gives 0.
    static long LeadingNumber(const wxXmlNode* element, const wxString& name,
                              const wxString& fallback);
};
