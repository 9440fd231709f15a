/*
 * Hands callers one shared context: the installed one, or a static empty one while the pointer is
 * null, so Get has a valid object to return. The base methods answer for that empty context:
 * nothing found, parsed or reached, though universe names are still formatted.
 */
#include "TessraObjects/Fixtures/tsFixtureContext.h"

#include "platform/HookSlot.h"

namespace
{
tsFixtureContext gEmptyContext;
tsFixtureContext* gInstalled = nullptr;
const platform::HookSlot kContextSlot("tsFixtureContext", [] { return gInstalled != nullptr; });
} // namespace

tsFixtureContext& tsFixtureContext::Get()
{
    return gInstalled != nullptr ? *gInstalled : gEmptyContext;
}

void tsFixtureContext::Install(tsFixtureContext* context)
{
    gInstalled = context;
}

tsDmxOverrideTarget* tsFixtureContext::FindUniverse(int, int)
{
    return nullptr;
}

tsDmxOverrideTarget* tsFixtureContext::FindOrCreateUniverse(int, int)
{
    return nullptr;
}

bool tsFixtureContext::ParseUniverseText(const wxString&, int&, int&)
{
    return false;
}

wxString tsFixtureContext::GetUniverseName(int type, int number)
{
    if (number == -1)
    {
        return "-";
    }
    switch (type)
    {
    case 0:
        return wxString::Format("%d sACN", number);
    case 1:
        // Art-Net numbers count from 0 but are shown from 1: number 0 reads "1 Art-Net", while
        // sACN number 1 reads "1 sACN".
        return wxString::Format("%d Art-Net", number + 1);
    case 2:
        return wxString::Format("%d Veldcast", number);
    default:
        return "-";
    }
}

int tsFixtureContext::SetPortControlValue(int, int, int, int)
{
    return 0;
}

bool tsFixtureContext::GetNodePortLabel(int, int, wxString&)
{
    return false;
}
