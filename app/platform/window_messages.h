#pragma once
// Window messages: a TMessage record carried by a TMessageEvent. Sending
// delivers it at once (the caller reads Result), posting queues a copy for
// the event loop, so work can wait until the current event has finished.
// The codes below are those of the main window; the rich-text editor adds
// its edit codes (controls/my_rich_edit_types.h).

#include <QEvent>
#include <cstdint>

class QObject;

// One message: its code, two parameters and the answer of its handler.
struct TMessage {
  unsigned Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_DRAWCLIPBOARD = 0x0308;
constexpr unsigned WM_CHANGECBCHAIN = 0x030D;
constexpr unsigned WM_USER = 0x0400;

constexpr unsigned WM_POPUP_MENUBAR = WM_USER + 100;  // WParam: menu-bar button index
constexpr unsigned WM_APPLY_BARLAYOUT = WM_USER + 101;
constexpr unsigned WM_FIND_PREV = WM_USER + 102;  // LParam: find options
constexpr unsigned WM_FIND_NEXT = WM_USER + 103;
constexpr unsigned WM_FIND = WM_USER + 104;
constexpr unsigned WM_SAVE_CONFIG = WM_USER + 105;      // Result: 1 stored, 0 failed
constexpr unsigned WM_GOTO_FOUND = WM_USER + 106;       // LParam: found node, WParam: match
constexpr unsigned WM_UPDATE_NODESTAT = WM_USER + 107;  // LParam: outline item
constexpr unsigned WM_TRAYICON = WM_USER + 200;

constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_ABOUT = 9999;

class TMessageEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit TMessageEvent(const TMessage& message) : QEvent(EventType()), message(message) {}
  TMessage message;
};

// Delivers the message at once and returns its Result.
intptr_t SendMessage(QObject* window, unsigned msg, intptr_t wParam, intptr_t lParam);
// Queues a copy of the message; true when queued.
bool PostMessage(QObject* window, unsigned msg, intptr_t wParam, intptr_t lParam);
