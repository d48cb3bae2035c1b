#pragma once
// The shape being read ({\shp}, or an older writer's drawing object
// {\*\do}) and its text box: whether the shape's own box or picture was
// shown, so that its result for older readers (\shprslt) is not shown as
// well; its width; the name of the property whose value is being read;
// and, while a text box is read, where its paragraphs start and the
// paragraph its anchor stands in, set aside.

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

#include "controls/rtf/rtf_reader_keywords.h"
#include "controls/rtf/rtf_reader_model.h"

namespace rtf {
namespace reading {

struct GroupState;

class ShapeReader {
 public:
  // A shape of the document's text starts: nothing of it is shown yet.
  void Start() {
    shown_ = false;
    left_ = right_ = 0;
  }
  void Word(Kw kw, int n);
  void Shown() { shown_ = true; }
  bool WasShown() const { return shown_; }

  // The name of the property (\sn) whose value follows.
  void StartPropertyName() { property_.clear(); }
  void PropertyNameText(std::string_view bytes);
  bool PropertyIs(const char* name) const { return property_ == QLatin1String(name); }

  bool InTextBox() const { return boxDepth_ != 0; }
  bool TextBoxEndsAt(size_t depth) const { return boxDepth_ != 0 && boxDepth_ == depth; }
  // The box's paragraphs are read in place of the anchor's paragraph,
  // which waits aside until the box ends.
  void BeginTextBox(ReadModel& model, size_t depth);
  // The box's paragraphs become a one-cell row before the anchor's
  // paragraph, which comes back; the groups open around the shape count
  // the row. The box's last paragraph is complete.
  void EndTextBox(ReadModel& model, std::vector<GroupState>& stack);

 private:
  bool shown_ = false;
  int left_ = 0, right_ = 0;
  QString property_;
  size_t boxDepth_ = 0;
  size_t boxFirst_ = 0;
  Para boxAnchor_;
};

}  // namespace reading
}  // namespace rtf
