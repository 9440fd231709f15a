#include "Canvas/tsViewPageKinds.h"

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Panes/tsFilterFixtureCanvas.h"

void RegisterViewPageKinds()
{
    tsFilterCanvas::RegisterPageKind();
    tsUniverseCanvas::RegisterPageKind();
    tsFilterFixtureCanvas::RegisterPageKind();
}
