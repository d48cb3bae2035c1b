#pragma once
// A launcher for tests: nothing is started. Every request is recorded, and
// each returns a process that runs until the test ends it.

#include <functional>
#include <vector>

#include "platform/launcher.h"

class TScriptedProcess : public TProcessHandle {
 public:
  bool IsRunning() const override { return running; }
  bool WaitForExit(const bool* cancel) override;
  void OnEnded(std::function<void()> ended) override;
  TProcessOutcome Outcome() const override;
  // Ends the program; with handedOn, as one that passed its file to a copy
  // that was already running. Waiting callbacks run from the event loop.
  void Finish(bool handedOn = false);
  // Ends the program as one that could not open its file.
  void Fail();
  bool running = true;
  TProcessOutcome outcome = TProcessOutcome::Finished;

 private:
  std::vector<std::function<void()>> listeners_;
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
  // Called with each program or document request and its process, as the
  // started program would run: it may change the file, then end the process.
  std::function<void(const Request&, TScriptedProcess&)> onStart;
  std::vector<Request> requests;
  std::vector<std::shared_ptr<TScriptedProcess>> processes;

 private:
  TProcessPtr Make();
};
