// Every level the game has, handed to the engine's level registry.
#pragma once

// Installs the definitions of the levels that exist; call once before the game starts.
void install_levels();
