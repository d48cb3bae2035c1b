#pragma once
// Small value records the main window keeps in its containers.

#include <string>

#include "common/dyna_data_array.h"

class QMenu;
class QWidget;

// A button of the menu bar and the popup menu it opens. Records are equal
// when the buttons are the same object, so (button, nullptr) finds the
// entry of that button.
struct _TBtnMenu {
  _TBtnMenu() = default;
  _TBtnMenu(QWidget* button, QMenu* popup) : button(button), popup(popup) {}
  bool operator==(const _TBtnMenu& other) const { return button == other.button; }

  QWidget* button = nullptr;
  QMenu* popup = nullptr;
};

// The menu bar's buttons with their popups; IndexOf compares buttons only.
class TBtnMenuList : public TDynaDataArrayBase<_TBtnMenu> {
 public:
  TBtnMenuList() : TDynaDataArrayBase<_TBtnMenu>(nullptr, 16) {}
  int IndexOf(const _TBtnMenu* value) const override {
    for (int i = 0; i < count_; ++i)
      if (data_[i] == *value) return i;
    return -1;
  }
};

// A toolbar button and the glyph bitmap file it shows, while the glyphs
// are loaded.
struct TBtnImage {
  TBtnImage(const std::string& fileName, QWidget* button) : fileName(fileName), button(button) {}
  virtual ~TBtnImage() = default;

  std::string fileName;
  QWidget* button;
};

// The window that receives the tray icon's messages and their number.
struct __TTrayIcon {
  __TTrayIcon(QWidget* window, int message) : window(window), message(message) {}

  QWidget* window;
  int message;
};
