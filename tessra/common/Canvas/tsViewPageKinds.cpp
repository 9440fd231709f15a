#include "Canvas/tsViewPageKinds.h"

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsFilterFixtureCanvas.h"

void RegisterViewPageKinds()
{
    tsFilterCanvas::RegisterPageKind();
    tsUniverseCanvas::RegisterPageKind();
    tsFilterFixtureCanvas::RegisterPageKind();
}
