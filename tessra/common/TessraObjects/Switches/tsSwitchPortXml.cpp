/*
 * Finds, creates and decodes the XML nodes of switch ports. Lookups go through ChildElement, which
 * accepts a null parent, so a missing switch element leads to a null port instead of a failure.
 * Numbers and mode names are read leniently: unreadable digits give 0, and an unknown mode name
 * leaves the caller's value alone.
 */
#include "TessraObjects/Switches/tsSwitchPortXml.h"

#include <wx/crt.h>
#include <wx/xml/xml.h>

wxXmlNode* tsSwitchPortXml::AddPortElement(wxXmlNode* element, const wxString& xmlName,
                                           const wxString& alias)
{
    if (element == nullptr)
    {
        return nullptr;
    }
    // The constructor links the node into its parent, which then owns it. It goes in front of the
    // existing children, so ports added in turn stand in reverse order; reading finds them by
    // name.
    auto* port = new wxXmlNode(element, wxXML_ELEMENT_NODE, xmlName);
    if (!alias.empty())
    {
        port->AddAttribute("Alias", alias);
    }
    return port;
}

wxXmlNode* tsSwitchPortXml::ReadPortElement(wxXmlNode* element, const wxString& xmlName,
                                            wxString& alias)
{
    wxXmlNode* port = ChildElement(element, xmlName);
    if (port != nullptr)
    {
        alias = port->GetAttribute("Alias", wxString());
    }
    return port;
}

wxXmlNode* tsSwitchPortXml::ChildElement(wxXmlNode* element, const wxString& name)
{
    wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr;
    // The type test skips text and comment nodes, which can stand between the elements.
    while (child != nullptr &&
           !(child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name))
    {
        child = child->GetNext();
    }
    return child;
}

long tsSwitchPortXml::LeadingNumber(const wxXmlNode* element, const wxString& name,
                                    const wxString& fallback)
{
    // The fallback applies only when the attribute is absent; an empty attribute gives 0.
    const wxString text = element->GetAttribute(name, fallback);
    long value = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    // Stops once the value reaches 100000000, so the result has at most nine digits and fits a
    // 32-bit int: "1234567890" gives 123456789, and "12abc" gives 12.
    for (; i < text.size() && wxIsdigit(text[i]) && value < 100000000; ++i)
    {
        value = value * 10 + (text[i].GetValue() - '0');
    }
    return negative ? -value : value;
}

bool tsSwitchPortXml::ReadMode(const wxString& text, std::span<const NamedMode> modes, int& mode)
{
    for (const NamedMode& named : modes)
    {
        // The match is exact, including case.
        if (text == named.name)
        {
            mode = named.mode;
            return true;
        }
    }
    return false;
}

wxString tsSwitchPortXml::ModeName(std::span<const NamedMode> modes, int mode)
{
    for (const NamedMode& named : modes)
    {
        if (named.mode == mode)
        {
            return named.name;
        }
    }
    return wxString();
}
