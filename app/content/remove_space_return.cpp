/*
 * Removes chosen blanks and carriage returns from a text, and lets the user choose which in a
 * dialog. RemoveSpaceReturn is a plain function of its text and options and runs the chosen steps
 * one after another, each on the result of the one before. The dialog starts from one set of
 * options shared by the whole program and writes its check boxes back there on OK, so the next
 * dialog opens with the same choice.
 */
#include "content/remove_space_return.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "foundation/config_options.h"
#include "platform/caption_width.h"

namespace {

// Covers the space, the tab, the line feed and the other codes up to 32; a no-break space (160) is
// kept.
bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Each line (cut at every carriage return, an empty rest after the last one
// dropped) trimmed at one end, joined again with no break after the last.
QString TrimLines(const QString& text, bool atStart) {
  // "a\rb\r" splits into "a", "b" and an empty rest; the rest is dropped and the join gives
  // "a\rb". One empty entry at most is dropped, so "a\r\r" gives "a\r".
  QStringList lines = text.split(QLatin1Char('\r'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (atStart) {
      // A line of nothing but blanks becomes empty but stays in the list, so its line break
      // survives the join.
      qsizetype i = 0;
      while (i < line.size() && IsBlankOrControl(line.at(i))) ++i;
      line.remove(0, i);
    } else {
      qsizetype n = line.size();
      while (n > 0 && IsBlankOrControl(line.at(n - 1))) --n;
      line.truncate(n);
    }
  }
  return lines.join(QLatin1Char('\r'));
}

// Every run of the character becomes one.
QString CollapseRuns(const QString& text, QChar c) {
  QString out;
  out.reserve(text.size());
  // A character is skipped when it is c and the result already ends in c; other characters pass
  // unchanged, repeated or not.
  for (QChar ch : text)
    if (ch != c || out.isEmpty() || out.back() != c) out += ch;
  return out;
}

QString Lang(const QString& key, const QString& current) {
  return ConfigOptions.GetLangQText(key.toUtf8().constData(), current);
}

}  // namespace

// With the default options "  a\r  \r b\r" is first trimmed to "a\r\rb" and then collapsed to
// "a\rb". Trimming has to come before the returns are collapsed, because it turns lines of blanks
// into empty ones.
QString RemoveSpaceReturn(const QString& text, const TRemoveSpaceReturnOptions& o) {
  QString s = text;
  if (o.allSpaces) s.remove(QLatin1Char(' '));
  if (o.leadingSpaces) s = TrimLines(s, true);
  if (o.tailingSpaces) s = TrimLines(s, false);
  if (o.extraSpaces) s = CollapseRuns(s, QLatin1Char(' '));
  // After this step the next one finds no returns left to collapse, so allReturns outweighs
  // extraReturns.
  if (o.allReturns) s.remove(QLatin1Char('\r'));
  if (o.extraReturns) s = CollapseRuns(s, QLatin1Char('\r'));
  return s;
}

// Hands out a reference to the one shared set, so an assignment through it changes what later
// dialogs start with. Not guarded for use from several threads.
TRemoveSpaceReturnOptions& RememberedRemoveSpaceReturnOptions() {
  static TRemoveSpaceReturnOptions options;
  return options;
}

TDlgBox_RemoveSpaceReturn::TDlgBox_RemoveSpaceReturn(QWidget* owner) : QDialog(owner) {
  setObjectName("DlgBox_RemoveSpaceReturn");
  setWindowTitle(Lang("DlgBox_RemoveSpaceReturn.Caption", " Remove special"));
  KeepCaptionWhole(this);
  auto* layout = new QVBoxLayout(this);
  // The name serves both as object name and as the middle of the language key, as in
  // "DlgBox_RemoveSpaceReturn.GroupBox_Spaces.Caption".
  auto group = [&](const char* name, const char* caption) {
    auto* box = new QGroupBox(Lang(QStringLiteral("DlgBox_RemoveSpaceReturn.%1.Caption").arg(name), caption), this);
    box->setObjectName(name);
    box->setLayout(new QVBoxLayout);
    layout->addWidget(box);
    return box;
  };
  auto check = [&](QGroupBox* box, const char* name, const char* caption) {
    auto* c = new QCheckBox(Lang(QStringLiteral("DlgBox_RemoveSpaceReturn.%1.Caption").arg(name), caption), box);
    c->setObjectName(name);
    box->layout()->addWidget(c);
    return c;
  };
  // Qt takes a single & in a group title as a shortcut mark; the doubled one shows as "Spaces &
  // Tabs".
  QGroupBox* spaces = group("GroupBox_Spaces", " Spaces && Tabs ");
  CheckBox_AllSpaces = check(spaces, "CheckBox_AllSpaces", "All Spaces");
  CheckBox_LeadingSpaces = check(spaces, "CheckBox_LeadingSpaces", "Leading Spaces");
  CheckBox_TailingSpaces = check(spaces, "CheckBox_TailingSpaces", "Trailing Spaces");
  CheckBox_ExtraSpaces = check(spaces, "CheckBox_ExtraSpaces", "Extra Spaces");
  QGroupBox* returns = group("GroupBox_Returns", " Returns ");
  CheckBox_AllReturns = check(returns, "CheckBox_AllReturns", "All Returns");
  CheckBox_ExtraReturns = check(returns, "CheckBox_ExtraReturns", "Extra Returns");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Ok)->setText(Lang("OKBtn", "OK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  buttons->button(QDialogButtonBox::Cancel)->setText(Lang("CancelBtn", "Cancel"));
  layout->addWidget(buttons);
  // OKBtnClick stores the options but does not close the dialog, so accept() follows it here.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const TRemoveSpaceReturnOptions& o = RememberedRemoveSpaceReturnOptions();
  CheckBox_AllSpaces->setChecked(o.allSpaces);
  CheckBox_LeadingSpaces->setChecked(o.leadingSpaces);
  CheckBox_TailingSpaces->setChecked(o.tailingSpaces);
  CheckBox_ExtraSpaces->setChecked(o.extraSpaces);
  CheckBox_AllReturns->setChecked(o.allReturns);
  CheckBox_ExtraReturns->setChecked(o.extraReturns);
}

TRemoveSpaceReturnOptions TDlgBox_RemoveSpaceReturn::Options() const {
  TRemoveSpaceReturnOptions o;
  o.allSpaces = CheckBox_AllSpaces->isChecked();
  o.leadingSpaces = CheckBox_LeadingSpaces->isChecked();
  o.tailingSpaces = CheckBox_TailingSpaces->isChecked();
  o.extraSpaces = CheckBox_ExtraSpaces->isChecked();
  o.allReturns = CheckBox_AllReturns->isChecked();
  o.extraReturns = CheckBox_ExtraReturns->isChecked();
  return o;
}

// Cancel does not come through here, so the options remembered before stay in force.
void TDlgBox_RemoveSpaceReturn::OKBtnClick() { RememberedRemoveSpaceReturnOptions() = Options(); }
