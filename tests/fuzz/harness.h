// What the fuzz targets share: a scratch folder for the files they write, a scripted
// run to call the game's file code in, and a check that stops the run with a message.
//
// Each target defines LLVMFuzzerTestOneInput. Built with clang and libFuzzer
// (MORVASK_FUZZ) it is fuzzed; in the ordinary builds replay_main.cpp runs it over its
// seed corpus as a plain test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/driver.h"

namespace fuzz {

// Stops the process (libFuzzer keeps the input that did it) when a rule does not hold.
#define FUZZ_CHECK(condition, what)                                   \
  do {                                                                \
    if (!(condition)) ::fuzz::fail(__FILE__, __LINE__, #condition, what); \
  } while (0)
[[noreturn]] void fail(const char* file, int line, const char* condition, const std::string& what);

// A folder of this process for the files one input needs (in memory when the machine
// has /dev/shm), made on first use.
const std::string& scratch_folder();

void write_file(const std::string& path, const uint8_t* data, size_t size);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Runs body in the scripted driver with the scratch folder as the data and the
// application-data folder. The run ends when body returns (ended_by_program false) or
// when the game ends (true).
driver::RunResult run_in_game(void (*body)());

// The first line of bytes: it ends at LF, CR, CR LF, a NUL byte or the end.
std::string first_line(const uint8_t* data, size_t size);

}  // namespace fuzz
