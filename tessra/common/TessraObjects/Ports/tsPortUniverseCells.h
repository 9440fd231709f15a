#pragma once
// A port's universe as the grid, the show file and the labels show it: the grid's choice
// values and cells, the show file's "UniverseID" and "UniverseType", the display texts. No
// state of its own; user-interface thread (the texts read the show's universe list).
#include <wx/string.h>

class wxPGChoices;
class wxPGProperty;
class wxXmlNode;

class tsPortUniverseCells
{
public:
    /// Grid choice value of a universe: number + 768 sACN, + 512 Art-Net, + 256 Veldcast.
    static int UniverseChoiceValue(int number, int type);
    static bool ReadUniverseChoice(int value, int& number, int& type);
    static wxString TypeName(int type);
    /// "sACN" 0, "Art-Net" 1, "Veldcast" 2, -1 otherwise.
    static int TypeFromName(const wxString& name);
    /// Prepends a child with "UniverseID" and "UniverseType" (only for a known type).
    static wxXmlNode* WriteUniverseElement(wxXmlNode* parent, const wxString& name, int number,
                                           int type);
    /// "UniverseID" (default -1) and "UniverseType" (an unknown text leaves the type).
    static void ReadUniverseElement(const wxXmlNode* element, int& number, int& type);

    /// The first child element of that name, nullptr when none (or no parent).
    static wxXmlNode* FindElement(wxXmlNode* parent, const wxString& name);

    /// The universe's name from the show, or its formatted text; empty for an unset one.
    static wxString GetUniverseDisplayText(int number, int type);
    static wxString GetUniverseLongName(int number, int type);
    /// "- None" (-1), then every universe of the show by its long label and choice value.
    static void FillUniverseChoices(wxPGChoices& choices);
    /// Index of the first choice that reads back as that universe, -1 when none.
    static int FindUniverseChoice(int number, int type, const wxPGChoices& choices);
    /// Shows the universe in an (editable choice) cell.
    static void SetUniverseCell(wxPGProperty* cell, int number, int type);
    /// Marks the child and the parent unspecified when the child shows another universe.
    static void SelectUniverseChoice(wxPGProperty* parent, unsigned int child, int number,
                                     int type);
    /// A cell's number: the value of the choice its text names, else the text's leading
    /// decimal number.
    static int CellInt(const wxPGProperty* cell);
    /// A cell's number as it holds it: a choice's or spin cell's long as it is, else CellInt.
    static int CellValue(const wxPGProperty* cell);
};
