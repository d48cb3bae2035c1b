#pragma once
// A panel painted entirely by its owner: paintEvent opens a painter on the
// panel and raises OnUserPaint, during which Canvas() is that painter. No
// bevel and no caption of its own.

#include <QWidget>
#include <functional>

class QPainter;

class TWinPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TWinPaintBox(QWidget* parent = nullptr);

  std::function<void(QObject* sender)> OnUserPaint;
  // The panel's painter while OnUserPaint runs; null otherwise.
  QPainter* Canvas() const { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPainter* canvas_ = nullptr;
};
