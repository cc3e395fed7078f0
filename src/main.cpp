#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/game.h"

namespace {
// The first priority a program's own constructors may take: before every static
// initialiser of the game's code (making the back buffers alone takes a couple of
// milliseconds), so that only the loading of the libraries comes before this.
constexpr int kBeforeStaticInitialisers = 101;
[[gnu::constructor(kBeforeStaticInitialisers)]] void watch_from_the_start() {
  driver::watch_for_ends_from_outside();
}
}  // namespace

int main() {
  install_levels();
  driver::run_live(start_game);
}
