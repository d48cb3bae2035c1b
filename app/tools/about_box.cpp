// The about box.
#include "tools/about_box.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/config_options.h"
#include "mainform/version_text.h"
#include "platform/launcher.h"
#include "tools/help_commands.h"

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);

// The underline is also the record of the current state: Timer1Timer reads it back, so colour and
// underline must change together.
void SetLinkLook(QLabel* label, bool hot) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, hot ? kMaroon : kNavy);
  label->setPalette(palette);
  QFont font = label->font();
  font.setUnderline(hot);
  label->setFont(font);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

// The box keeps the options pointer and reads it again when a link is clicked, so the options must
// outlive the box.
TDlgBox_About::TDlgBox_About(QWidget* owner, TConfigOptions* options) : QDialog(owner), options_(options) {
  setObjectName("DlgBox_About");
  // CustomizeWindowHint turns off the default title bar buttons and only the title is asked for
  // again, so OKBtn or Esc closes the box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const QString title = ApplicationTitle(*options_);
  options_->ApplyFormFont(this);
  setWindowTitle(options_->GetLangQText("DlgBox_About.Caption", "About %s").replace("%s", title));

  ProgramIcon = MakeLabel(this, "ProgramIcon", QString());
  ProgramIcon->setPixmap(QIcon(":/orlune/mainicon.png").pixmap(32, 32));
  ProgramIcon->setFixedSize(32, 32);
  Label_ProductName = MakeLabel(this, "Label_ProductName", title);
  QFont big = Label_ProductName->font();
  big.setBold(true);
  // Scaled from the label's own font: 10 points become 14.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  Label_ProductName->setFont(big);
  Label_Version = MakeLabel(this, "Label_Version", "Version " + QString::fromStdString(VersionText()));
  Label_Copyright =
      MakeLabel(this, "Label_Copyright",
                options_->GetLangQText("DlgBox_About.Label_Copyright.Caption", QString::fromLatin1(kLegalNotice)));
  Label_Copyright->setWordWrap(true);
  Label_WebSite = MakeLabel(this, "Label_WebSite", QString::fromLatin1(kHomePageUrl));
  Label_Email = MakeLabel(this, "Label_Email", QString::fromLatin1(kSupportEmail));
  for (QLabel* link : {Label_WebSite, Label_Email}) {
    link->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the box watches the events of both links in eventFilter.
    link->installEventFilter(this);
    SetLinkLook(link, false);
  }
  OKBtn = new QPushButton(options_->GetLangQText("OKBtn", "&Close"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(ProgramIcon, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->addWidget(Label_ProductName);
  names->addWidget(Label_Version);
  head->addSpacing(8);
  head->addLayout(names, 1);
  layout->addLayout(head);
  layout->addSpacing(8);
  layout->addWidget(Label_Copyright);
  layout->addSpacing(8);
  // The alignment keeps each link at the width of its text. Stretched over the whole row, it would
  // light up and take clicks in the blank space beside it.
  layout->addWidget(Label_WebSite, 0, Qt::AlignLeft);
  layout->addWidget(Label_Email, 0, Qt::AlignLeft);
  layout->addSpacing(8);
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  // The layout holds the box at its size hint, so the user cannot resize it and longer translated
  // texts still fit.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

// Polls the global cursor position, so the links need no enter or leave events and lose their
// highlight within about one interval after the mouse has gone.
void TDlgBox_About::Timer1Timer() {
  const QPoint cursor = QCursor::pos();
  for (QLabel* link : {Label_WebSite, Label_Email}) {
    // In the label's own coordinates, a link 120 wide is hot from x = 0 to x = 120.
    const QPoint p = link->mapFromGlobal(cursor);
    // Edges included.
    const bool hot = p.x() >= 0 && p.y() >= 0 && p.x() <= link->width() && p.y() <= link->height();
    // Restyles only on a change; otherwise palette and font would be set again ten times a second.
    if (link->font().underline() != hot) SetLinkLook(link, hot);
  }
}

void TDlgBox_About::Label_WebSiteClick() { Launcher().OpenUrl(WebSiteUrl(*options_)); }

void TDlgBox_About::Label_EmailClick() { Launcher().OpenUrl(SupportMailUrl(ApplicationTitle(*options_))); }

// Acts on the release of the left button, then hands the event to the base class, so the label
// still gets its normal handling.
bool TDlgBox_About::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label_WebSite) Label_WebSiteClick();
    if (watched == Label_Email) Label_EmailClick();
  }
  return QDialog::eventFilter(watched, event);
}
