#pragma once
// The descrambler's key and constants as settings, under the same names in both programs;
// an absent entry keeps the built-in value.
#include "Update/kbFirmwareImage.h"

class wxConfigBase;

/// config null: the toolkit's current configuration (none: the built-in values).
kbDescrambleKey ReadDescrambleKey(wxConfigBase* config = nullptr);
