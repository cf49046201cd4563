// kvn_file_head: the start of a file, read with a bound, for the readers of
// files that come from outside the program: they take no more than they may
// hold, and the one byte past the bound tells them the file is too large.
//
// Any thread: no state.
#pragma once
#include <cstddef>
#include <string>

// Reads at most max_bytes + 1 bytes from the start of the file at
// utf8_path into bytes, growing bytes only as far as the file goes. False
// (bytes empty) when the file cannot be opened or read.
bool read_file_head(const std::string& utf8_path, std::size_t max_bytes, std::string& bytes);
