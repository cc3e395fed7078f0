#include "levels/install.h"

void install_levels() {}
