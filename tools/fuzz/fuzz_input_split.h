#pragma once
// Splits one fuzz input into several files of a private working folder: the first two bytes
// of each cut give its length, modulo what is left, and the last file takes the rest.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_themes_input.h"

inline std::vector<std::string> WriteFuzzFiles(const std::uint8_t* data, std::size_t size,
                                               const std::vector<const char*>& names) {
  std::vector<std::string> paths;
  const std::size_t cuts = names.size() - 1;
  if (size < 2 * cuts) return paths;
  const std::uint8_t* p = data + 2 * cuts;
  std::size_t rest = size - 2 * cuts;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t n = i < cuts ? (data[2 * i] | data[2 * i + 1] << 8) % (rest + 1) : rest;
    paths.push_back(WriteFuzzInput(p, n, names[i]));
    p += n;
    rest -= n;
  }
  return paths;
}
