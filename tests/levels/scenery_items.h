// The items a level's scenery runs expand to, for tests that read them: bad data fails
// the test (by an exception GoogleTest reports) instead of handing it an empty list.
#pragma once

#include <stdexcept>
#include <vector>

#include "engine/scenery.h"

inline std::vector<SceneryItem> scenery_items(const std::vector<SceneryRun>& runs,
                                              const VariableBinder& bind = nullptr) {
  Checked<std::vector<SceneryItem>> expanded = expand_scenery(runs, bind);
  if (!expanded.ok()) throw std::runtime_error(expanded.error);
  return std::move(expanded.value);
}
