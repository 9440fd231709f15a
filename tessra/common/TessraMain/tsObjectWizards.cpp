/*
 * Keeps the one shared set of wizard runners and gives each of its four runners a named hook slot,
 * whose check looks at the runner afresh on every call.
 */
#include "TessraMain/tsObjectWizards.h"

#include "platform/HookSlot.h"

tsObjectWizards& tsObjectWizards::Installed()
{
    // Built on the first call, so code running during static initialisation can already use it.
    static tsObjectWizards wizards;
    return wizards;
}

namespace
{
const platform::HookSlot kFixtureWizardSlot("tsObjectWizards::fixture",
                                            [] { return bool(tsObjectWizards::Installed().fixture); });
const platform::HookSlot kUniverseWizardSlot(
    "tsObjectWizards::universe", [] { return bool(tsObjectWizards::Installed().universe); });
const platform::HookSlot kNetworkItemWizardSlot(
    "tsObjectWizards::networkItems",
    [] { return bool(tsObjectWizards::Installed().networkItems); });
const platform::HookSlot kAutoGroupWizardSlot(
    "tsObjectWizards::autoGroups", [] { return bool(tsObjectWizards::Installed().autoGroups); });
} // namespace
