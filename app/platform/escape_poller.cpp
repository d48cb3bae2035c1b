#include "platform/escape_poller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <vector>

namespace {

bool IsUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: return true;
    case QEvent::Close:
      // The window manager's close button; the program's own closes pass.
      return event->spontaneous();
    default: return false;
  }
}

// The top-level widget an event for watched goes to: input reaches a window
// first as a QWindow event, then as a widget event.
QWidget* TargetWindow(QObject* watched) {
  if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window();
  if (watched->isWindowType()) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == watched) return top;
  }
  return nullptr;
}

// A modal dialog opened during the operation, or a popup it opened,
// keeps its input.
bool BelongsToActiveModal(QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !window) return false;
  for (QWidget* w = window; w; w = w->parentWidget())
    if (w == modal) return true;
  return false;
}

class TInputFilter : public QObject {
 public:
  bool TakeEscape(QWidget* window) {
    for (auto it = pressed_.begin(); it != pressed_.end(); ++it) {
      if (!window || *it == window) {
        pressed_.erase(it);
        return true;
      }
    }
    return false;
  }
  void Forget() { pressed_.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsUserInput(event)) return false;
    QWidget* window = TargetWindow(watched);
    if (BelongsToActiveModal(window)) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      pressed_.push_back(window);
    return true;
  }

 private:
  std::vector<QPointer<QWidget>> pressed_;
};

int blockDepth = 0;
TInputFilter* filter = nullptr;

using TSteadyClock = std::chrono::steady_clock;
// When the Qt poller last passed over the events; the epoch makes the first
// poll under a new input block due at once.
TSteadyClock::time_point lastPass{};

class TQtEscapePoller : public TEscapePoller {
 public:
  bool PeekEscapeKey(QWidget* window) override {
    TUserInputBlock block;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPass = TSteadyClock::now();
    return filter && filter->TakeEscape(window);
  }

  bool PollDue() override { return TSteadyClock::now() - lastPass >= std::chrono::milliseconds(kPollIntervalMs); }
};

TQtEscapePoller qtPoller;
TEscapePoller* installedPoller = nullptr;

}  // namespace

TUserInputBlock::TUserInputBlock() {
  if (blockDepth == 0) lastPass = {};
  if (blockDepth++ == 0 && QCoreApplication::instance()) {
    filter = new TInputFilter;
    QCoreApplication::instance()->installEventFilter(filter);
  }
}

TUserInputBlock::~TUserInputBlock() {
  if (--blockDepth == 0 && filter) {
    delete filter;  // removes itself from the application's filters
    filter = nullptr;
  }
}

bool TUserInputBlock::Active() { return blockDepth > 0; }

TEscapePoller& EscapePoller() { return installedPoller ? *installedPoller : qtPoller; }

TEscapePoller* SetEscapePoller(TEscapePoller* poller) {
  TEscapePoller* previous = installedPoller;
  installedPoller = poller;
  return previous;
}

bool PeekEscapeKey(QWidget* window, QWidget* handle) {
  QWidget* target = handle ? handle : window;
  return EscapePoller().PeekEscapeKey(target ? target->window() : nullptr);
}

bool EscapePollDue() { return EscapePoller().PollDue(); }
