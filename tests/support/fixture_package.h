#pragma once
// Package files written byte by byte by tools/make_fixture_package, for
// documents that no setter of the library could make.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// Writes the named fixture package to path; true on success.
inline bool MakeFixture(const std::string& name, const std::string& path) {
  const std::string command = std::string(ORLUNE_PROGRAM_DIR "/tools/make_fixture_package ") + name + " '" + path + "'";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
