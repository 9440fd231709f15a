#include "FixtureLibrary/kbLibParameterRange.h"

#include "ConfigFile/tsConfigFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibParameterRange, kbObject);

kbLibParameterRange::kbLibParameterRange(tsConfigFile& file, kbLibParameter* parameter)
    : m_parameter(parameter)
{
    m_name = file.GetString(0);
    int nameIndex = 0;
    const int count = file.GetCount();
    if (count > 1)
    {
        m_start = m_end = file.GetInt(0);
        if (file.GetType(1) != tsConfigFile::TypeText)
        {
            if (count < 3)
            {
                m_start = m_end = -1;
            }
            else
            {
                m_end = file.GetInt(1);
                m_name = file.GetString(2);
                nameIndex = 2;
            }
        }
        else
        {
            m_name = file.GetString(1);
            nameIndex = 1;
        }
    }
    for (int i = nameIndex + 1; i < count; ++i)
    {
        const wxString word = file.GetString(i);
        if (word == "centre")
        {
            m_centre = true;
        }
        else if (word == "noauto")
        {
            m_noAuto = true;
        }
    }
    UpdateValue();
}

void kbLibParameterRange::CopyFrom(const kbLibParameterRange& other)
{
    m_name = other.m_name;
    m_start = other.m_start;
    m_end = other.m_end;
    m_value = other.m_value;
    m_centre = other.m_centre;
    m_noAuto = other.m_noAuto;
    m_parameter = other.m_parameter;
}

void kbLibParameterRange::Set(kbLibParameter* parameter, const wxString& name, int start)
{
    m_parameter = parameter;
    m_name = name;
    m_start = start;
}

void kbLibParameterRange::SetEnd(int end)
{
    if (m_end != -1)
    {
        return;
    }
    m_end = end;
    UpdateValue();
}

void kbLibParameterRange::UpdateValue()
{
    if (m_start < m_end)
    {
        m_value = m_start + (m_end - m_start) / 2;
    }
    else if (m_start == m_end)
    {
        m_value = m_end;
    }
    else
    {
        m_value = -1;
    }
}
