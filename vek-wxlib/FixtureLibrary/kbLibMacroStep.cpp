/*
 * Turns one step line into a kind and the operands that kind uses. The first word picks the kind,
 * and the kind decides what the value means: a level or negative marker for a set, milliseconds
 * for a delay. Operands a kind does not use keep their defaults.
 */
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
    // Written as a negated comparison so that NaN enters the branch too and yields 0. The bound is
    // the largest float below 2^31, which keeps the cast within int.
    if (!(ms < 2147483520.0f))
    {
        return ms > 0 ? 2147483520 : 0;
    }
    return static_cast<int>(ms);
}
} // namespace

kbLibMacroStep::kbLibMacroStep(tsConfigFile& file, kbLibMacro* macro, int number)
    : m_Number(number), m_Macro(macro)
{
    static const wchar_t* const words[] = {L"set", L"delay", L"release", L"loop", nullptr};
    switch (file.GetStringIndex(words, 0))
    {
    case 0:
    {
        m_Kind = KindSet;
        m_ParameterName = file.GetString(1);
        if (file.GetType(2) == tsConfigFile::TypeText)
        {
            const wxString word = file.GetString(2);
            // Any other word counts as level 0.
            m_Value = word == "highlight" ? ValueHighlight : word == "default" ? ValueDefault : 0;
        }
        else
        {
            m_Value = file.GetInt(2);
        }
        m_Fade = Milliseconds(file.GetFloat(3));
        break;
    }
    case 1:
        m_Kind = KindDelay;
        m_Value = Milliseconds(file.GetFloat(1));
        break;
    case 2:
        if (file.GetString(1) == "all")
        {
            m_Kind = KindReleaseAll;
        }
        else
        {
            m_Kind = KindRelease;
            m_ParameterName = file.GetString(1);
        }
        break;
    case 3:
        m_Kind = KindLoop;
        break;
    default:
        m_Kind = KindNone;
        break;
    }
}

void kbLibMacroStep::CopyFrom(const kbLibMacroStep& other)
{
    m_Kind = other.m_Kind;
    m_Value = other.m_Value;
    m_Fade = other.m_Fade;
    m_ParameterName = other.m_ParameterName;
    m_Number = other.m_Number;
    // This is still the source's owner; kbLibMacro::CopyFrom replaces it afterwards.
    m_Macro = other.m_Macro;
}
