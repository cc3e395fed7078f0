#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/game.h"

int main() {
  install_levels();
  driver::run_live(start_game);
}
