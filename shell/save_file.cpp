#include "shell/save_file.h"

#include "shell/game.h"

namespace {

constexpr int field_width = 10;

Text save_folder() { return read_env_var("appdata") + "\\Quenlit\\Morvask\\"; }

// The line is built in a file beside the save file and renamed over it.
Text temporary_save_path() { return save_folder() + "Spielstand.tmp"; }

// Ten decimal digits, zero-filled. Values are written as their low 32 bits read
// unsigned: every value a level saves is non-negative and comes out as its plain
// digits, and a checksum that wrapped past 2^31 still reads back to the same 32 bits.
Text field_text(int32_t value) {
  return pad_left_to(format_decimal(static_cast<uint32_t>(value)), field_width, "0");
}

// Opens the save file and reads its first line; false when it cannot be opened.
bool read_first_line(Text& line) {
  if (!open_for_reading(save_file_slot, save_file_path())) return false;
  line = read_text_line(save_file_slot);
  close_file_slot(save_file_slot);
  return true;
}

int32_t slice_value(const Text& slice) {
  size_t i = 0;
  while (i < slice.size() && (slice[i] == ' ' || slice[i] == '\t')) ++i;
  bool negative = false;
  if (i < slice.size() && (slice[i] == '-' || slice[i] == '+')) {
    negative = slice[i] == '-';
    ++i;
  }
  uint64_t number = 0;
  for (; i < slice.size() && slice[i] >= '0' && slice[i] <= '9'; ++i)
    number = number * 10 + static_cast<uint64_t>(slice[i] - '0');
  if (negative) number = 0 - number;
  return static_cast<int32_t>(static_cast<uint32_t>(number));
}

}  // namespace

Text save_file_path() { return save_folder() + "Spielstand.mvk"; }

bool save_file_exists() { return query_file_size(save_file_path()) != -1; }

int32_t save_field_value(const Text& line, int k) {
  if (k < 1) return 0;
  return slice_value(text_slice(line, field_width * (k - 1) + 1, field_width));
}

void validate_save_file() {
  Text line;
  if (!read_first_line(line)) return;
  uint32_t sum = 0;
  for (int k = 2; field_width * (k - 1) + 1 <= text_length(line); ++k)
    sum += static_cast<uint32_t>(save_field_value(line, k));
  if (sum != static_cast<uint32_t>(save_field_value(line, 1))) remove_file(save_file_path());
}

void write_save_file(int32_t level, SaveFields fields) {
  uint32_t sum = static_cast<uint32_t>(level);
  for (int32_t* field : fields) sum += static_cast<uint32_t>(*field);
  Text line = field_text(static_cast<int32_t>(sum)) + field_text(level);
  for (int32_t* field : fields) line += field_text(*field);

  const Text temporary = temporary_save_path();
  if (!create_for_writing(save_file_slot, temporary)) return;
  const int written = write_text(save_file_slot, line);
  close_file_slot(save_file_slot);
  if (!written || !rename_file(temporary, save_file_path())) remove_file(temporary);
}

void read_save_file(int32_t level, SaveFields fields) {
  Text line;
  if (!read_first_line(line)) return;
  if (save_field_value(line, 2) != level) end_program();
  for (size_t i = 0; i < fields.size(); ++i)
    *fields[i] = save_field_value(line, static_cast<int>(i) + 3);
}

int32_t saved_level() {
  Text line;
  if (!read_first_line(line)) return 0;
  return save_field_value(line, 2);
}
