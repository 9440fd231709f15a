/*
 * Has each view class register its own page kind; a new kind of view needs its own call added
 * here.
 */
#include "Canvas/tsViewPageKinds.h"

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "Canvas/tsNetworkItemCanvas.h"
#include "Canvas/tsWebview.h"

void RegisterViewPageKinds()
{
    tsFilterCanvas::RegisterPageKind();
    tsUniverseCanvas::RegisterPageKind();
    tsFilterFixtureCanvas::RegisterPageKind();
    tsNetworkItemCanvas::RegisterPageKind();
    tsWebview::RegisterPageKind();
}
