#include "foundation/lang_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config_options.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/qt_prompt_service.h"
#include "platform/qt_translations.h"
#include "support/widget_shots.h"
#include "support/fake_desktop.h"

namespace {

class LangTexts : public ::testing::Test {
 protected:
  LangTexts() { options_.programFolder = dir_.path().toStdString() + "/"; }
  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // Reads a configuration that names the language abbr.
  void ReadConfigWithLanguage(const std::string& abbr) {
    WriteFile("ventrel.ini", "Language.abbr3\t\t=" + abbr);
    ASSERT_TRUE(options_.LoadConfigFile(Path("ventrel.ini").c_str()));
  }

  QTemporaryDir dir_;
  TConfigOptions options_;
};

TEST_F(LangTexts, LanguageFileChangesTheTexts) {
  WriteFile("DEU.lcf",
            ".Prompt.FileNotExist\t\t=Datei fehlt!\r\n"
            ".Prompt.Empty\t\t=\r\n"
            ".Prompt.Blanks\t\t=   \r\n"
            ".mainform.panel_pathbar.caption\t\t=Pfad");
  EXPECT_EQ(options_.GetLangText("Prompt.FileNotExist", "File is missing!"), "File is missing!");
  ReadConfigWithLanguage("DEU");
  EXPECT_EQ(options_.GetLangText("Prompt.FileNotExist", "File is missing!"), "Datei fehlt!");
  EXPECT_EQ(options_.GetLangText("Prompt.Empty", "Default"), "Default");  // an empty text gives the default
  EXPECT_EQ(options_.GetLangText("Prompt.Blanks", "Default"), "   ");     // blanks are a text
  EXPECT_EQ(options_.GetLangText("Prompt.Missing", "Default"), "Default");
  EXPECT_EQ(options_.GetLangText("MainForm.Panel_PathBar.Caption", "Path"), "Pfad");  // whatever the case
  EXPECT_EQ(options_.GetLangText("Prompt. File Not\tExist", ""), "Datei fehlt!");     // blanks are no part of keys
  EXPECT_EQ(options_.GetLangQText("Prompt.FileNotExist", "x"), QString("Datei fehlt!"));

  // A configured language without a file leaves no texts at all.
  ReadConfigWithLanguage("FRA");
  EXPECT_EQ(options_.GetLangText("Prompt.FileNotExist", "File is missing!"), "File is missing!");
}

// Texts are kept once asked for; loading another language file must show
// its texts through every getter, and a key the old file lacked must not
// stay on its default.
TEST_F(LangTexts, TextsAskedBeforeALanguageChangeAreNotKept) {
  WriteFile("DEU.lcf", ".Title\t\t=Anhang\r\n.Count\t\t=%d Anh\u00e4nge");
  WriteFile("FRA.lcf", ".Title\t\t=Pi\u00e8ce jointe\r\n.Count\t\t=%d pi\u00e8ces\r\n.Only\t\t=Seul");
  struct Step {
    const char* abbr;
    const char *title, *count, *only;
  };
  const Step steps[] = {
      {"DEU", "Anhang", "%d Anh\u00e4nge", "Alone"},
      {"FRA", "Pi\u00e8ce jointe", "%d pi\u00e8ces", "Seul"},
      {"ENU", "Attachment", "%d attachments", "Alone"},  // no file: the defaults
      {"DEU", "Anhang", "%d Anh\u00e4nge", "Alone"},
  };
  for (const Step& step : steps) {
    ReadConfigWithLanguage(step.abbr);
    for (int ask = 0; ask < 2; ++ask) {  // the second answer comes from what was kept
      EXPECT_EQ(options_.GetLangQText("Title", "Attachment"), QString::fromUtf8(step.title)) << step.abbr;
      EXPECT_EQ(options_.GetLangText("Title", "Attachment"), step.title) << step.abbr;
      EXPECT_EQ(options_.GetLangFormat("Count", "%d attachments"), step.count) << step.abbr;
      EXPECT_EQ(options_.GetLangText("Only", "Alone"), step.only) << step.abbr;
    }
  }
  // The same key asked with another default gives that default.
  EXPECT_EQ(options_.GetLangFormat("Missing", "%d a"), "%d a");
  EXPECT_EQ(options_.GetLangFormat("Missing", "%s b"), "%s b");
}

TEST_F(LangTexts, LanguageNameIsAPlainName) {
  WriteFile("DEU.lcf", ".Key\t\t=Deutsch");
  ReadConfigWithLanguage("DEU");
  ASSERT_EQ(options_.GetLangText("Key", "English"), "Deutsch");
  // A name that would reach another folder loads nothing; the texts stay.
  QDir(dir_.path()).mkdir("sub");
  WriteFile("sub/evil.lcf", ".Key\t\t=Evil");
  for (const char* abbr : {"sub/evil", "../x", "..", "/etc/passwd"}) {
    ReadConfigWithLanguage(abbr);
    EXPECT_EQ(options_.GetLangText("Key", "English"), "Deutsch") << abbr;
  }
  EXPECT_TRUE(TConfigOptions::IsPlainLanguageName("ENU"));
  EXPECT_FALSE(TConfigOptions::IsPlainLanguageName(""));
  EXPECT_FALSE(TConfigOptions::IsPlainLanguageName("a\\b"));
}

TEST_F(LangTexts, TranslatedFormatNeedsTheSameConversions) {
  WriteFile("XXX.lcf",
            ".Good\t\t=%d Dateien in %s (100%%)\r\n"
            ".Swapped\t\t=%s: %d\r\n"
            ".Fewer\t\t=%d Dateien\r\n"
            ".Writes\t\t=%d %s%n\r\n"
            ".Wider\t\t=%ld %s\r\n"
            ".Star\t\t=%*d %s");
  ReadConfigWithLanguage("XXX");
  const char* def = "%d files in %s";
  EXPECT_EQ(options_.GetLangFormat("Good", def), "%d Dateien in %s (100%%)");
  for (const char* key : {"Swapped", "Fewer", "Writes", "Wider", "Star", "Missing"})
    EXPECT_EQ(options_.GetLangFormat(key, def), def) << key;
  EXPECT_FALSE(FormatConversions("100%"));
  EXPECT_FALSE(FormatConversions("%1$s"));
  EXPECT_EQ(FormatConversions("%-8.3f|%%|%lu"), (std::vector<std::string>{"f", "lu"}));
}

TEST_F(LangTexts, FilledFormatsPutValuesInAsTheyAre) {
  WriteFile("XXX.lcf", ".Two\t\t=' %s ' in ' %s ' ist kaputt\r\n.Bad\t\t=%d %s");
  ReadConfigWithLanguage("XXX");
  // A title holding "%s" stays as it is, and the next value goes where the
  // format has its next "%s".
  EXPECT_EQ(options_.GetLangFilled("Two", "' %s ' in ' %s ' is damaged", {"100%s off", "/a.ozt"}),
            "' 100%s off ' in ' /a.ozt ' ist kaputt");
  EXPECT_EQ(options_.GetLangFilled("Bad", "%s of %s", {"a", "b"}), "a of b");
  EXPECT_EQ(options_.GetLangFilled("Missing", "%s and %s", {"one"}), "one and %s");
}

TEST_F(LangTexts, DropDownCaptions) {
  WriteFile("XXX.lcf", ".Dlg.Combo.Items\t\t=Eins,,Drei,Vier");
  ReadConfigWithLanguage("XXX");
  using V = std::vector<std::string>;
  EXPECT_EQ(options_.GetLangCaptions("Dlg.Combo.Items", {"One", "Two", "Three"}), (V{"Eins", "Two", "Drei"}));
  EXPECT_EQ(options_.GetLangCaptions("Dlg.Other", {"One"}), V{"One"});
}

TEST_F(LangTexts, FormFont) {
  struct {
    const char* file;
    const char* family;
    int points;
  } cases[] = {
      {".FormFontName\t\t=Courier\r\n.FormFontSize\t\t=7", "Courier", 7},
      {".FormFontSize\t\t=6", "Keep", 11},  // 6 and below are not applied
      {".FormFontName\t\t=", "Keep", 8},    // a missing size means 8
  };
  for (const auto& c : cases) {
    WriteFile("XXX.lcf", c.file);
    ReadConfigWithLanguage("XXX");
    QWidget form;
    QFont start("Keep");
    start.setPointSize(11);
    form.setFont(start);
    EXPECT_TRUE(options_.ApplyFormFont(&form));
    EXPECT_EQ(form.font().family(), QString(c.family)) << c.file;
    EXPECT_EQ(form.font().pointSize(), c.points) << c.file;
  }
  EXPECT_TRUE(options_.ApplyFormFont(nullptr));
}

// Language files live beside the program, in the user's data folder and in
// the system data folders; the user's own file wins over the program's,
// the program's over the system's.
TEST_F(LangTexts, LanguageFilesAreFoundInTheDataFolders) {
  TFakeDesktop desktop;
  const struct {
    std::vector<std::pair<std::string, std::string>> files;  // folder, text of Key
    const char* shown;
  } cases[] = {
      {{{"home", "Heim"}}, "Heim"},
      {{{"sys", "System"}}, "System"},
      {{{"program", "Programm"}, {"sys", "System"}}, "Programm"},
      {{{"home", "Heim"}, {"program", "Programm"}, {"sys", "System"}}, "Heim"},
      {{}, "English"},
  };
  for (const auto& c : cases) {
    for (const char* folder : {"home/orlune", "sys/orlune"}) QDir(desktop.Path(folder)).removeRecursively();
    QFile::remove(QString::fromStdString(Path("DEU.lcf")));
    for (const auto& [folder, text] : c.files) {
      const std::string line = ".Key\t\t=" + text;
      if (folder == "program") {
        WriteFile("DEU.lcf", line);
      } else {
        QDir().mkpath(desktop.Path(QString::fromStdString(folder + "/orlune")));
        ASSERT_TRUE(desktop.Write(QString::fromStdString(folder + "/orlune/DEU.lcf"), QByteArray::fromStdString(line)));
      }
    }
    ReadConfigWithLanguage("DEU");
    EXPECT_EQ(options_.GetLangText("Key", "English"), c.shown) << c.shown;
  }
  // A file a Linux editor wrote, LF line ends and all, loads whole.
  WriteFile("DEU.lcf", ".One\t\t=Eins\n.Two\t\t=Zwei\n.Three\t\t=Drei\n");
  ReadConfigWithLanguage("DEU");
  EXPECT_EQ(options_.GetLangText("One", ""), "Eins");
  EXPECT_EQ(options_.GetLangText("Three", ""), "Drei");
}

// Qt's own texts follow the language file that was loaded, and go back to
// English when the configured language has no file.
TEST_F(LangTexts, QtTextsFollowTheLanguageFile) {
  WriteFile("DEU.lcf",
            ".Prompt.SaveModificationOrNot\t\t=Das Dokument wurde ge\u00e4ndert. Wollen Sie die \u00c4nderungen vor "
            "dem Schlie\u00dfen speichern?");
  WriteFile("pt_BR.lcf", ".Key\t\t=Portugu\u00eas");
  const struct {
    const char* abbr;
    const char* qtLocale;
    const char* yes;
  } steps[] = {{"DEU", "de_DE", "&Ja"}, {"FRA", "", "&Yes"}, {"pt_BR", "pt_BR", "&Sim"}, {"ENU", "", "&Yes"}};
  for (const auto& step : steps) {
    ReadConfigWithLanguage(step.abbr);
    EXPECT_EQ(QtTranslationsLocale(), QString(step.qtLocale)) << step.abbr;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(step.yes)) << step.abbr;
  }
  // The close question as the program asks it, in German throughout.
  ReadConfigWithLanguage("DEU");
  QString yes, no;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    yes = box->button(QMessageBox::Yes)->text();
    no = box->button(QMessageBox::No)->text();
    box->grab().save(ScreenshotPath("language_file_de_question.png"));
    box->button(QMessageBox::Cancel)->click();
  });
  TQtPromptService prompts;
  TScopedPromptService scoped(prompts);
  EXPECT_EQ(ShowAppMessageBox(options_.GetLangQText("Prompt.SaveModificationOrNot",
                                                    "The document was modified. Do you want to save the "
                                                    "modifications before close?"),
                              MB_YESNOCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_EQ(yes, "&Ja");
  EXPECT_EQ(no, "&Nein");
  UseQtTranslations(QString());
}

TEST(LanguageAbbr, LocaleOfTheLanguageFile) {
  const struct {
    const char* abbr;
    const char* locale;
  } cases[] = {{"DEU", "de_DE"}, {"deu", "de_DE"}, {"PTB", "pt_BR"}, {"CHT", "zh_TW"},   {"PLK", "pl_PL"},
               {"ENU", ""},      {"ENG", ""},      {"de", "de_DE"},  {"pt_BR", "pt_BR"}, {"fr-CA", "fr_CA"},
               {"en", ""},       {"Custom", ""},   {"", ""},         {"x", ""}};
  for (const auto& c : cases) EXPECT_EQ(LocaleOfLanguageAbbr(c.abbr), c.locale) << c.abbr;
}

TEST(LanguageAbbr, OfLocale) {
  struct {
    const char* locale;
    const char* abbr;
  } cases[] = {{"en_US", "ENU"}, {"en_GB", "ENG"}, {"en_AU", "ENU"}, {"de_DE.UTF-8", "DEU"}, {"de_AT", "DEU"},
               {"fr_FR", "FRA"}, {"es_ES", "ESN"}, {"pt_BR", "PTB"}, {"pt_PT", "PTG"},       {"zh_TW", "CHT"},
               {"zh_CN", "CHS"}, {"ja_JP", "JPN"}, {"C", "ENU"},     {"xx_YY", "ENU"},       {"", "ENU"}};
  for (const auto& c : cases) EXPECT_EQ(LanguageAbbrOfLocale(c.locale), c.abbr) << c.locale;
}

}  // namespace
