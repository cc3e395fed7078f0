// The program's entry point and its single end path.
#pragma once

// Start-up: devices, save folders, data-file tests, fonts, display, shell resources;
// then the main menu. Never returns.
[[noreturn]] void start_game();

// Releases every resource and ends the process with exit code 0; also from a loader
// thread. Never returns.
[[noreturn]] void end_program();
