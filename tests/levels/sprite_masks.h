// The opaque pixels of the shipped pictures (data/Grafiken), for pixel-exact hit tests in
// the route model: a pixel is opaque unless it has the picture's key colour (black, or
// RGB(248,177,248) for the balls 101..119).
#pragma once

#include "route_model.h"

// A pixel test over the shipped pictures; pictures are read on first use. A picture
// that is missing never overlaps (as in the game).
route::OverlapTest shipped_picture_overlap();
