#pragma once
// What the program's window benchmarks share: sizes from the environment, one
// private scratch folder for the run, and a main that runs them offscreen and
// removes that folder afterwards.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "common/my_string.h"
#include "common/my_tools.h"

// The seconds work takes, by the steady clock.
template <typename Work>
double Seconds(Work&& work) {
  const auto began = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// A size or repeat count a run may override ("ORLUNE_SEARCH_SCALE=0.1").
inline double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atof(text) : fallback;
}

// A fresh subfolder of the program's private temporary folder, made once.
inline const std::string& BenchFolder() {
  static const std::string folder = [] {
    TMyString path;
    MyTools::MakeTempSubfolder(path);
    return std::string(path.c_str());
  }();
  return folder;
}
inline std::string InBenchFolder(const std::string& name) { return MyTools::CombinePath(BenchFolder(), name); }

inline int RunWindowBenchmarks(int argc, char** argv, void (*registerBenchmarks)()) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  MyTools::RemoveTree(BenchFolder().c_str());
  return 0;
}
