/*
 * Simulates starting programs, for tests: the launcher records each request and hands out process
 * objects whose end the test decides. End callbacks are posted to the event loop, so they need a
 * running loop to arrive.
 */
#include "platform/scripted_launcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

bool TScriptedProcess::WaitForExit(const bool* cancel) {
  if (!running) return true;
  // A nested loop lets timers and events run meanwhile, so test code can call Finish during the
  // wait. The 5 ms tick checks both conditions; false means the wait was cancelled while the
  // process still ran.
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (!running || (cancel && *cancel)) loop.quit();
  });
  tick.start();
  if (!(cancel && *cancel)) loop.exec();
  return !running;
}

void TScriptedProcess::OnEnded(std::function<void()> ended) {
  if (running)
    listeners_.push_back(std::move(ended));
  else
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(ended));
}

TProcessOutcome TScriptedProcess::Outcome() const { return running ? TProcessOutcome::Running : outcome; }

void TScriptedProcess::Finish(bool handedOn) {
  outcome = handedOn ? TProcessOutcome::ReturnedAtOnce : TProcessOutcome::Finished;
  running = false;
  for (auto& call : listeners_) QTimer::singleShot(0, QCoreApplication::instance(), std::move(call));
  listeners_.clear();
}

void TScriptedProcess::Fail() {
  Finish();
  // Set after Finish, which writes its own outcome. The callbacks are only queued by then, so they
  // already see FailedAtOnce.
  outcome = TProcessOutcome::FailedAtOnce;
}

// The caller must push its request first, since onStart receives requests.back(). A failed start
// therefore leaves a request but no process.
TProcessPtr TScriptedLauncher::Make() {
  if (failStarts) return nullptr;
  auto p = std::make_shared<TScriptedProcess>();
  if (finishAtOnce) p->Finish(true);
  processes.push_back(p);
  if (onStart) onStart(requests.back(), *p);
  return p;
}

TProcessPtr TScriptedLauncher::Start(const QString& program, const QStringList& arguments) {
  requests.push_back({Request::Program, program, arguments});
  return Make();
}

TProcessPtr TScriptedLauncher::OpenDocument(const QString& path) {
  requests.push_back({Request::Document, path, {}});
  return Make();
}

bool TScriptedLauncher::OpenUrl(const QUrl& url) {
  requests.push_back({Request::Url, url.toString(), {}});
  return !failStarts && IsWebOrMailUrl(url);
}
