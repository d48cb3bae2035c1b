/*
 * Wraps each message in a TMessageEvent of one event type, registered on first use: a sent event
 * lives on the stack, a posted one on the heap.
 */
#include "platform/window_messages.h"

#include <QCoreApplication>

QEvent::Type TMessageEvent::EventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

intptr_t SendMessage(QObject* window, unsigned msg, intptr_t wParam, intptr_t lParam) {
  if (!window) return 0;
  TMessageEvent event(TMessage{msg, wParam, lParam, 0});
  QCoreApplication::sendEvent(window, &event);
  return event.message.Result;
}

bool PostMessage(QObject* window, unsigned msg, intptr_t wParam, intptr_t lParam) {
  if (!window) return false;
  // The event queue takes ownership and deletes the event after delivery.
  QCoreApplication::postEvent(window, new TMessageEvent(TMessage{msg, wParam, lParam, 0}));
  return true;
}
