/*
 * Checks that UseQtTranslations changes the language of Qt's own texts, as seen on a real message
 * box and in one string of the file dialog. Each row switches the locale and then lets AskAndLook
 * open a box and read its buttons. The language holds for the whole application, so a row starts
 * from what the last one left, and the test ends by resetting it.
 */
#include "platform/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/qt_prompt_service.h"
#include "support/widget_shots.h"

namespace {

struct TShownButtons {
  QString yes, no, cancel;
};

// A real question box of the program, its buttons read and the box
// rendered while it is up, then answered with Cancel.
TShownButtons AskAndLook(const QString& shot) {
  TShownButtons shown;
  // Queued before the box opens, because MessageBox returns only once it is answered. The timer
  // fires in the box's own loop and fills shown, which is still alive then.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no message box";
      return;
    }
    shown = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text(),
             box->button(QMessageBox::Cancel)->text()};
    if (!shot.isEmpty()) box->grab().save(ScreenshotPath(shot));
    box->button(QMessageBox::Cancel)->click();
  });
  TQtPromptService prompts;
  EXPECT_EQ(prompts.MessageBox("The document was modified. Do you want to save the modifications before close?",
                               "Orlune", MB_YESNOCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  return shown;
}

}  // namespace

TEST(QtTranslations, StandardButtonsAndFileDialogsSpeakTheLanguage) {
  const struct {
    const char* locale;
    bool installed;
    const char *yes, *no, *cancel;
    const char* shot;
  } cases[] = {
      {"de", true, "&Ja", "&Nein", "Abbrechen", "qt_texts_de.png"},
      {"fr_FR", true, "&Oui", "&Non", "Annuler", ""},
      {"", false, "&Yes", "&No", "Cancel", ""},    // back to English
      {"xx", false, "&Yes", "&No", "Cancel", ""},  // no such language
      {"de_AT", true, "&Ja", "&Nein", "Abbrechen", ""},
      {"en_GB", false, "&Yes", "&No", "Cancel", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UseQtTranslations(c.locale), c.installed) << c.locale;
    // The locale is reported as it was asked for: "de_AT" stays "de_AT" although its texts are the
    // German ones.
    EXPECT_EQ(QtTranslationsLocale(), c.installed ? QString(c.locale) : QString()) << c.locale;
    const TShownButtons shown = AskAndLook(c.shot);
    EXPECT_EQ(shown.yes, c.yes) << c.locale;
    EXPECT_EQ(shown.no, c.no) << c.locale;
    EXPECT_EQ(shown.cancel, c.cancel) << c.locale;
    // Without a translation translate() gives back the source text, so a difference means one is
    // installed.
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_EQ(lookIn != "Look in:", c.installed) << c.locale << " " << lookIn.toStdString();
  }
  UseQtTranslations(QString());
}
