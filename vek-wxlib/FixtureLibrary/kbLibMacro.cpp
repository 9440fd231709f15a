#include "FixtureLibrary/kbLibMacro.h"

#include "ConfigFile/tsConfigFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibMacro, kbObject);

kbLibMacro::kbLibMacro(tsConfigFile& file) : m_name(file.GetString(0)) {}

kbLibMacro::kbLibMacro(tsConfigFile& file, kbLibFixture*) : kbLibMacro(file) {}

void kbLibMacro::AddStep(tsConfigFile& file)
{
    m_steps.push_back(std::make_unique<kbLibMacroStep>(file, this, GetStepCount()));
}

kbLibMacroStep* kbLibMacro::GetStep(int position) const
{
    if (position < 0 || position >= GetStepCount())
    {
        return nullptr;
    }
    return m_steps[static_cast<size_t>(position)].get();
}

void kbLibMacro::CopyFrom(const kbLibMacro& other)
{
    if (&other == this)
    {
        return;
    }
    m_name = other.m_name;
    m_steps.clear();
    for (const auto& step : other.m_steps)
    {
        auto copy = std::make_unique<kbLibMacroStep>();
        copy->CopyFrom(*step);
        copy->SetMacro(this);
        m_steps.push_back(std::move(copy));
    }
}
