// Trace fields: the game names its state variables here, and the scripted driver writes
// them into one JSON object per frame. The live driver keeps the names and writes
// nothing. Registering a name twice replaces the earlier entry.
#pragma once

#include <cstdint>
#include <string>

void trace_int(const char* name, const int32_t* value);
void trace_int_array(const char* name, const int32_t* values, int count);
void trace_float(const char* name, const float* value);
void trace_float_array(const char* name, const float* values, int count);
void trace_text(const char* name, const std::string* value);
// The current screen's name ("startup", "main_menu", ..., "play") and level number.
void trace_screen(const char* screen, int level);
