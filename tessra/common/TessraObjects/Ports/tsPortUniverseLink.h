#pragma once
// A port's place in the show's universes: the port's owner (its device) is one of the
// "fixtures" of every universe the port receives or sends, so the universe view lists it.
// Holds only the owner; user-interface thread.
#include <wx/string.h>

class kbObjectWithProperties;
class wxPGProperty;

class tsPortUniverseLink
{
public:
    /// The owner is read at every call: a port may get its owner after it was made.
    explicit tsPortUniverseLink(kbObjectWithProperties* const& owner) : m_Owner(owner) {}

    /// Whether text names a universe a port can take: a show universe's name, a number with
    /// its type in the type's range, or none ("-", "- None").
    static bool Reads(const wxString& text);
    /// Leaves the old universe, parses the text and joins the new one; false, with number,
    /// type and the owner's place left as they were, for a text that does not read.
    bool SetFromText(const wxString& text, int& number, int& type) const;
    /// SetFromText with the cell's text ("- None" leaves every universe).
    bool SetFromCell(const wxPGProperty* cell, int& number, int& type) const;
    void Join(int number, int type) const;
    void Leave(int number, int type) const;

private:
    kbObjectWithProperties* const& m_Owner;
};
