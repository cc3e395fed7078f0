// Fuzz target: the save file's reading, start-up validation and writing, checked against
// the save rules written out here on their own.
//
// The input is the save file's bytes. For every input:
//   - the validation keeps the file exactly when field 1 equals the 32-bit wrapping sum
//     of every further 10-character slice of the first line (a short last one counts
//     with the characters it has), and deletes it otherwise;
//   - saved_level answers field 2 of a kept file and 0 for a deleted one;
//   - reading with that level fills each field with its value by the field rule (0 past
//     the line) from a kept file, and changes nothing when the file is gone;
//   - those values written and read back come back unchanged, in a line the validation
//     keeps, of exactly the field texts the format gives;
//   - reading with another level ends the program before any field changes.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "shell/save_file.h"

namespace {

constexpr int width = 10;
constexpr size_t most_fields = 80;
constexpr int32_t untouched = 0x5A5A5A5A;

// The field rule: blanks and tabs skipped, one optional sign, the decimal digits up to
// the first other character, no digits 0; the low 32 bits.
uint32_t slice_value(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
  return negative ? 0u - value : value;
}

// Field k (from 1) of a line; empty past its end.
uint32_t field(const std::string& line, size_t k) {
  const size_t start = width * (k - 1);
  if (start >= line.size()) return 0;
  return slice_value(std::string_view(line).substr(start, width));
}

std::string field_text(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::string(width - digits.size(), '0') + digits;
}

struct Seen {
  std::string save;
  std::string folder;
  int32_t level = 0;
  std::vector<int32_t> values;      // the level's fields as the reader filled them
  std::vector<int32_t> written;     // what the writer wrote
  std::vector<int32_t> read_back;
  bool kept = false;
  bool kept_after_write = false;
  bool after_end = false;
  std::string line_written;
};
Seen seen;

std::vector<int32_t*> refs(std::vector<int32_t>& values) {
  std::vector<int32_t*> r;
  for (int32_t& v : values) r.push_back(&v);
  return r;
}

void validate_and_read() {
  validate_save_file();
  seen.kept = fuzz::file_exists(seen.save);
  seen.level = saved_level();
  read_save_file(seen.level, refs(seen.values));
}

void write_and_read_back() {
  write_save_file(seen.level, refs(seen.written));
  seen.line_written = fuzz::read_file(seen.save);
  validate_save_file();
  seen.kept_after_write = fuzz::file_exists(seen.save);
  read_save_file(seen.level, refs(seen.read_back));
}

void read_another_level() {
  read_save_file(static_cast<int32_t>(static_cast<uint32_t>(seen.level) + 1), refs(seen.read_back));
  seen.after_end = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::scratch_folder() + "/Quenlit/Morvask";
  seen = Seen{};
  seen.save = folder + "/Spielstand.mvk";
  fuzz::write_file(seen.save, data, size);

  const std::string line = fuzz::first_line(data, size);
  uint32_t sum = 0;
  for (size_t k = 2; width * (k - 1) < line.size(); ++k) sum += field(line, k);
  const bool valid = sum == field(line, 1);
  const size_t line_fields = (line.size() + width - 1) / width;
  const size_t count = std::min(most_fields, (line_fields > 2 ? line_fields - 2 : 0) + 2);

  seen.values.assign(count, untouched);
  const driver::RunResult first = fuzz::run_in_game(validate_and_read);
  FUZZ_CHECK(!first.ended_by_program, "reading with the saved level ends nothing");
  FUZZ_CHECK(seen.kept == valid, valid ? "a valid file is kept" : "a wrong checksum deletes the file");
  const int32_t level = valid ? static_cast<int32_t>(field(line, 2)) : 0;
  FUZZ_CHECK(seen.level == level, "saved_level answers field 2, or 0 without a file");
  for (size_t i = 0; i < count; ++i) {
    const int32_t expected = valid ? static_cast<int32_t>(field(line, i + 3)) : untouched;
    FUZZ_CHECK(seen.values[i] == expected, "field " + std::to_string(i + 3) + " read by the rule");
  }

  // Write what was read (or, for a deleted file, the fields the line holds).
  seen.written.resize(count);
  for (size_t i = 0; i < count; ++i) seen.written[i] = static_cast<int32_t>(field(line, i + 3));
  seen.read_back.assign(count, untouched);
  const driver::RunResult second = fuzz::run_in_game(write_and_read_back);
  FUZZ_CHECK(!second.ended_by_program, "writing and reading the same level ends nothing");
  uint32_t written_sum = static_cast<uint32_t>(seen.level);
  std::string expected_line = field_text(static_cast<uint32_t>(seen.level));
  for (int32_t v : seen.written) {
    written_sum += static_cast<uint32_t>(v);
    expected_line += field_text(static_cast<uint32_t>(v));
  }
  expected_line = field_text(written_sum) + expected_line;
  FUZZ_CHECK(seen.line_written == expected_line, "the written line is the format's field texts");
  FUZZ_CHECK(seen.kept_after_write, "a written save passes the validation");
  FUZZ_CHECK(seen.read_back == seen.written, "a written save reads back unchanged");

  const std::vector<int32_t> before = seen.read_back;
  const driver::RunResult third = fuzz::run_in_game(read_another_level);
  FUZZ_CHECK(third.ended_by_program && !seen.after_end, "a save of another level ends the program");
  FUZZ_CHECK(seen.read_back == before, "no field changes before the end");
  return 0;
}
