#pragma once
// Esc polling for long operations. Qt cannot look into the window system's
// queue without dispatching it, so while a long operation runs an
// application-wide event filter swallows the user's input to every window
// (keys, mouse, wheel, drags, a close from the window manager) and records
// each Esc press with the window it was aimed at; polling handles the waiting
// events (repaints and timers run) and reports a recorded Esc. Only a modal
// dialog opened during the operation (a password prompt) gets its input.
// Unlike a peek into the native queue, a key pressed before Esc does not hide
// the Esc.

class QWidget;

// Blocks user input and records Esc for its lifetime. Blocks nest; the
// filter is removed, and recorded presses are dropped, when the last ends.
class TUserInputBlock {
 public:
  TUserInputBlock();
  ~TUserInputBlock();
  TUserInputBlock(const TUserInputBlock&) = delete;
  TUserInputBlock& operator=(const TUserInputBlock&) = delete;

  // True while at least one block lives.
  static bool Active();
};

// The source of PeekEscapeKey's answers: the Qt poller in the program, a
// scripted one in tests.
class TEscapePoller {
 public:
  virtual ~TEscapePoller() = default;
  // True when Esc was pressed for window (null: any window) since the last
  // poll that reported it; the press is consumed.
  virtual bool PeekEscapeKey(QWidget* window) = 0;
  // True when a poll is worth its cost now. A pass over the waiting events
  // costs far more than a small step of a walk, so walks over many small
  // steps poll (and repaint their progress) only when this says so. The Qt
  // poller answers true for the first poll under an input block and then at
  // most every kPollInterval of wall time; scripted pollers always do, so
  // they count every step.
  virtual bool PollDue() { return true; }
};

// The least wall time between two passes over the waiting events that
// PollDue allows: short enough that Esc and repaints feel immediate.
inline constexpr int kPollIntervalMs = 50;

// The poller in use: the one installed last, else the Qt poller.
TEscapePoller& EscapePoller();
// Installs a poller (not owned); null goes back to the Qt poller. Returns
// the poller that was installed before.
TEscapePoller* SetEscapePoller(TEscapePoller* poller);

class TScopedEscapePoller {
 public:
  explicit TScopedEscapePoller(TEscapePoller& poller) : previous_(SetEscapePoller(&poller)) {}
  ~TScopedEscapePoller() { SetEscapePoller(previous_); }
  TScopedEscapePoller(const TScopedEscapePoller&) = delete;
  TScopedEscapePoller& operator=(const TScopedEscapePoller&) = delete;

 private:
  TEscapePoller* previous_;
};

// The abort test of long operations: true when Esc was pressed for the
// window of handle, or of window when handle is null. The Qt poller handles
// the waiting events first, under an input block of its own when the caller
// holds none, so no user command runs inside the operation.
bool PeekEscapeKey(QWidget* window, QWidget* handle = nullptr);

// The installed poller's PollDue.
bool EscapePollDue();
