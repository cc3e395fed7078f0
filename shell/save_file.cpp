#include "shell/save_file.h"

#include <atomic>
#include <string_view>

#include "shell/game.h"

namespace {

constexpr size_t field_width = 10;

Text save_folder() { return read_env_var("appdata") + "\\Quenlit\\Morvask\\"; }

// Several copies of the game may share the save folder. Each write holds the folder's
// lock shared from the making of its temporary file to its rename, and the start-up
// removes left-over temporary files only while it holds the lock exclusively, and only
// those older than any write lasts: so never a file that another copy is still writing.
// Another copy's start-up holds the lock only while it looks through the folder, so a
// write waits for it a little; after that (a stalled copy, a slow file system), and on a
// folder that cannot be locked, the write goes on without the lock, and its file's age
// alone keeps it.
constexpr int write_lock_wait_ms = 1000;
constexpr int64_t left_over_age_seconds = 10 * 60;

class SaveFolderLock {
 public:
  explicit SaveFolderLock(bool exclusive)
      : lock_(lock_folder(save_folder(), exclusive ? 1 : 0, exclusive ? 0 : write_lock_wait_ms)) {}
  ~SaveFolderLock() {
    if (lock_) unlock_folder(lock_);
  }
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;
  bool held() const { return lock_ != 0; }

 private:
  int lock_;
};

// The line is built in a new file of its own beside the save file and renamed over it:
// "Spielstand-" six letters or digits ".tmp". Earlier versions of the game built it in
// "Spielstand.tmp".
constexpr char temporary_prefix[] = "Spielstand-";
constexpr char temporary_mark[] = "XXXXXX";
constexpr char temporary_suffix[] = ".tmp";
constexpr char old_temporary_name[] = "Spielstand.tmp";

bool is_temporary_name(const Text& name) {
  constexpr size_t prefix = sizeof temporary_prefix - 1;
  constexpr size_t mark = sizeof temporary_mark - 1;
  constexpr size_t suffix = sizeof temporary_suffix - 1;
  if (name == old_temporary_name) return true;
  return name.size() == prefix + mark + suffix && name.starts_with(temporary_prefix) &&
         name.ends_with(temporary_suffix);
}

// What a write that was cut off (the program killed, the machine down) left behind. While
// another copy of the game may be writing, they stay for a later start.
void remove_left_over_temporaries() {
  const SaveFolderLock no_copy_writes(true);
  if (!no_copy_writes.held()) return;
  const Text folder = save_folder();
  for (const Text& name : folder_entries(folder))
    if (is_temporary_name(name) && query_file_age(folder + name) >= left_over_age_seconds)
      remove_file(folder + name);
}

// Set when a newly reached level's start save could not be written and the save that
// stood, of another game, could not be removed either (a read-only folder): for the rest
// of the run that file is not this game's, and every reader finds no file, so that a
// death restarts the level from its start values. A save written later makes the file
// the game's again; the next start looks at it anew. Written by the writer's jobs, read
// after waiting for them.
std::atomic<bool> save_not_ours{false};

// Ten decimal digits, zero-filled. Values are written as their low 32 bits read
// unsigned: every value a level saves is non-negative and comes out as its plain
// digits, and a checksum that wrapped past 2^31 still reads back to the same 32 bits.
Text field_text(int32_t value) {
  return pad_left_to(format_decimal(static_cast<uint32_t>(value)), field_width, "0");
}

// Opens the save file and reads its first line; false when it cannot be opened. A save
// still being written is waited for, so a reload right after a save reads that save.
bool read_first_line(Text& line) {
  wait_for_background_writes();
  if (save_not_ours || !open_for_reading(save_file_slot, save_file_path())) return false;
  line = read_text_line(save_file_slot);
  close_file_slot(save_file_slot);
  return true;
}

// The field that begins at character start (0-based) of the line: 10 characters, fewer
// at the line's end, none past it. Positions are sizes, so no length a line can have
// overflows them.
std::string_view field_at(const Text& line, size_t start) {
  if (start >= line.size()) return {};
  return std::string_view(line).substr(start, field_width);
}

int32_t slice_value(std::string_view slice) {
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

bool save_file_exists() {
  wait_for_background_writes();
  return !save_not_ours && query_file_size(save_file_path()) != -1;
}

int32_t save_field_value(const Text& line, int k) {
  if (k < 1) return 0;
  return slice_value(field_at(line, static_cast<size_t>(k - 1) * field_width));
}

void validate_save_file() {
  wait_for_background_writes();   // a temporary file being written is not a left-over
  save_not_ours = false;
  remove_left_over_temporaries();
  Text line;
  if (!read_first_line(line)) return;
  uint32_t sum = 0;
  for (size_t start = field_width; start < line.size(); start += field_width)
    sum += static_cast<uint32_t>(slice_value(field_at(line, start)));
  if (sum != static_cast<uint32_t>(save_field_value(line, 1))) remove_file(save_file_path());
}

namespace {

// What a write that fails does to the save that stands.
enum class FailedWrite { keeps_the_save, removes_the_save };

void write_line(int32_t level, SaveFields fields, FailedWrite failed) {
  uint32_t sum = static_cast<uint32_t>(level);
  for (int32_t* field : fields) sum += static_cast<uint32_t>(*field);
  Text line = field_text(static_cast<int32_t>(sum)) + field_text(level);
  for (int32_t* field : fields) line += field_text(*field);

  // The save file is only ever replaced whole, by a line that has reached the disk: a
  // full disk, a failing write or a kill leaves the previous save as it was. Waiting for
  // the disk is the writer thread's: the frame that saves goes on at once. What a failed
  // write does to the previous save is done in the same job, so a read, which waits for
  // the writes, finds it done.
  write_in_background([line = std::move(line), failed] {
    bool saved = false;
    {
      const SaveFolderLock writing(false);
      const Text temporary = create_unique_for_writing(
          save_file_slot, save_folder() + temporary_prefix + temporary_mark + temporary_suffix);
      if (!temporary.empty()) {
        const int written = write_text(save_file_slot, line);
        const int finished = finish_writing(save_file_slot);
        saved = written && finished && rename_file(temporary, save_file_path());
        if (!saved) remove_file(temporary);
      }
    }
    if (saved) {
      save_not_ours = false;
    } else if (failed == FailedWrite::removes_the_save && !remove_file(save_file_path()) &&
               query_file_size(save_file_path()) != -1) {
      save_not_ours = true;
    }
  });
}

}  // namespace

void write_save_file(int32_t level, SaveFields fields) {
  write_line(level, fields, FailedWrite::keeps_the_save);
}

void write_start_save(int32_t level, SaveFields fields) {
  write_line(level, fields, FailedWrite::removes_the_save);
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
