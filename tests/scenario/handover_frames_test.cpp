// What the player sees when one screen hands over to the next, on the real game in the
// scripted driver: the first frame after a hand-over shows the last picture again as it
// was shown (faded as it was), or the new screen's own first picture (a level start's is
// black) -- never the half-drawn picture of the frame that handed over, such as the lit
// street after the finish fade or a scene without its fade or pause overlay after Escape.
//
// Two runs go through every kind of hand-over between the screens. The long waits are cut
// short: the levels start from saves placed next to their hand-overs, and the menu's fade,
// the diary pages and the credits are put a few frames before their ends, which they then
// draw as usual.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/level_registry.h"
#include "engine/play_state.h"
#include "game_folder.h"
#include "levels/level3/level3.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"
#include "shell/asset_numbers.h"
#include "shell/game.h"
#include "shell/save_file.h"
#include "shell/screen_state.h"

namespace {

using scenario::current_screen;
using scenario::current_screen_level;

constexpr size_t kPixels = 800 * 600;
using Picture = std::vector<uint32_t>;
constexpr int logo_intro_frames = 420;  // the logo intro ends by itself in this frame
constexpr int page_faded = 255;         // the diary page's overlay when the page ends by itself
// Mean brightness (0..255) of a screen under the fade overlay at, or nearly at, full opacity.
constexpr double faded_brightness = 2.0;

// What the first frame after a hand-over must show.
enum class Shows {
  last_picture,  // the picture of the frame before, pixel for pixel
  black,         // the new screen's own first picture: a level start fills the screen black
  dark,          // as dark as the faded frame before it (a death reset is no hand-over)
};

struct Case {
  const char* name;
  Shows shows;
};

// Every kind of hand-over between the screens (and the reload after a death, which is
// none); the runs below must see each of them.
const Case kShellCases[] = {
    {"start-up -> main menu", Shows::black},  // nothing was shown before: the window opens black
    {"main menu, \"Neues Spiel\" -> logo intro", Shows::last_picture},
    {"logo intro at its end -> opening diary", Shows::last_picture},
    {"logo intro on Escape -> opening diary", Shows::last_picture},
    {"opening diary at its end -> level start", Shows::black},
    {"opening diary on Escape -> level start", Shows::black},
    {"level start -> play", Shows::black},
    {"play on Escape in the fade-in -> main menu", Shows::last_picture},
};
const Case kPlayCases[] = {
    {"start-up -> main menu", Shows::black},
    {"main menu, \"Fortsetzen\" -> level start", Shows::black},
    {"level start -> play", Shows::black},
    {"play through the exit door -> level start", Shows::black},
    {"play on Escape while paused -> main menu", Shows::last_picture},
    {"play at the finish line -> closing diary", Shows::last_picture},
    {"closing diary at its end -> credits", Shows::last_picture},
    {"credits at their end -> main menu", Shows::last_picture},
    {"play on Escape in the finish fade -> main menu", Shows::last_picture},
    {"closing diary on Escape -> credits", Shows::last_picture},
    {"credits on Escape -> main menu", Shows::last_picture},
    {"play on Escape in a passage's dark middle -> main menu", Shows::last_picture},
    {"death fade-out -> reload", Shows::dark},
    {"play on Escape in the death fade-out -> main menu", Shows::last_picture},
};

// The screen as the trace names it, with its level for the level's screens.
std::string screen_now() {
  const std::string s = current_screen();
  return s == "level_start" || s == "play" ? s + " " + std::to_string(current_screen_level()) : s;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The name of the hand-over from one screen to the next, read from the state the screen
// that handed over left behind.
std::string hand_over_name(const std::string& from, const std::string& to) {
  if (from.empty()) return "start-up -> main menu";
  if (from == "main_menu")
    return starts_with(to, "level_start") ? "main menu, \"Fortsetzen\" -> level start"
                                          : "main menu, \"Neues Spiel\" -> logo intro";
  if (from == "logo_intro")
    return logo_intro_state.intro_frame == logo_intro_frames ? "logo intro at its end -> opening diary"
                                               : "logo intro on Escape -> opening diary";
  const bool page_ended = diary_page_state.diary_overlay_alpha == page_faded;
  if (from == "opening_diary")
    return page_ended ? "opening diary at its end -> level start"
                      : "opening diary on Escape -> level start";
  if (from == "closing_diary")
    return page_ended ? "closing diary at its end -> credits" : "closing diary on Escape -> credits";
  if (from == "credits")
    return credits_state.credits_phase == 2 && credits_state.credits_fade_alpha == 0
               ? "credits at their end -> main menu"
               : "credits on Escape -> main menu";
  if (starts_with(from, "level_start")) return "level start -> play";
  if (starts_with(from, "play")) {
    if (starts_with(to, "level_start")) return "play through the exit door -> level start";
    if (to == "closing_diary") return "play at the finish line -> closing diary";
    if (from == "play 4" && level4.finishing == 1) return "play on Escape in the finish fade -> main menu";
    if (player.death_state == 2) return "play on Escape in the death fade-out -> main menu";
    if (player.passage_state == 3) return "play on Escape in a passage's dark middle -> main menu";
    if (session.paused == 1) return "play on Escape while paused -> main menu";
    if (session.fade_in_active == 1 && session.fade_alpha > 0)
      return "play on Escape in the fade-in -> main menu";
    return "play on Escape -> main menu";
  }
  return from + " -> " + to;
}

double brightness(const Picture& p) {
  if (p.empty()) return 0;
  uint64_t sum = 0;
  for (uint32_t v : p) sum += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
  return static_cast<double>(sum) / (3.0 * static_cast<double>(p.size()));
}

size_t differing(const Picture& a, const Picture& b) {
  if (a.size() != b.size()) return kPixels;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// A hand-over as a run saw it: what the frame before it showed and what the new
// screen's first frame showed.
struct Seen {
  std::string name;
  int64_t frame = 0;
  Picture before, after;
};

// ---- Saves next to the hand-overs ------------------------------------------------------

const LevelDefinition* arranged_level = nullptr;
std::function<void()> arrangement;
void write_arranged_save() {
  make_current_level(*arranged_level);
  reset_to_start_values(*arranged_level);
  arrangement();
  write_save_file(arranged_level->level_number, level_save_fields);
}

// The save line of a level at its start values with the player standing (or hanging in
// the air) at (x, y), and whatever `more` changes, as the game itself writes it.
std::string save_at(const scenario::GameFolder& folder, int level, int32_t x, int32_t y,
                    bool right, std::function<void()> more = [] {}) {
  arranged_level = level_definition(level);
  arrangement = [&] {
    player.scroll_x = x;
    player.scroll_y = y;
    player.facing_right = right ? 1 : 0;
    player.player_sprite = right ? 421 : 439;
    more();
  };
  driver::ScriptedConfig once = folder.config;
  once.max_frames = 0;
  driver::run_scripted(once, write_arranged_save);
  current_level = nullptr;
  player = PlayerState{};
  const std::string line = folder.saved();
  std::filesystem::remove(folder.save_file());
  return line;
}

// ---- The runs --------------------------------------------------------------------------

// A part of a run: a save to continue from (written before its steps begin), autopilot
// steps, and then, when escape_when is given, Escape in the first play frame in which it
// holds.
struct Segment {
  Segment(std::string save_line, std::string autopilot_steps, bool ends_by_itself = false,
          std::function<bool()> escape_condition = nullptr)
      : save(std::move(save_line)), steps(std::move(autopilot_steps)), to_the_end(ends_by_itself),
        escape_when(std::move(escape_condition)) {}
  std::string save;
  std::string steps;
  bool to_the_end;  // the diary pages and the credits are cut short and end by themselves
  std::function<bool()> escape_when;
};

class HandOverRun : public scenario::GameFolder {
 public:
  explicit HandOverRun(const std::string& name) : GameFolder(name, 20000) {}

  void play(std::vector<Segment> segments) {
    segments_ = std::move(segments);
    next_segment_ = 0;
    start_segment();
    config.on_frame = [this](int64_t n) { return frame(n); };
    driver::run_scripted(config, start_game);
  }

  const std::vector<Seen>& seen() const { return seen_; }
  const std::string& failure() const { return failure_; }
  int reloads() const { return reloads_; }

 private:
  bool frame(int64_t n) {
    watch(n);
    shortcuts();
    if (!failure_.empty()) return false;
    if (next_segment_ >= segments_.size()) return n < stop_at_;
    if (segment_done(n)) {
      ++next_segment_;
      if (next_segment_ == segments_.size()) {
        stop_at_ = n + 2;  // the hand-over the last segment made has been seen
        return true;
      }
      start_segment();
    }
    return failure_.empty();
  }

  // Inside present_frame call n: what it presents, and whether a screen handed over
  // (or a death reset ran) in the frame before.
  void watch(int64_t n) {
    const std::string screen = screen_now();
    const uint32_t* px = driver::scripted_pixels();
    Picture now(px, px + kPixels);
    if (n == 0 || screen != last_screen_) {
      seen_.push_back({hand_over_name(n == 0 ? "" : last_screen_, screen), n, last_picture_, now});
    } else if (starts_with(screen, "play") && last_death_state_ == 2 && player.death_state == 0) {
      seen_.push_back({"death fade-out -> reload", n, last_picture_, now});
      ++reloads_;
    }
    last_screen_ = screen;
    last_death_state_ = player.death_state;
    last_picture_ = std::move(now);
  }

  void shortcuts() {
    const std::string s = current_screen();
    MainMenuState& menu = main_menu_state;
    if (s == "main_menu" && menu.menu_choice_pending == 1 && menu.menu_fade_alpha < 250)
      menu.menu_fade_alpha = 250;
    if (next_segment_ >= segments_.size() || !segments_[next_segment_].to_the_end) return;
    DiaryPageState& d = diary_page_state;
    if ((s == "opening_diary" || s == "closing_diary") && d.diary_done == 0) {
      for (int i = 0; i < d.diary_line_count; ++i) d.shown_length[i] = text_length(d.diary_lines[i]);
      d.diary_line = 0;
      d.diary_done = 1;
      d.diary_overlay_alpha = 250;
      d.diary_music_volume = 0;
    }
    CreditsState& c = credits_state;
    if (s == "credits" && c.credits_phase == 1) {
      c.credits_phase = 2;
      c.credits_picture = picture::credits_last;
      c.credits_fade_alpha = 3;
      c.credits_music_volume = 0;
    }
  }

  void start_segment() {
    if (next_segment_ >= segments_.size()) return;
    const Segment& s = segments_[next_segment_];
    if (!s.save.empty()) write_save(s.save);
    pilot_ = std::make_unique<scenario::Autopilot>(s.steps);
    pilot_done_ = false;
    escape_at_ = -1;
  }

  bool segment_done(int64_t n) {
    const Segment& s = segments_[next_segment_];
    if (!pilot_done_) {
      if (pilot_->frame(n)) return false;
      if (pilot_->failed()) {
        failure_ = "segment " + std::to_string(next_segment_ + 1) + ": " + pilot_->message();
        return false;
      }
      pilot_done_ = true;
      segment_start_ = n;
      if (!s.escape_when) return true;
    }
    if (escape_at_ < 0) {
      if (starts_with(current_screen(), "play") && s.escape_when()) {
        driver::scripted_key(KEY_ESCAPE, true);
        escape_at_ = n;
      } else if (n - segment_start_ > 3000) {
        failure_ = "segment " + std::to_string(next_segment_ + 1) + ": no frame for Escape";
      }
      return false;
    }
    if (n == escape_at_ + 1) driver::scripted_key(KEY_ESCAPE, false);
    return current_screen() == "main_menu";
  }

  std::vector<Segment> segments_;
  size_t next_segment_ = 0;
  std::unique_ptr<scenario::Autopilot> pilot_;
  bool pilot_done_ = false;
  int64_t segment_start_ = 0;
  int64_t escape_at_ = -1;
  int64_t stop_at_ = 0;
  std::string failure_;
  std::vector<Seen> seen_;
  std::string last_screen_;
  int32_t last_death_state_ = 0;
  Picture last_picture_;
  int reloads_ = 0;
};

std::string describe(const Seen& s) {
  std::ostringstream out;
  out << "frame " << s.frame << ": brightness " << brightness(s.before) << " before, "
      << brightness(s.after) << " after, " << differing(s.before, s.after) << " pixels differ";
  return out.str();
}

// Every case of the table was seen, each time showing what it must; nothing else was.
template <size_t N>
void check(const HandOverRun& run, const Case (&cases)[N]) {
  std::set<std::string> names;
  for (const Case& c : cases) {
    names.insert(c.name);
    int times = 0;
    for (const Seen& s : run.seen()) {
      if (s.name != c.name) continue;
      ++times;
      SCOPED_TRACE(std::string(c.name) + ", " + describe(s));
      switch (c.shows) {
        case Shows::last_picture:
          EXPECT_EQ(differing(s.before, s.after), 0u);
          break;
        case Shows::black:
          EXPECT_EQ(brightness(s.after), 0.0);
          break;
        case Shows::dark:
          EXPECT_LE(brightness(s.before), faded_brightness);
          EXPECT_LE(brightness(s.after), faded_brightness);
          break;
      }
    }
    EXPECT_GT(times, 0) << c.name << ": never seen";
  }
  for (const Seen& s : run.seen()) EXPECT_TRUE(names.count(s.name)) << "unexpected: " << s.name;
}

TEST(HandOverFrames, ShellScreensAndTheFirstLevel) {
  HandOverRun run("handover-shell");
  run.play({
      // The logo intro and the opening page to their ends; Escape in level 1's fade-in.
      {"", "new_game\nscreen logo_intro\nscreen opening_diary\nscreen level_start\nplay 1\n"
           "escape play\n",
       true},
      // The logo intro and the opening page left with Escape.
      {"", "new_game\nescape logo_intro\nescape opening_diary\nplay 1\n"},
  });
  ASSERT_EQ(run.failure(), "");
  check(run, kShellCases);
}

TEST(HandOverFrames, LevelsFinishDiaryAndCredits) {
  HandOverRun run("handover-play");
  const std::string exit_save = save_at(run, 3, level_3_exit_x, level_3_exit_y, true,
                                        [] { level3.door_usable[Level3Variables::exit_door] = 1; });
  const std::string finish_save = save_at(run, 4, finish_line_x - 100, 1575, true);
  const std::string door_save = save_at(run, 4, 5500, 1575, false);
  // 400 pixels above the floor: the landing kills, and the reload puts the player back up
  // there.
  const std::string falling_save = save_at(run, 4, 6000, 1575 - 400, true);
  for (const std::string* save : {&exit_save, &finish_save, &door_save, &falling_save})
    ASSERT_FALSE(save->empty());
  run.play({
      // The exit of level 3 in its fade-in; level 4 newly reached, paused, Escape.
      {exit_save, "continue\nplay 3\nexit 4\nplay 4\nwait 60\ntap P\nwait 40\nescape play\n"},
      // The finish, the closing page and the credits to their ends.
      {finish_save,
       "continue\nplay 4\nrun right 6500\nscreen closing_diary\nscreen credits\nscreen main_menu\n",
       true},
      // Escape in the middle of the finish fade (the finish writes no save).
      {"", "continue\nplay 4\nwait 60\nrun right 6500\nwait 100\nescape play\n"},
      // The closing page and the credits left with Escape.
      {"", "continue\nplay 4\nrun right 6500\nscreen closing_diary\nescape closing_diary\n"
           "escape credits\n"},
      // Escape while the player is hidden inside door 3's passage, the level fading in.
      {door_save, "continue\nplay 4\ntap Up\nwait 45\nescape play\n"},
      // A deadly fall, the reload, the same fall again and Escape in its fade-out.
      {falling_save, "continue\nplay 4\n", false, [&run] {
         return run.reloads() == 1 && player.death_state == 2 && session.fade_alpha >= 100;
       }},
  });
  ASSERT_EQ(run.failure(), "");
  check(run, kPlayCases);
}

}  // namespace
