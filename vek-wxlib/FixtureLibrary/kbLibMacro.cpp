/*
 * Builds a macro from its heading line and then collects its steps in order. Steps point back to
 * the macro that holds them, so each route that adds one sets that pointer.
 */
#include "FixtureLibrary/kbLibMacro.h"

#include "ConfigFile/tsConfigFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibMacro, kbObject);

kbLibMacro::kbLibMacro(tsConfigFile& file) : m_Name(file.GetString(0)) {}

kbLibMacro::kbLibMacro(tsConfigFile& file, kbLibFixture*) : kbLibMacro(file) {}

void kbLibMacro::AddStep(tsConfigFile& file)
{
    // The count is taken before the append, so the first step read gets number 0.
    m_Steps.push_back(std::make_unique<kbLibMacroStep>(file, this, GetStepCount()));
}

void kbLibMacro::AddStep(std::unique_ptr<kbLibMacroStep> step)
{
    step->SetMacro(this);
    m_Steps.push_back(std::move(step));
}

kbLibMacroStep* kbLibMacro::GetStep(int position) const
{
    if (position < 0 || position >= GetStepCount())
    {
        return nullptr;
    }
    return m_Steps[static_cast<size_t>(position)].get();
}

void kbLibMacro::CopyFrom(const kbLibMacro& other)
{
    // Without this check a self-copy would clear the very steps it is about to read.
    if (&other == this)
    {
        return;
    }
    m_Name = other.m_Name;
    m_Steps.clear();
    for (const auto& step : other.m_Steps)
    {
        auto copy = std::make_unique<kbLibMacroStep>();
        copy->CopyFrom(*step);
        // The step's own copy brings over the source macro's pointer, which could dangle once that
        // macro is gone.
        copy->SetMacro(this);
        m_Steps.push_back(std::move(copy));
    }
}
