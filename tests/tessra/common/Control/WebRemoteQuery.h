#pragma once
// A web remote request as the tests write it: the query as key/value pairs, answered by the
// controller as the server would pass it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Control/tsWebServerController.h"

namespace webremote_test
{
using Query = std::vector<std::pair<std::string, std::string>>;

inline std::optional<std::string> Ask(tsWebServerController& controller, const std::string& path,
                                      const Query& query)
{
    std::vector<std::string> keys, values;
    for (const auto& [k, v] : query)
    {
        keys.push_back(k);
        values.push_back(v);
    }
    return controller.Answer(path, keys, values);
}
} // namespace webremote_test
