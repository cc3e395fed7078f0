// The one saved game: Spielstand.mvk in Quenlit\Morvask under the application-data
// folder.
//
// The file is a single line without a line end, made of 10-character decimal fields,
// zero-filled on the left:
//   field 1   checksum: the sum of fields 2..N (32-bit, wrapping)
//   field 2   the level number 1..4
//   field 3.. the level's save fields, in the order of its list
// Every level's list starts with the same seven variables: scroll_x, scroll_y,
// facing_right, player_sprite, ball_d_offset, ball_release_1, ball_release_2; the
// level's own variables follow.
//
// A level hands its save fields to the writer and the reader as an ordered list of
// pointers to its 32-bit variables, so save, continue and reload share one path:
//
//   int32_t* const level_1_save_fields[] = {&player.scroll_x, &player.scroll_y, ...};
//   write_start_save(1, level_1_save_fields);  // a newly reached level's start
//   write_save_file(1, level_1_save_fields);   // a save lever
//   read_save_file(1, level_1_save_fields);    // continue, reload after a death
//
// Only the main thread calls these. A write is finished on the platform's writer thread
// (the frame that saves does not wait for the disk), and every read, the existence check
// included, first waits for the writes before it. Nothing here reports a failure to the
// player.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

// Ordered references to the variables a level saves (fields 3..N of the line).
using SaveFields = std::span<int32_t* const>;

// The file slot every save-file operation uses.
constexpr int save_file_slot = 9;

// "<appdata>\Quenlit\Morvask\Spielstand.mvk" (an unset variable gives an empty base).
Text save_file_path();

// True unless the path is missing; a folder at the path counts as existing.
bool save_file_exists();

// Start-up check: removes the temporary files an interrupted write left in the save
// folder (those older than any write lasts, unless another copy of the game may be
// writing one now); then a file whose checksum does not match the sum of its other
// fields is deleted. A file that cannot be opened (missing, a folder, a FIFO or a
// device) is left alone.
void validate_save_file();

// Writes the line for level with the current values of fields. The line goes to a new
// temporary file of its own in the same folder, is synced to the disk and only then
// renamed over the save file, so the save is always either the previous one or the new
// one, whole: a full disk, a failed write or a kill leaves the previous save as it was
// (and the temporary file is removed, at once or at the next start). The values are
// taken at the call; the file is written in the background (at once in a scripted run).
// Failures are ignored. A save lever's save: a failed one keeps the save of the same
// level that stands.
void write_save_file(int32_t level, SaveFields fields);

// The start save of a newly reached level, written as write_save_file writes. When it
// fails, the save that stood is removed: it is a save of another level, or of an earlier
// game, and a reload after a death must find no file, so that the level goes on from its
// start values, rather than end the game or go back to that other game. Where it cannot
// be removed either (a read-only folder), it stays on the disk, and every reader below
// finds no file until a later save is written (or the next start).
void write_start_save(int32_t level, SaveFields fields);

// Reads the saved values into fields. A file that cannot be opened changes nothing. A
// file that names another level than level ends the program (through end_program).
// Fields beyond the end of the line read 0; extra fields in the line are ignored.
void read_save_file(int32_t level, SaveFields fields);

// The level number in field 2, or 0 when the file cannot be opened. The checksum is not
// tested.
int32_t saved_level();

// The value of field k (1-based) of a save line: leading blanks and tabs skipped, an
// optional sign, then the decimal digits; no digits give 0; the low 32 bits of the
// number. A field past the end of the line is empty and reads 0.
int32_t save_field_value(const Text& line, int k);
