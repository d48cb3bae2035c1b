#pragma once
// A read-only window over a text or rich-text file, with printing and links.

#include <QDialog>
#include <string>

class QLabel;
class QPagedPaintDevice;
class QPushButton;
class TMyRichEdit;

class TDlgBox_TextViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_TextViewer(QWidget* owner);

  // Shows the file; a missing one is named in the viewer instead. False when
  // loading failed.
  bool LoadFile(const std::string& file);
  // Prints the whole text with the window's caption as the document title.
  void Btn_PrintRTFClick();
  // Prints to the given device (the printer of Btn_PrintRTFClick, or a test's).
  int PrintTo(QPagedPaintDevice& device);
  void MyRichEdit1URLClick(const std::string& url);

  TMyRichEdit* MyRichEdit1;
  QLabel* Label_Notes;
  QPushButton *Btn_PrintRTF, *CancelBtn;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Shows the file under the caption ("Text Viewer" when empty), modally.
bool ShowTextViewer(const std::string& file, const std::string& caption);
