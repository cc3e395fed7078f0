/*
 * Holds level 1's variables in the global level1 and exposes them in three ways: a fixed list of
 * addresses for the save line, a lookup of number variables and texts by name, and the builders of
 * the two ticker texts. The save list and the lookup also hand out fields of the shared player,
 * ball_slots and tension_music records, so writes through them land in those records.
 * rebuild_level_1_texts fills the tip and sign texts that level_1_text then returns.
 */
#include "levels/level1/variables.h"

#include "engine/play_state.h"
#include "engine/world_draw.h"

Level1Variables level1;

namespace {

// The tips of the left board, in the order they scroll past.
const char* const tips[12] = {
    "Bevor du anf\xE4" "ngst, lese bitte zuerst die folgenden Tipps durch.",
    "Dr\xFC" "cke die rechte oder linke Cursor-Taste, um gehen zu k\xF6" "nnen.",
    "Mit Hilfe der Shift-Taste kannst du rennen.",
    "Um springen zu k\xF6" "nnen, dr\xFC"
    "cke die Leertaste. Du kannst auch beim Gehen oder Rennen springen.",
    "Mit den Cursor-Tasten 'Nach oben' und 'Nach unten' kannst du die Leiter benutzen.",
    "Du kannst auch in die Hocke gehen, dazu brauchst du nur die Strg-Taste dr\xFC"
    "cken. Diese Funktion ist hilfreich, wenn du dich sch\xFC" "tzen m\xF6"
    "chtest. Beachte, dass du in der Hocke nicht gehen, rennen oder springen kannst. Dr\xFC"
    "cke die Taste erneut, um wieder aufzustehen.",
    "Um eine T\xFC" "r \xF6" "ffnen zu k\xF6" "nnen, musst du einen Hebel suchen und bet\xE4"
    "tigen.",
    "Wenn du einen Hebel gefunden hast, dann stelle dich einfach daneben. Danach dr\xFC"
    "ckst du die Enter-Taste, um den Hebel zu bet\xE4" "tigen.",
    "Im Spiel gibt es auch Gefahren. Pass auf, dass du nicht von einer Bewegungskugel "
    "getroffen wirst.",
    "Um ins Hauptmen\xFC" " zu gelangen, dr\xFC" "cke die Escape-Taste.",
    "Das Spiel kannst du jederzeit pausieren, indem du die Taste 'P' dr\xFC" "ckst.",
    "Jetzt kennst du alle Informationen, die du wissen musst. Viel Spa\xDF" ".",
};

// The sign by the exit door.
const char* const exit_message = "Bist du dir ganz sicher, dass du abhauen m\xF6" "chtest?";

// Entry i is field i + 3 of the save line. So scroll_x is field 3, door_usable[1] is field 12,
// barrier_on[1] is field 26 and tension_volume is field 31, with 29 entries in all. Inserting or
// moving an entry shifts every later field. tension_playing and the ticker positions and ticks are
// not in the list.
int32_t* const save_fields[] = {
    &player.scroll_x,
    &player.scroll_y,
    &player.facing_right,
    &player.player_sprite,
    &ball_slots.ball_d_offset,
    &ball_slots.ball_release_1,
    &ball_slots.ball_release_2,
    &ball_slots.ball_offset_x,
    &ball_slots.ball_offset_y,
    &level1.door_usable[1],
    &level1.door_usable[2],
    &level1.door_usable[3],
    &level1.door_usable[4],
    &level1.door_usable[5],
    &level1.door_usable[6],
    &level1.door_usable[7],
    &level1.door_usable[8],
    &level1.door_usable[9],
    &level1.door_usable[10],
    &level1.door_usable[11],
    &level1.door_usable[12],
    &level1.door_usable[13],
    &level1.door_usable[14],
    &level1.barrier_on[1],
    &level1.barrier_on[2],
    &level1.barrier_on[3],
    &tension_music.music_state,
    &level1.level1_spare,
    &tension_music.tension_volume,
};

}  // namespace

Text build_tips_text(const Text& gap, std::span<const Text> tip_list) {
  Text text = gap;
  for (const Text& tip : tip_list) {
    text += tip;
    text += gap;
  }
  return text;
}

Text build_exit_sign_text(const Text& gap, const Text& message) { return gap + message + gap; }

// Rebuilds both tickers from the tables in this file and leaves every number variable as it was
// set before.
void rebuild_level_1_texts() {
  Level1Variables& v = level1;
  v.ticker_gap = Text(30, ' ');
  v.tip_texts[0].clear();
  for (int k = 1; k <= 12; ++k) v.tip_texts[k] = tips[k - 1];
  v.exit_sign_message = exit_message;
  v.tips_text = build_tips_text(v.ticker_gap, std::span<const Text>(&v.tip_texts[1], 12));
  v.exit_sign_text = build_exit_sign_text(v.ticker_gap, v.exit_sign_message);
}

// Turns the array into a span of its 29 addresses. They point into globals, so the span stays
// valid.
std::span<int32_t* const> level_1_save_fields() { return save_fields; }

int32_t* level_1_variable(std::string_view name, int32_t index) {
  Level1Variables& v = level1;
  // Indexed names are checked first. An index outside 1..14, including the unused element 0, gives
  // nullptr.
  if (name == "door_usable") return index >= 1 && index <= 14 ? &v.door_usable[index] : nullptr;
  if (name == "barrier_on") return index >= 1 && index <= 3 ? &v.barrier_on[index] : nullptr;
  // Every other name takes no index and needs -1, so music_state with index 0 gives nullptr.
  if (index != -1) return nullptr;
  // These three are aliases for door_usable[2], [3] and [8]. For example, start_door_usable
  // returns the same address as door_usable with 2.
  if (name == "start_door_usable") return &v.door_usable[start_door];
  if (name == "lift_top_door_usable") return &v.door_usable[lift_top_door];
  if (name == "lift_door_usable") return &v.door_usable[lift_door];
  if (name == "music_state") return &tension_music.music_state;
  if (name == "level1_spare") return &v.level1_spare;
  if (name == "tension_volume") return &tension_music.tension_volume;
  if (name == "tips_pos") return &v.tips_pos;
  if (name == "tips_tick") return &v.tips_tick;
  if (name == "exit_sign_pos") return &v.exit_sign_pos;
  if (name == "exit_sign_tick") return &v.exit_sign_tick;
  // The ball names point into the shared ball slots, not into level1.
  if (name == "ball_d_offset") return &ball_slots.ball_d_offset;
  if (name == "ball_release_1") return &ball_slots.ball_release_1;
  if (name == "ball_release_2") return &ball_slots.ball_release_2;
  if (name == "ball_offset_x") return &ball_slots.ball_offset_x;
  if (name == "ball_offset_y") return &ball_slots.ball_offset_y;
  return nullptr;
}

// The pointers refer to level1's texts, so they stay valid. What they show changes whenever
// rebuild_level_1_texts runs.
const Text* level_1_text(std::string_view name) {
  if (name == "tips_text") return &level1.tips_text;
  if (name == "exit_sign_text") return &level1.exit_sign_text;
  return nullptr;
}
