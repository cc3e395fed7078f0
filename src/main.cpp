#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/game.h"

namespace {
// Before the static initialisers of the game's own code (making the back buffers alone
// takes a couple of milliseconds): only the loading of the libraries comes before this.
[[gnu::constructor(101)]] void watch_from_the_start() { driver::watch_for_ends_from_outside(); }
}  // namespace

int main() {
  install_levels();
  driver::run_live(start_game);
}
