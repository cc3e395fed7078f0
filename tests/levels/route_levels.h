// The levels as the route model sees them: grid, start, doors, levers, barriers and timers
// with the start values of their flags.
#pragma once

#include "route_model.h"

route::Level level2_route_level();
