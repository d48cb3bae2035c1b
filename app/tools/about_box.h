#pragma once
// The about box: the program's icon, name, version and legal notice, and
// its home page and support addresses as links that highlight under the
// mouse.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class TConfigOptions;

class TDlgBox_About : public QDialog {
  Q_OBJECT
 public:
  TDlgBox_About(QWidget* owner, TConfigOptions* options);

  QLabel *ProgramIcon, *Label_ProductName, *Label_Version, *Label_Copyright, *Label_WebSite, *Label_Email;
  QPushButton* OKBtn;
  QTimer* Timer1;

  // Every 100 ms: a link label under the mouse turns maroon and underlined.
  void Timer1Timer();
  void Label_WebSiteClick();
  void Label_EmailClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TConfigOptions* options_;
};
