// Numbered file slots, paths and the environment.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/internal.h"

namespace plat {

std::string working_dir;
std::string appdata_dir;

namespace {
constexpr int kSlots = 256;
std::mutex file_mutex;
std::array<FILE*, kSlots> slots{};

FILE* slot_file(int slot) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return slots[slot];
}

bool is_directory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads one line: it ends at LF, CR, CR LF, a NUL byte or the end of the file.
Text read_line(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  FILE* f = slot_file(slot);
  Text line;
  if (!f) return line;
  for (;;) {
    int c = std::getc(f);
    if (c == EOF || c == '\n' || c == '\0') break;
    if (c == '\r') {
      int d = std::getc(f);
      if (d != '\n' && d != EOF) std::ungetc(d, f);
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  return line;
}

std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

std::string host_path(const std::string& game_path) {
  std::string p = game_path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] != '/' && !working_dir.empty()) p = working_dir + "/" + p;
  return p;
}

bool read_whole_file(const std::string& game_path, std::vector<uint8_t>& out) {
  out.clear();
  std::string host = host_path(game_path);
  if (is_directory(host)) return false;
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void close_all_files() {
  std::lock_guard<std::mutex> lock(file_mutex);
  for (FILE*& f : slots) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}

}  // namespace plat

using namespace plat;

int open_for_reading(int slot, const Text& path) {
  if (slot < 0 || slot >= kSlots) return 0;
  close_file_slot(slot);
  std::string host = host_path(path);
  if (is_directory(host)) return 0;
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return 0;
  std::lock_guard<std::mutex> lock(file_mutex);
  slots[slot] = f;
  return 1;
}

int create_for_writing(int slot, const Text& path) {
  if (slot < 0 || slot >= kSlots) return 0;
  close_file_slot(slot);
  std::string host = host_path(path);
  if (is_directory(host)) return 0;
  FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return 0;
  std::lock_guard<std::mutex> lock(file_mutex);
  slots[slot] = f;
  return 1;
}

Text read_text_line(int slot) { return read_line(slot); }
Text read_byte_line(int slot) { return read_line(slot); }

int at_end_of_file(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  FILE* f = slot_file(slot);
  if (!f) return 1;
  int c = std::getc(f);
  if (c == EOF) return 1;
  std::ungetc(c, f);
  return 0;
}

int write_text(int slot, const Text& text) {
  std::lock_guard<std::mutex> lock(file_mutex);
  FILE* f = slot_file(slot);
  if (!f) return 0;
  if (text.empty()) return 1;
  return std::fwrite(text.data(), 1, text.size(), f) == text.size() ? 1 : 0;
}

void close_file_slot(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  if (slot < 0 || slot >= kSlots || !slots[slot]) return;
  std::fclose(slots[slot]);
  slots[slot] = nullptr;
}

int64_t query_file_size(const Text& path) {
  struct stat st;
  if (::stat(host_path(path).c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return -2;
  return static_cast<int64_t>(st.st_size);
}

int make_directory(const Text& path) {
  std::string host = strip_trailing_slashes(host_path(path));
  return ::mkdir(host.c_str(), 0755) == 0 ? 1 : 0;
}

int remove_file(const Text& path) {
  std::string host = host_path(path);
  if (is_directory(host)) return 0;
  return ::unlink(host.c_str()) == 0 ? 1 : 0;
}

int rename_file(const Text& from, const Text& to) {
  return std::rename(host_path(from).c_str(), host_path(to).c_str()) == 0 ? 1 : 0;
}

Text read_env_var(const Text& name) {
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "appdata") {
    if (mode == Mode::Scripted && !appdata_dir.empty()) return appdata_dir;
    const char* v = std::getenv("APPDATA");
    if (v && *v) return v;
    v = std::getenv("XDG_DATA_HOME");
    if (v && *v) return v;
    v = std::getenv("HOME");
    if (v && *v) return std::string(v) + "/.local/share";
    return {};
  }
  const char* v = std::getenv(name.c_str());
  return v ? Text(v) : Text();
}
