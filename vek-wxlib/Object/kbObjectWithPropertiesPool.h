#pragma once
// The non-owning list in which pools, filters and callers pass sets of objects.
#include <vector>

class kbObjectWithProperties;

using kbObjectWithPropertiesPool = std::vector<kbObjectWithProperties*>;
