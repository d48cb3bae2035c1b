#pragma once
// Helpers for tests that work on package files: the fixture writer and the
// independent dump tool of tools/, run as separate programs.

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs a command line; returns its exit status and its standard output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the named fixture package to path; true on success.
inline bool MakeFixture(const std::string& name, const std::string& path) {
  return RunCommand(std::string(ORLUNE_PROGRAM_DIR "/tools/make_fixture_package ") + name + " '" + path + "'") == 0;
}

// Checks a package with the independent dump tool (strict: anything the
// library would never write counts); returns its exit status, 0 when
// well-formed, with its messages in *report.
inline int DumpPackage(const std::string& path, std::string* report, const char* options = "--strict --quiet") {
  return RunCommand(
      std::string("python3 " ORLUNE_SOURCE_DIR "/tools/dump_package.py ") + options + " '" + path + "' 2>&1", report);
}
