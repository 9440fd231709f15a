/*
 * Forwards calls that use UTF-8 std::string to a fixture that uses wxString, converting text in
 * both directions and passing numbers on unchanged. The fixture is held by reference and must
 * outlive this object.
 */
#include "Control/tsFixtureWebRemote.h"

#include "TessraObjects/Fixtures/tsFixture.h"

namespace
{
wxString FromUtf8(const std::string& text)
{
    // The size is passed along, so an embedded zero byte does not end the text early; invalid
    // UTF-8 yields an empty string.
    return wxString::FromUTF8(text.data(), text.size());
}
} // namespace

tsFixtureWebRemote::tsFixtureWebRemote(tsFixture& fixture, Logger logger)
    : m_Fixture(fixture), m_Logger(std::move(logger))
{
}

void tsFixtureWebRemote::AddLogMessage(const std::string& text)
{
    // An empty logger drops the message; otherwise the fixture's address goes with it to tell
    // whose message it is.
    if (m_Logger)
    {
        m_Logger(FromUtf8(text), &m_Fixture);
    }
}

std::vector<std::string> tsFixtureWebRemote::GetMacroNames() const
{
    // The names are copied, so the returned list does not follow later changes to the fixture.
    std::vector<std::string> names;
    for (const wxString& name : m_Fixture.GetMacroNames())
    {
        names.push_back(name.utf8_string());
    }
    return names;
}

std::string tsFixtureWebRemote::GetNote() const
{
    return m_Fixture.GetNote().utf8_string();
}

void tsFixtureWebRemote::SetNote(const std::string& note)
{
    m_Fixture.SetNote(FromUtf8(note));
}

void tsFixtureWebRemote::RunMacro(const std::string& name, int delayMs, int layer)
{
    m_Fixture.RunMacro(FromUtf8(name), delayMs, layer);
}

void tsFixtureWebRemote::StartTest(int index, int speed, bool inverted)
{
    m_Fixture.StartTest(index, speed, inverted);
}

void tsFixtureWebRemote::StopTest()
{
    m_Fixture.StopTest();
}

void tsFixtureWebRemote::TogglePause()
{
    m_Fixture.TogglePause();
}

void tsFixtureWebRemote::ApplyLayerAction(int action, int parameter, int layerMask, int fadeMs)
{
    m_Fixture.ApplyLayerAction(action, parameter, layerMask, fadeMs);
}

void tsFixtureWebRemote::LockAtCurrentValues()
{
    m_Fixture.LockAtCurrentValues();
}

void tsFixtureWebRemote::UpdateStatus()
{
    m_Fixture.UpdateStatus();
}
