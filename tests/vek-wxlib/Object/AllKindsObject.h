/*
 * Builds an object whose constructor sets up and registers its properties with plain starting
 * values, and whose Fill() then gives them values that are hard to carry through text or bytes.
 * Modes() and Names() supply the choice lists and axis labels the constructor needs. Comparing a
 * filled object with a fresh one shows which values travelled; Fill() leaves the two headings
 * alone.
 */
#pragma once
// An object that carries one property of every kind, for the XML and TLV round trips.
#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEditEnumProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbFileProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbMultiFloatProperty.h"
#include "Object/kbMultiIntProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

namespace objtest
{
// The values are not the list positions: "60 fps" sits at index 2 but stands for 60, so code that
// mixes up the two shows.
inline wxPGChoices Modes()
{
    wxPGChoices c;
    c.Add("Off", 0);
    c.Add("30 fps", 30);
    c.Add("60 fps", 60);
    return c;
}

inline wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString out;
    for (const char* n : names)
    {
        out.Add(n);
    }
    return out;
}

class AllKinds : public kbObjectWithProperties
{
public:
    AllKinds()
    {
        SetElementName("All Kinds");
        m_Generic.Init(this, "Generic");
        m_Bool.Init(this, "Enabled", wxString(), 0, false);
        m_Int.Init(this, "Offset", wxString(), 0, 0);
        m_UInt.Init(this, "ID", wxString(), 0, 0);
        m_Float.Init(this, "Level", wxString(), 0, 0.0f);
        m_String.Init(this, "Pan & Tilt (%)", wxString(), 0, wxString());
        m_Secret.Init(this, "Password", wxString(), kbPROP_PASSWORD, wxString());
        m_NoXml.Init(this, "Runtime", wxString(), kbPROP_NO_XML, "start");
        m_Beam.Init(this, "Beam (Advanced)");
        m_Enum.Init(this, "Mode", wxString(), 0, Modes(), 0);
        m_EditEnum.Init(this, "Rate", wxString(), 0, Modes(), 0);
        m_Colour.Init(this, "Colour", wxString(), 0, *wxWHITE);
        m_File.Init(this, "File", wxString(), 0, wxString());
        m_MultiInt.Init(this, "Position", wxString(), 0, Names({"x", "y"}));
        m_MultiFloat.Init(this, "Speed", wxString(), 0, Names({"x", "y", "z"}));
        // The list's type is spelled out because the addresses differ in type and share only the
        // base kbProperty*. Each heading is added ahead of the properties that belong under it.
        for (kbProperty* p : std::initializer_list<kbProperty*>{
                 &m_Generic, &m_Bool, &m_Int, &m_UInt, &m_Float, &m_String, &m_Secret, &m_NoXml,
                 &m_Beam, &m_Enum, &m_EditEnum, &m_Colour, &m_File, &m_MultiInt, &m_MultiFloat})
        {
            AddProperty(p);
        }
    }

    void Fill()
    {
        m_Bool.SetValue(true);
        m_Int.SetValue(-200);
        // The largest 32-bit unsigned number; forced through a signed int of that size it would
        // turn into -1.
        m_UInt.SetValue(4294967295u);
        m_Float.SetValue(0.1f);
        // Has the five characters with predefined XML entities, and an accented letter as two
        // UTF-8 bytes, which FromUTF8() decodes whatever the locale.
        m_String.SetValue(wxString::FromUTF8("a <b> & \"c\" 'd' \xc3\xa9"));
        m_Secret.SetValue("hunter2");
        m_NoXml.SetValue("changed");
        m_Enum.SetValue(60);
        // 45 is not among the choices 0, 30 and 60, whereas m_Enum gets a listed value.
        m_EditEnum.SetValue(45);
        m_Colour.SetValue(wxColour(10, 20, 30, 128));
        m_File.SetValue("/tmp/show/picture.bmp");
        m_MultiInt.SetValue(-5, 0);
        m_MultiInt.SetValue(70000, 1);
        m_MultiFloat.SetValue(1.5f, 0);
        m_MultiFloat.SetValue(-2.25f, 1);
        m_MultiFloat.SetValue(1000.125f, 2);
    }

    kbCategoryProperty m_Generic;
    kbBoolProperty m_Bool;
    kbIntProperty m_Int;
    kbUIntProperty m_UInt;
    kbFloatProperty m_Float;
    kbStringProperty m_String;
    kbStringProperty m_Secret;
    kbStringProperty m_NoXml;
    kbCategoryProperty m_Beam;
    kbEnumProperty m_Enum;
    kbEditEnumProperty m_EditEnum;
    kbColorProperty m_Colour;
    kbFileProperty m_File;
    kbMultiIntProperty m_MultiInt;
    kbMultiFloatProperty m_MultiFloat;
};
} // namespace objtest
