#include "engine/hazards.h"

ScreenPoint ball_screen_position(const HazardBall& ball) { return {}; }
int32_t ball_picture() { return 0; }
int32_t round_half_even(double x) { return 0; }
void update_balls() {}
void draw_balls() {}
void draw_barriers() {}
void update_barrier_timers() {}
void test_hazard_collisions() {}
void start_dying() {}
void update_death() {}
void trace_hazard_fields() {}
