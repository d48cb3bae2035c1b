#pragma once
// A paint device that draws nothing and records what was drawn on it: every
// text item with its position and colour, every line with its end points
// and colour, in device pixels. Its size in pixels and in millimetres and its
// resolution are chosen by the test, so formulas can be checked exactly.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <vector>

struct TRecordedText {
  QString text;
  QPointF at;  // baseline start, device pixels
  QColor color;
  QFont font;  // as resolved for drawing: the face the system gave
};

struct TRecordedLine {
  QLineF line;
  QColor color;
};

class TRecordingPaintEngine : public QPaintEngine {
 public:
  TRecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyPen) pen_ = state.pen();
    if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    texts.push_back({item.text(), transform_.map(p), pen_.color(), item.font()});
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) this->lines.push_back({transform_.map(lines[i]), pen_.color()});
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) this->lines.push_back({transform_.map(QLineF(lines[i])), pen_.color()});
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  Type type() const override { return QPaintEngine::User; }

  std::vector<TRecordedText> texts;
  std::vector<TRecordedLine> lines;

 private:
  QPen pen_;
  QTransform transform_;
};

class TRecordingPaintDevice : public QPaintDevice {
 public:
  TRecordingPaintDevice(int width, int height, int widthMM, int heightMM, int dpi)
      : width_(width), height_(height), widthMM_(widthMM), heightMM_(heightMM), dpi_(dpi) {}
  ~TRecordingPaintDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  TRecordingPaintEngine& Engine() const { return engine_; }
  void Clear() const {
    engine_.texts.clear();
    engine_.lines.clear();
  }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      case PdmWidthMM: return widthMM_;
      case PdmHeightMM: return heightMM_;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return dpi_;
      case PdmNumColors: return 0xffffff;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  int width_, height_, widthMM_, heightMM_, dpi_;
  mutable TRecordingPaintEngine engine_;
};
