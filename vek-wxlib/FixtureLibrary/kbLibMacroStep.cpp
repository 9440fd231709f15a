#include "FixtureLibrary/kbLibMacroStep.h"

#include "ConfigFile/tsConfigFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibMacroStep, kbObject);

namespace
{
// Seconds with a fraction to whole milliseconds, truncated. Kept in single precision so
// that 2.3 gives 2300 rather than 2299.
int Milliseconds(float seconds)
{
    const float ms = seconds * 1000.0f;
    if (!(ms < 2147483520.0f))
    {
        return ms > 0 ? 2147483520 : 0;
    }
    return static_cast<int>(ms);
}
} // namespace

kbLibMacroStep::kbLibMacroStep(tsConfigFile& file, kbLibMacro* macro, int number)
    : m_number(number), m_macro(macro)
{
    static const wchar_t* const words[] = {L"set", L"delay", L"release", L"loop", nullptr};
    switch (file.GetStringIndex(words, 0))
    {
    case 0:
    {
        m_kind = KindSet;
        m_parameterName = file.GetString(1);
        if (file.GetType(2) == tsConfigFile::TypeText)
        {
            const wxString word = file.GetString(2);
            m_value = word == "highlight" ? ValueHighlight : word == "default" ? ValueDefault : 0;
        }
        else
        {
            m_value = file.GetInt(2);
        }
        m_fade = Milliseconds(file.GetFloat(3));
        break;
    }
    case 1:
        m_kind = KindDelay;
        m_value = Milliseconds(file.GetFloat(1));
        break;
    case 2:
        if (file.GetString(1) == "all")
        {
            m_kind = KindReleaseAll;
        }
        else
        {
            m_kind = KindRelease;
            m_parameterName = file.GetString(1);
        }
        break;
    case 3:
        m_kind = KindLoop;
        break;
    default:
        m_kind = KindNone;
        break;
    }
}

void kbLibMacroStep::CopyFrom(const kbLibMacroStep& other)
{
    m_kind = other.m_kind;
    m_value = other.m_value;
    m_fade = other.m_fade;
    m_parameterName = other.m_parameterName;
    m_number = other.m_number;
    m_macro = other.m_macro;
}
