// Level 4 as the route model sees it: grid, start, doors, levers, barriers and
// timers with the start values of their flags.
#pragma once

#include "route_model.h"

route::Level level4_route_level();
