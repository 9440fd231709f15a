#include "Canvas/tsViewPageKinds.h"

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsUniverseCanvas.h"

void RegisterViewPageKinds()
{
    tsFilterCanvas::RegisterPageKind();
    tsUniverseCanvas::RegisterPageKind();
}
