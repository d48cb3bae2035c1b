#pragma once
// A launcher for tests: nothing is started. Every request is recorded, and
// each returns a process that runs until the test ends it.

#include <vector>

#include "platform/launcher.h"

class TScriptedProcess : public TProcessHandle {
 public:
  bool IsRunning() const override { return running; }
  bool WaitForExit(const bool* cancel) override;
  void Finish() { running = false; }
  bool running = true;
};

class TScriptedLauncher : public TLauncher {
 public:
  struct Request {
    enum Kind { Program, Document, Url } kind;
    QString target;  // program, document path or address
    QStringList arguments;
  };

  TProcessPtr Start(const QString& program, const QStringList& arguments) override;
  TProcessPtr OpenDocument(const QString& path) override;
  bool OpenUrl(const QUrl& url) override;

  // Addresses are refused as the desktop launcher refuses them. Starts
  // fail (null / false) while set.
  bool failStarts = false;
  // Processes are born finished while set, like a program that hands the
  // file to a running copy and exits.
  bool finishAtOnce = false;
  std::vector<Request> requests;
  std::vector<std::shared_ptr<TScriptedProcess>> processes;

 private:
  TProcessPtr Make();
};
