#pragma once
// Runs the independent package checker of tools/ on a document file.

#include <cstdio>
#include <string>

// The checker's exit status (0: well-formed; strict: anything the library
// would never write counts), with its messages in *report.
inline int DumpPackageFile(const std::string& path, std::string* report) {
  const std::string command =
      std::string("python3 " ORLUNE_SOURCE_DIR "/tools/dump_package.py --strict --quiet '") + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report->append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
