#pragma once
// Makes the workspace views known to the tab panels by their page kinds ("tsFilterCanvas",
// "tsUniverseCanvas", "tsFilterFixtureCanvas",
// "tsNetworkItemCanvas", "tsWebview"), so that default pages, layouts and the objects'
// view operations can create them. Call once at start-up, before the first tab panel is made.
void RegisterViewPageKinds();
