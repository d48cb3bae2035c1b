#pragma once
// Peak memory of one piece of work: the process's resident high-water mark,
// reset when the measure starts, over the resident size at that moment.
// Freed heap is given back first, so memory kept from earlier work does not
// hide what this work takes.

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unknown.
inline long ProcStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) {
      std::istringstream in(line.substr(key.size()));
      long kb = 0;
      in >> kb;
      return kb;
    }
  return 0;
}

class TPeakMemory {
 public:
  TPeakMemory() {
    ::malloc_trim(0);
    startKb_ = ProcStatusKb("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
  }
  // The highest resident size since the start, above the size at the start.
  double PeakAboveStartMb() const { return double(ProcStatusKb("VmHWM") - startKb_) / 1024.0; }
  double StartMb() const { return double(startKb_) / 1024.0; }

 private:
  long startKb_ = 0;
};
