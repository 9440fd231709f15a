#pragma once
// The show as the RDM tests' fixtures see it: the test's pool and one sACN universe 1, patched
// by the texts the tests write ("s<number>").
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace rdm_test
{
class ShowContext final : public tsFixtureContext
{
public:
    kbPool* GetPool() override { return m_Pool; }
    tsDmxOverrideTarget* FindUniverse(int type, int number) override
    {
        return type == 0 && number == 1 ? m_Universe : nullptr;
    }
    tsDmxOverrideTarget* FindOrCreateUniverse(int type, int number) override
    {
        return FindUniverse(type, number);
    }
    bool ParseUniverseText(const wxString& text, int& type, int& number) override
    {
        long value = 0;
        if (!text.StartsWith("s") || !text.Mid(1).ToLong(&value))
        {
            return false;
        }
        type = 0;
        number = static_cast<int>(value);
        return true;
    }
    kbPool* m_Pool = nullptr;
    tsUniverse* m_Universe = nullptr;
};
} // namespace rdm_test
