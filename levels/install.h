// Installs the level starts of every level that exists into the screen table.
#pragma once

void install_levels();
