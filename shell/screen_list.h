// The shell's screens. Each is entered without arguments, runs its own frames and ends
// by handing over to the next screen (shell/screens.h); none returns to its caller's
// screen.
#pragma once

// The hub: "Fortsetzen", "Neues Spiel", "Beenden".
void run_main_menu();
// The maker's logo sequence that opens a new game; leads to the opening diary page.
void run_logo_intro();
// The diary page before level 1; leads to level 1 as a newly reached level.
void run_opening_diary();
// The diary page after the finish line of level 4; leads to the credits.
void run_closing_diary();
// The credit pictures and the closing text; lead back to the main menu.
void run_credits();
// Decodes the first credit picture while the closing page runs, so that the credits'
// first frame finds it ready.
void prepare_credits();
