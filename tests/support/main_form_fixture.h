#pragma once
// A program folder of its own for each test: a temporary folder holding a
// link to the built libdvk.so, the settings reset to their defaults (as a
// fresh process has them) and a scripted prompt service.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString() + "/";
    ASSERT_TRUE(QFile::link(QStringLiteral(ORLUNE_PROGRAM_DIR "/libdvk.so"), dir_.filePath("libdvk.so")));
    savedFolder_ = ConfigOptions.programFolder;
    FreshProcess();
  }
  void TearDown() override {
    FreeDvkLibrary();
    ConfigOptions.programFolder = savedFolder_;
    ConfigOptions.SetDefaultOptions();
  }

  // The settings as a new start of the program finds them.
  void FreshProcess() {
    ConfigOptions.SetDefaultOptions();
    ConfigOptions.programFolder = folder_;
  }

  std::unique_ptr<TMainForm> Start(const QStringList& arguments, TMainFormStartup startup = {}) {
    startup.arguments = arguments;
    return std::make_unique<TMainForm>(nullptr, std::move(startup));
  }

  // A window opened as a first start opens it, with the first-use question
  // answered "No" and then forgotten.
  std::unique_ptr<TMainForm> StartQuietly(TMainFormStartup startup = {}) {
    prompts_.AnswerMessageBox(IDNO);  // first use
    auto form = Start({}, std::move(startup));
    prompts_.asked.clear();
    return form;
  }

  // A saved, empty document in the program folder.
  std::string MakeDocument(const std::string& name) {
    const std::string path = folder_ + name;
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TDVK_DllWrapper* dvk = GetDvkLibrary();
    TStructStorageDocument* doc = dvk->dvk_open(path.c_str(), false, nullptr);
    EXPECT_NE(doc, nullptr);
    EXPECT_TRUE(dvk->dvk_save(doc));
    EXPECT_TRUE(dvk->dvk_close(doc));
    return path;
  }

  std::string ConfigFile() const { return folder_ + "ventrel.ini"; }

  QTemporaryDir dir_;
  std::string folder_;
  std::string savedFolder_;
  TScriptedPrompts prompts_;
  TScopedPromptService scoped_{prompts_};
};

// A test that opens the main window itself; the window closes before the
// program folder goes.
class MainWindowTest : public MainFormTest {
 protected:
  void TearDown() override {
    form.reset();
    MainFormTest::TearDown();
  }

  void StartWindow() { form = StartQuietly(); }

  std::unique_ptr<TMainForm> form;
};

// A test that starts with the main window open.
class OpenWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    StartWindow();
  }
};
