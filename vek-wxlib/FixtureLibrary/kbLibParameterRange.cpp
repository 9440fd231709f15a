/*
 * Holds a start and end value and derives the single value that stands for the range. An end of -1
 * means still open: Set leaves it so, and SetEnd then closes it and computes the value.
 */
#include "FixtureLibrary/kbLibParameterRange.h"

#include "ConfigFile/tsConfigFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibParameterRange, kbObject);

kbLibParameterRange::kbLibParameterRange(tsConfigFile& file, kbLibParameter* parameter)
    : m_Parameter(parameter)
{
    m_Name = file.GetString(0);
    int nameIndex = 0;
    const int count = file.GetCount();
    if (count > 1)
    {
        // A line of 10, 20, name fills both ends and takes item 2 as the name; 10, name makes a
        // one-value range at 10. Two numbers without a name leave the range unset, and a lone item
        // is just a name.
        m_Start = m_End = file.GetInt(0);
        if (file.GetType(1) != tsConfigFile::TypeText)
        {
            if (count < 3)
            {
                m_Start = m_End = -1;
            }
            else
            {
                m_End = file.GetInt(1);
                m_Name = file.GetString(2);
                nameIndex = 2;
            }
        }
        else
        {
            m_Name = file.GetString(1);
            nameIndex = 1;
        }
    }
    // Flags start right after the name, wherever it was found; unknown words are skipped.
    for (int i = nameIndex + 1; i < count; ++i)
    {
        const wxString word = file.GetString(i);
        if (word == "centre")
        {
            m_Centre = true;
        }
        else if (word == "noauto")
        {
            m_NoAuto = true;
        }
    }
    UpdateValue();
}

void kbLibParameterRange::CopyFrom(const kbLibParameterRange& other)
{
    m_Name = other.m_Name;
    m_Start = other.m_Start;
    m_End = other.m_End;
    m_Value = other.m_Value;
    m_Centre = other.m_Centre;
    m_NoAuto = other.m_NoAuto;
    m_Parameter = other.m_Parameter;
}

void kbLibParameterRange::Set(kbLibParameter* parameter, const wxString& name, int start)
{
    m_Parameter = parameter;
    m_Name = name;
    m_Start = start;
}

void kbLibParameterRange::SetEnd(int end)
{
    if (m_End != -1)
    {
        return;
    }
    m_End = end;
    UpdateValue();
}

void kbLibParameterRange::UpdateValue()
{
    if (m_Start < m_End)
    {
        // Integer division truncates: 10 to 15 gives 10 + 5 / 2 = 12.
        m_Value = m_Start + (m_End - m_Start) / 2;
    }
    else if (m_Start == m_End)
    {
        m_Value = m_End;
    }
    else
    {
        m_Value = -1;
    }
}
