// Level 1's texts: the tips of the left board and the sign by the exit.
#include "levels/level1/level1.h"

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

}  // namespace

// Starts and ends with the gap and puts one gap after each tip. With the 30-space gap and 12 tips,
// the result holds 13 gaps, which is 390 spaces plus the tips' own lengths. An empty tip list
// gives the gap alone.
Text build_tips_text(const Text& gap, std::span<const Text> tip_list) {
  Text text = gap;
  for (const Text& tip : tip_list) {
    text += tip;
    text += gap;
  }
  return text;
}

// The exit sign gets the same padding: one gap on each side of the message.
Text build_exit_sign_text(const Text& gap, const Text& message) { return gap + message + gap; }

void rebuild_level_1_texts() {
  Level1Variables& v = level1;
  // The gap must be set before either build call, because both read it.
  v.ticker_gap = Text(30, ' ');
  // Element 0 stays empty. The span below starts at element 1, so element 0 never reaches a
  // ticker.
  v.tip_texts[0].clear();
  // Tip k takes tips[k - 1], so tip_texts[1..12] hold the table in order.
  for (int k = 1; k <= 12; ++k) v.tip_texts[k] = tips[k - 1];
  v.exit_sign_message = exit_message;
  v.tips_text = build_tips_text(v.ticker_gap, std::span<const Text>(&v.tip_texts[1], 12));
  // The scroll positions and ticks of both boards are left as they are.
  v.exit_sign_text = build_exit_sign_text(v.ticker_gap, v.exit_sign_message);
}
