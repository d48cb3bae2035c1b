#include "platform/scripted_launcher.h"

#include <QEventLoop>
#include <QTimer>

bool TScriptedProcess::WaitForExit(const bool* cancel) {
  if (!running) return true;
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

TProcessPtr TScriptedLauncher::Make() {
  if (failStarts) return nullptr;
  auto p = std::make_shared<TScriptedProcess>();
  p->running = !finishAtOnce;
  processes.push_back(p);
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
