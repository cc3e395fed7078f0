/*
 * Sums and sizes the data files and compares them with the expectation in use, which a test may
 * swap through an atomic pointer; when none is set, the shipped table applies.
 */
#include "shell/integrity.h"

#include <atomic>

#include "shell/integrity_table.h"

namespace {

constexpr int integrity_slot = 8;

std::atomic<const IntegrityExpectation*> override_expectation{nullptr};

Text grid_path(int n) { return "Levels\\" + format_decimal(n) + ".mvk"; }
Text picture_path(int n) { return "Grafiken\\" + format_decimal(n) + ".png"; }

}  // namespace

const IntegrityExpectation& integrity_expectation() {
  // Acquire pairs with the release store below, so a reader sees the whole expectation that was
  // filled in before it was installed.
  const IntegrityExpectation* chosen = override_expectation.load(std::memory_order_acquire);
  return chosen ? *chosen : shipped_integrity;
}

void use_integrity_expectation(const IntegrityExpectation* expectation) {
  override_expectation.store(expectation, std::memory_order_release);
}

bool grid_file_byte_sum(int slot, const Text& path, int32_t& sum) {
  if (!open_for_reading(slot, path)) return false;
  uint32_t total = 0;
  while (!at_end_of_file(slot)) {
    const Text line = read_text_line(slot);
    for (unsigned char c : line) total += c;
  }
  close_file_slot(slot);
  sum = static_cast<int32_t>(total);
  return true;
}

bool data_files_intact() {
  const IntegrityExpectation& expected = integrity_expectation();
  // Returns false at the first grid file that cannot be opened or differs, before any picture is
  // sized.
  for (int n = 1; n <= 4; ++n) {
    int32_t sum = 0;
    if (!grid_file_byte_sum(integrity_slot, grid_path(n), sum)) return false;
    if (sum != expected.grid_sums[n - 1]) return false;
  }
  for (int i = 0; i < integrity_picture_count; ++i)
    if (query_file_size(picture_path(integrity_pictures[i])) != expected.picture_sizes[i])
      return false;
  return true;
}
