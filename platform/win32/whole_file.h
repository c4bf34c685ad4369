#pragma once
// A file's whole contents, in one place for the program and its tests.
#include <windows.h>

#include <string>

namespace velmora {

// Every byte of an open file, from its start; false when it cannot be read.
bool read_whole_file(HANDLE file, std::string& bytes);
// The same for a file by its path, opened for reading beside writers.
bool read_whole_file(const std::wstring& path, std::string& bytes);

}  // namespace velmora
