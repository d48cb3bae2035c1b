// The editor control: text in UTF-16 and in a code page, URL detection and
// its click rule, protected text, undo, plain-text mode, key handling.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <functional>
#include <vector>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "platform/prompt_service.h"
#include "platform/scripted_prompts.h"
#include "support/rich_edit_fixture.h"

namespace {

// Gives a viewport point inside the character that follows pos, for simulated mouse events. The
// position is set on a separate cursor, so the editor's own caret and selection stay put. Three
// pixels right of the caret's edge avoids landing on the boundary with the character before.
QPoint PointOfChar(TMyRichEdit& e, int pos) {
  const QRect r = e.cursorRect([&] {
    QTextCursor c(e.document());
    c.setPosition(pos);
    return c;
  }());
  return QPoint(r.left() + 3, r.center().y());
}

TEST(Text, ParagraphsComeBackAsOneCrAndWideTextSurvives) {
  EditorFixture f;
  EXPECT_EQ(f->WideGetText(), QString());
  const QString cjk = U("\xe4\xb8\xad\xe6\x96\x87 x");
  f->WideSetText(cjk + "\r\ny");
  EXPECT_EQ(f->WideGetText(), cjk + "\ry");
  // The CR LF pair counts as one: four units of cjk, the break and the y make 6.
  EXPECT_EQ(f->GetTextLen(), cjk.size() + 2);
  // Narrowed to a code page that cannot hold the characters: '?'.
  f->SetCodePage(1252);
  EXPECT_EQ(f->AnsiGetText(), "?? x\ry");
  // The program's own 8-bit text is UTF-8: a multi-byte selection is whole.
  f->SetCodePage(0);
  // Selection offsets are UTF-16 units, not bytes: these two units come back as six bytes of
  // UTF-8.
  f->SetSelection(0, 2, false);
  EXPECT_EQ(f->AnsiGetSelText(), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(f->WideGetSelText(), cjk.left(2));
  f->AnsiSetSelText("\xc3\xa9");
  EXPECT_EQ(f->WideGetText(), U("\xc3\xa9 x\ry"));
}

TEST(Text, LineBreaksObjectsAndRanges) {
  EditorFixture f;
  // The literal is split after \x0b because the c and d that follow are hex digits and would be
  // read as part of the escape.
  f->WideSetText(
      U("ab\x0b"
        "cd\rnbsp\xc2\xa0!"));
  EXPECT_EQ(f->WideGetText(), U("ab\x0b"
                                "cd\rnbsp\xc2\xa0!"));
  // The end is exclusive: positions 1, 2 and 3 hold the b, the line break and the c.
  EXPECT_EQ(f->GetTextRange(1, 4), U("b\x0b"
                                     "c"));
  // The \x0b breaks a line inside its paragraph; of the two breaks just the \r starts a new block.
  EXPECT_EQ(f->document()->blockCount(), 2);
  // The second paragraph starts at 6, so 7 is inside its word. Neither the no-break space nor the
  // exclamation mark ends that word.
  f->SetSelection(7, 7, false);
  EXPECT_EQ(f->_WordAtCursor(), U("nbsp\xc2\xa0!"));
  // A caret right behind a word, here between the b and the line break, still finds that word.
  f->SetSelection(2, 2, false);
  EXPECT_EQ(f->_WordAtCursor(), U("ab"));
}

TEST(Text, SelectionTypeCountsTextAndObjects) {
  EditorFixture f;
  f->WideSetText("ab");
  f->SetSelection(1, 1, false);
  QTextCursor c = f->textCursor();
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The image is registered under its name first, so that the insertion below has a picture to
  // resolve.
  f->document()->addResource(QTextDocument::ImageResource, QUrl("picture:t"), image);
  c.insertImage("picture:t");
  // The picture takes one position: the text is now a, object, b, so 1 to 2 holds the object alone
  // and 0 to 3 holds both kinds.
  f->SetSelection(1, 2, false);
  EXPECT_EQ(f->GetSelectionType(), TRichSelectionType{stObject});
  f->SetSelection(0, 3, false);
  EXPECT_EQ(f->GetSelectionType(), (TRichSelectionType{stText, stMultiChar, stObject}));
  f->SetSelection(0, 0, false);
  EXPECT_TRUE(f->GetSelectionType().Empty());
}

// The default format is read back the way it was last written, each time:
// a read between two writes must not keep answering with the first.
TEST(Format, DefaultAttributesReadBackEveryWrite) {
  EditorFixture f;
  // One reference is kept for the whole test, so each read below goes through the same attributes
  // object as the writes.
  TMyTextAttributes& def = f->DefAttributes();
  struct Step {
    const char* what;
    std::function<void()> write;
    std::function<bool()> holds;
  } steps[] = {
      {"name", [&] { def.SetName("DejaVu Serif"); }, [&] { return def.Name() == "DejaVu Serif"; }},
      {"size", [&] { def.SetSize(17); }, [&] { return def.Size() == 17; }},
      {"color", [&] { def.SetColor(clRed); }, [&] { return def.Color() == clRed; }},
      {"style", [&] { def.SetStyle(fsBold | fsUnderline); }, [&] { return def.Style() == (fsBold | fsUnderline); }},
      {"charset", [&] { def.SetCharset(2); }, [&] { return def.Charset() == 2; }},
      {"name again", [&] { def.SetName("DejaVu Sans"); }, [&] { return def.Name() == "DejaVu Sans"; }},
  };
  for (const Step& step : steps) {
    (void)def.Name();  // a read before the write
    step.write();
    EXPECT_TRUE(step.holds()) << step.what;
  }
  // Every write of the sequence still holds.
  EXPECT_EQ(def.Size(), 17);
  EXPECT_EQ(def.Color(), clRed);
  // The default format also reaches the widget's own font, with the later of the two names.
  EXPECT_EQ(f->font().family(), "DejaVu Sans");
}

TEST(Url, DetectionNeitherModifiesNorNotifies) {
  EditorFixture f;
  int changes = 0;
  f->OnChange = [&](TMyCustomRichEdit*) { ++changes; };
  f->WideSetText("see https://example.org/a?b=1 and www.example.com.");
  // Drops whatever loading the text reported, so that the count below belongs to detection alone.
  changes = 0;
  // Switching off and on again takes the existing links through removal and a new detection;
  // processing events then lets deferred work finish before the checks.
  f->SetAutoURLDetect(false);
  f->SetAutoURLDetect(true);
  QApplication::processEvents();
  EXPECT_FALSE(f->Modified());
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(f->GetCanUndo());
  // The link look lives in the layout only.
  const QTextBlock b = f->document()->firstBlock();
  // The layout's extra formats carry the link look, while the fragments, which are the document's
  // own content, must show no underline. Writing the look into the document would make it part of
  // the note and of its undo history.
  EXPECT_FALSE(b.layout()->formats().isEmpty());
  for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().fontUnderline());
}

TEST(Url, ClickRuleNeedsPressAndReleaseOnTheSameLinkWithTheSameButton) {
  EditorFixture f;
  f->WideSetText("go https://a.example/x or https://b.example/y now");
  std::vector<std::pair<std::string, TMouseButton>> clicks;
  f->OnURLClick = [&](TMyCustomRichEdit*, const std::string& url, TMouseButton b) { clicks.emplace_back(url, b); };
  QWidget* vp = f->viewport();
  // The first address covers positions 3 to 21 and the second 26 to 44, so 8 and 30 are well
  // inside them and 1 is in the plain word before.
  const QPoint a = PointOfChar(*f, 8), b = PointOfChar(*f, 30), plain = PointOfChar(*f, 1);

  QTest::mouseClick(vp, Qt::LeftButton, {}, a);
  QTest::mouseClick(vp, Qt::RightButton, {}, b);
  // Pressed on one link and released on the other: this must open neither.
  QTest::mousePress(vp, Qt::LeftButton, {}, a);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
  QTest::mouseClick(vp, Qt::LeftButton, {}, plain);
  // Two of the four gestures count, the complete left click and the complete right click. The
  // assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], std::make_pair(std::string("https://a.example/x"), mbLeft));
  EXPECT_EQ(clicks[1], std::make_pair(std::string("https://b.example/y"), mbRight));

  // With detection off the same address is plain text, and the count stays at 2.
  f->SetAutoURLDetect(false);
  QTest::mouseClick(vp, Qt::LeftButton, {}, a);
  EXPECT_EQ(clicks.size(), 2u);
}

struct ProtectedEdit {
  const char* name;
  std::function<void(TMyRichEdit&)> edit;
};

// Runs each way of editing against a text whose word LOCK, positions 4 to 8, is protected. No
// handler is set, so the refusal is the editor's default answer. A new way to change text belongs
// in this table.
TEST(Protection, EveryEditPathIsRefusedWithoutAHandler) {
  const ProtectedEdit edits[] = {
      {"typing",
       [](TMyRichEdit& e) {
         e.SetSelection(5, 5, false);
         QTest::keyClicks(&e, "x");
       }},
      {"backspace",
       [](TMyRichEdit& e) {
         e.SetSelection(5, 5, false);
         QTest::keyClick(&e, Qt::Key_Backspace);
       }},
      {"delete",
       [](TMyRichEdit& e) {
         // Delete takes the character after the caret, so 4 aims at the protected L; Backspace
         // above needs 5 to aim at the same letter.
         e.SetSelection(4, 4, false);
         QTest::keyClick(&e, Qt::Key_Delete);
       }},
      {"enter",
       [](TMyRichEdit& e) {
         e.SetSelection(5, 5, false);
         QTest::keyClick(&e, Qt::Key_Return);
       }},
      {"replace selection",
       [](TMyRichEdit& e) {
         // The range begins on the unprotected space and reaches into LOCK. Touching protected
         // text is enough to refuse the whole replacement, the space included.
         e.SetSelection(3, 6, false);
         e.WideSetSelText("zz");
       }},
      {"cut",
       [](TMyRichEdit& e) {
         e.SetSelection(3, 6, false);
         e.CutToClipboard();
       }},
      {"clear",
       [](TMyRichEdit& e) {
         e.SetSelection(3, 6, false);
         e.ClearSelection();
       }},
      {"paste",
       [](TMyRichEdit& e) {
         QApplication::clipboard()->setText("pasted");
         e.SetSelection(5, 5, false);
         e.PasteFromClipboard();
       }},
      {"format",
       [](TMyRichEdit& e) {
         e.SetSelection(4, 6, false);
         e.SelAttributes().SetStyle(fsBold);
       }},
      {"line put", [](TMyRichEdit& e) { e.Lines().WidePut(0, "new"); }},
  };
  for (const ProtectedEdit& p : edits) {
    SCOPED_TRACE(p.name);
    // Each way gets its own editor, so one that slips through cannot spoil the cases after it.
    EditorFixture f;
    f->WideSetText("abc LOCK def");
    f->SetSelection(4, 8, false);
    f->SelAttributes().SetProtected(true);
    // Cleared after the setup, so that a set flag at the end can come from the attempted edit
    // alone.
    f->SetModified(false);
    p.edit(*f);
    EXPECT_EQ(f->WideGetText(), "abc LOCK def");
    f->SetSelection(4, 8, false);
    // This catches the format case, which would leave the text the same and change just its style.
    EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(0));
    EXPECT_FALSE(f->Modified());
  }
}

TEST(Protection, HandlerSeesTheRangeAndMayAllow) {
  EditorFixture f;
  f->WideSetText("abc LOCK def");
  f->SetSelection(4, 8, false);
  f->SelAttributes().SetProtected(true);
  std::vector<std::pair<int, int>> asked;
  bool allow = false;
  // The handler answers through ok, and allow is captured by reference, so the test can change the
  // answer between two edits.
  f->OnProtectChangeEx = [&](TMyCustomRichEdit*, const TMessage& m, int s, int e, bool& ok) {
    asked.emplace_back(s, e);
    ok = allow;
  };
  f->SetSelection(0, 2, false);
  // Two characters replace two, so the positions of LOCK stay valid for the selection below.
  f->WideSetSelText("AB");  // unprotected text asks nobody
  EXPECT_TRUE(asked.empty());
  f->SetSelection(3, 6, false);
  f->WideSetSelText("-");
  allow = true;
  // The refused edit left the selection at 3 to 6, so this call replaces the same range without
  // selecting again: the space, L and O give way to the plus sign.
  f->WideSetSelText("+");
  ASSERT_EQ(asked.size(), 2u);
  // The handler is told the whole range of the edit, not just the protected part, which would
  // start at 4.
  EXPECT_EQ(asked[0], std::make_pair(3, 6));
  EXPECT_EQ(f->WideGetText(), "ABc+CK def");
}

TEST(Undo, TypingUndoesAndRedoesAndLoadsClearTheHistory) {
  EditorFixture f;
  // Setting the whole text counts as a load: it leaves nothing to undo and no modified flag.
  f->WideSetText("base");
  EXPECT_FALSE(f->GetCanUndo());
  EXPECT_FALSE(f->Modified());
  f->SetSelection(4, 4, false);
  QTest::keyClicks(f.edit.get(), "!!");
  EXPECT_EQ(f->WideGetText(), "base!!");
  EXPECT_TRUE(f->Modified());
  ASSERT_TRUE(f->GetCanUndo());
  // Both characters go in one step, since consecutive typing merges.
  f->Undo();
  EXPECT_EQ(f->WideGetText(), "base");
  ASSERT_TRUE(f->GetCanRedo());
  f->Redo();
  EXPECT_EQ(f->WideGetText(), "base!!");
  f->ClearUndo();
  EXPECT_FALSE(f->GetCanUndo());

  // A limit of zero keeps no history at all, and raising it again makes later edits undoable.
  f->SetUndoLimit(0);
  f->WideSetSelText("x");
  EXPECT_FALSE(f->GetCanUndo());
  f->SetUndoLimit(100);
  f->WideSetSelText("y");
  EXPECT_TRUE(f->GetCanUndo());
  // Replacing the text through the line list is a load too, and drops the step just recorded.
  f->Lines().SetText("new text");
  EXPECT_FALSE(f->GetCanUndo());
}

TEST(Undo, TheLimitIsTheNumberOfStepsThatCanBeUndone) {
  // Five edits, each its own step (typed at the start, so none merges with
  // the one before); then undo by the menu's way and by Ctrl+Z.
  struct Case {
    int limit;
    int undone;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {100, 5}};
  for (const Case& c : cases) {
    for (const bool byKey : {false, true}) {
      SCOPED_TRACE(std::to_string(c.limit) + (byKey ? " by Ctrl+Z" : " by Undo"));
      EditorFixture f;
      f->SetUndoLimit(c.limit);
      // Loaded after the limit is set and not a step itself, so the five edits below are the whole
      // history.
      f->WideSetText("base");
      for (const char* typed : {"a", "b", "c", "d", "e"}) {
        // Going back to the start puts each letter before the last one, which gives edcba in front
        // of base.
        f->SetSelection(0, 0, false);
        f->WideSetSelText(typed);
      }
      ASSERT_EQ(f->WideGetText(), "edcbabase");
      int undone = 0;
      // The cap of 10, twice the number of edits, ends the loop even if the editor goes on
      // reporting that it can undo.
      while (f->GetCanUndo() && undone < 10) {
        if (byKey)
          QTest::keyClick(f.edit.get(), Qt::Key_Z, Qt::ControlModifier);
        else
          f->Undo();
        ++undone;
      }
      EXPECT_EQ(undone, c.undone);
      // Past the limit nothing more is undone, by either way.
      f->Undo();
      QTest::keyClick(f.edit.get(), Qt::Key_Z, Qt::ControlModifier);
      // Each undone step removes one letter from the front: with a limit of 2, e and d go and
      // cbabase remains.
      EXPECT_EQ(f->WideGetText(), QString("edcbabase").mid(c.undone));
      // What was undone can be redone, and a new edit keeps the limit.
      f->Redo();
      f->SetSelection(0, 0, false);
      f->WideSetSelText("z");
      int again = 0;
      while (f->GetCanUndo() && again < 10) f->Undo(), ++again;
      // With a limit of 1 the new edit pushes out the redone step and one undo is left; with the
      // larger limits both can be undone.
      EXPECT_EQ(again, std::min(c.limit, 2));  // the redone step and the new one
    }
  }
}

TEST(Options, PlainTextDropsFormatsForGood) {
  EditorFixture f;
  f->WideSetText("bold text");
  f->SetSelection(0, 4, false);
  f->SelAttributes().SetStyle(fsBold);
  f->SetPlainText(true);
  f->SetSelection(0, 4, false);
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(0));
  EXPECT_EQ(f->WideGetText(), "bold text");
  // Leaving plain-text mode must not bring the bold back: the format was removed, not hidden.
  f->SetPlainText(false);
  f->SetSelection(0, 4, false);
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(0));
}

// What does not fit is refused whole, with a message that says how much
// would: never cut to fit, never dropped without a word.
TEST(Options, MaxLengthLimitsTypingAndInsertion) {
  EditorFixture f;
  // The scripted service stands in for real message boxes and records each text, so the refusals
  // can be counted and read.
  TScriptedPrompts prompts;
  TScopedPromptService scope(prompts);
  f->SetMaxLength(5);
  f->WideSetText("abc");
  f->SetSelection(3, 3, false);
  // Three characters are there already, so x and y fill the limit of 5 and z is refused with one
  // message.
  QTest::keyClicks(f.edit.get(), "xyz");
  EXPECT_EQ(f->WideGetText(), "abcxy");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("room for 0 more characters, and the text to insert has 1:")) << prompts.asked[0].text.toStdString();
  // The selected character makes way for the new text, so room is 5 minus the 4 that stay, which
  // is 1.
  f->SetSelection(0, 1, false);
  f->WideSetSelText("1234");
  EXPECT_EQ(f->WideGetText(), "abcxy");
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_TRUE(prompts.asked[1].text.contains("room for 1 more characters, and the text to insert has 4:")) << prompts.asked[1].text.toStdString();
  // The refusal kept the selection, so this replaces the same first character; it fits exactly and
  // no message is added.
  f->WideSetSelText("1");
  EXPECT_EQ(f->WideGetText(), "1bcxy");
  EXPECT_EQ(prompts.asked.size(), 2u);
}

TEST(Keys, OwnerSeesKeysFirstAndZeroSwallows) {
  EditorFixture f;
  f->WideSetText("");
  std::vector<uint16_t> seen;
  // The key comes by reference, and a handler that sets it to zero stops the editor from acting on
  // it. It is recorded first, so swallowed keys are in the list too.
  f->OnKeyDown = [&](TMyCustomRichEdit*, uint16_t& key, TShiftState shift) {
    seen.push_back(key);
    if (key == 'Q' || (key == 0x0D && (shift & ssCtrl))) key = 0;
  };
  QTest::keyClicks(f.edit.get(), "aq");
  QTest::keyClick(f.edit.get(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(f->WideGetText(), "a");
  // Letters arrive as upper-case key codes although lower-case ones were typed.
  EXPECT_EQ(seen, (std::vector<uint16_t>{'A', 'Q', 0x11, 0x0D}));  // Ctrl comes first
}

TEST(Lines, VisualLineQueries) {
  EditorFixture f;
  f->SetSelectionBar(false);
  f->WideSetText("first\rsecond line");
  f->SetSelection(8, 8, false);
  EXPECT_EQ(f->LineFromChar(8), 1);
  EXPECT_EQ(f->GetLineIndex(1), 6);
  // This takes a character position, not a line number: 8 lies in the second line, whose 11
  // characters are counted without a break.
  EXPECT_EQ(f->GetLineLength(8), 11);
  // The caret is given as column and line, both from zero: position 8 is 2 past the line's start
  // at 6.
  EXPECT_EQ(f->GetCaretPos(), QPoint(2, 1));
  // A line beyond the last one gives -1.
  EXPECT_EQ(f->GetLineIndex(5), -1);
  EXPECT_LT(f->GetCharPos(0).y(), f->GetCharPos(8).y());
}

// Line numbers are counted once and kept: after edits before the caret,
// after a width change and after a new text they still agree with a count
// over the whole layout.
TEST(Lines, KeptLineCountsFollowEditsAndWidth) {
  EditorFixture f;
  f->SetSelectionBar(false);
  f->resize(300, 200);
  QApplication::processEvents();
  QString text;
  // Each paragraph repeats its words one to five times, so some wrap and others may not, and the
  // mix changes with the width.
  for (int i = 0; i < 60; ++i) text += QString("paragraph %1 ").arg(i).repeated(i % 5 + 1) + "\r";
  f->WideSetText(text);
  // An independent count to compare with: the lines of all blocks before the target, at least one
  // each, plus the line inside it. Each block's rectangle is asked for first, because Qt lays out
  // lazily and the line counts could be old.
  auto counted = [&](int pos) {  // the visual line of pos, counted from the start
    int lines = 0;
    const QTextBlock target = f->document()->findBlock(pos);
    for (QTextBlock b = f->document()->begin(); b != target; b = b.next()) {
      f->document()->documentLayout()->blockBoundingRect(b);
      lines += std::max(1, b.layout()->lineCount());
    }
    f->document()->documentLayout()->blockBoundingRect(target);
    return lines + target.layout()->lineForTextPosition(pos - target.position()).lineNumber();
  };
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (int pos : {0, f->GetTextLen() / 3, f->GetTextLen() - 5, f->GetTextLen()}) {
      const int line = f->LineFromChar(pos);
      EXPECT_EQ(line, counted(pos)) << pos;
      EXPECT_LE(f->GetLineIndex(line), pos);
      // The offset within the line may exceed its length by one at most, which ties the line's
      // start and its length together.
      EXPECT_LE(pos - f->GetLineIndex(line), f->GetLineLength(pos) + 1) << pos;
    }
  };
  check("first count");
  const int lastLine = f->LineFromChar(f->GetTextLen());
  // The first paragraph is exactly 12 characters long, so this is its end. The insertion adds two
  // short paragraphs there and leaves the rest as it was, which is why the last line moves by
  // exactly 2.
  f->SetSelection(12, 12, false);
  f->WideSetSelText("\rnew\rparagraphs");
  check("after inserting paragraphs early");
  EXPECT_EQ(f->LineFromChar(f->GetTextLen()), lastLine + 2);
  // The range runs from the first paragraph into the fourth and removes three breaks, so the
  // counts must shrink as well as grow.
  f->SetSelection(3, 40, false);
  f->WideSetSelText("");
  check("after a deletion across paragraphs");
  const int before = f->LineFromChar(f->GetTextLen());
  f->resize(150, 200);
  // The new width has to reach the layout before lines are counted again.
  QApplication::processEvents();
  check("after a narrower width");
  EXPECT_GT(f->LineFromChar(f->GetTextLen()), before);
  f->WideSetText("one\rtwo");
  check("after a new text");
  EXPECT_EQ(f->LineFromChar(5), 1);
}

}  // namespace

namespace {

TEST(Mouse, SelectionBarSelectsTheLineAndOwnerSeesThePress) {
  EditorFixture f;
  f->WideSetText("first line\rsecond line\rthird");
  std::vector<std::pair<TMouseButton, QPoint>> downs;
  f->OnMouseDown = [&](TMyCustomRichEdit*, TMouseButton b, TShiftState, int x, int y) {
    downs.emplace_back(b, QPoint(x, y));
  };
  const QPoint second = PointOfChar(*f, 14);
  // Two pixels from the left edge is inside the selection bar, and the height is taken from a
  // character of the second line.
  QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, QPoint(2, second.y()));
  // The line is selected with its paragraph break, so deleting it would leave no empty line.
  EXPECT_EQ(f->WideGetSelText(), "second line\r");
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].first, mbLeft);
  EXPECT_EQ(downs[0].second, QPoint(2, second.y()));

  // Without the bar the same click only places the caret.
  f->SetSelectionBar(false);
  QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, QPoint(2, second.y()));
  EXPECT_EQ(f->GetSelLength(), 0);
  // The second line starts at 11, after ten characters and a break; the click left of its text
  // puts the caret there.
  EXPECT_EQ(f->GetSelStart(), 11);
}

}  // namespace

namespace {

QByteArray WriterFile(const QString& name) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/") + name);
  // A file that cannot be opened gives empty bytes, and the tests then fail at their own
  // assertions for the expected text or marks.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the character at pos is drawn underlined and in another colour
// than the text around links: by its own format or by the editor's look.
bool DrawnAsLink(TMyRichEdit& e, int pos) {
  const QTextBlock b = e.document()->findBlock(pos);
  QTextCursor c(e.document());
  // A cursor reports the format of the character before it, so it has to stand one past pos.
  c.setPosition(pos + 1);
  QTextCharFormat f = c.charFormat();
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (pos - b.position() >= r.start && pos - b.position() < r.start + r.length) f.merge(r.format);
  // A format without a brush of its own is drawn in the palette's text colour, so that is the ink
  // to compare.
  const QColor ink = f.foreground().style() == Qt::NoBrush ? e.palette().color(QPalette::Text) : f.foreground().color();
  return f.fontUnderline() && ink != Qt::black;
}

}  // namespace

// A link read from another program's note opens its address, not its text,
// and looks like a link; an address typed as text still opens as itself.
TEST(Url, LinksFromOtherProgramsOpenTheirAddressesAndLookLikeLinks) {
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    SCOPED_TRACE(writer);
    EditorFixture f;
    f->resize(700, 300);
    f->SetRTFSelText(WriterFile(QStringLiteral("links.%1.rtf").arg(QLatin1String(writer))).toStdString());
    std::vector<std::string> clicks;
    f->OnURLClick = [&](TMyCustomRichEdit*, const std::string& url, TMouseButton) { clicks.push_back(url); };
    const QString text = f->WideGetText();
    const struct {
      const char* shown;
      const char* opens;
    } links[] = {{"the example site", "https://example.org/"},
                 {"italic words", "https://example.com/docs?page=2&lang=en"},
                 {"https://plain.example.net", "https://plain.example.net"}};
    for (const auto& link : links) {
      SCOPED_TRACE(link.shown);
      // Two characters in is inside the link. If the text is missing, -1 plus 2 gives 1 and the
      // assertion below stops the test.
      const int at = int(text.indexOf(QLatin1String(link.shown))) + 2;
      ASSERT_GE(at, 2);
      clicks.clear();
      QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, PointOfChar(*f, at));
      ASSERT_EQ(clicks.size(), 1u);
      EXPECT_EQ(clicks[0], link.opens);
      EXPECT_TRUE(DrawnAsLink(*f, at));
    }
    // Text beside a link is no link.
    clicks.clear();
    // Four characters on is the d of details, clear of the link's edge.
    QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, PointOfChar(*f, int(text.indexOf("for details")) + 4));
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(DrawnAsLink(*f, int(text.indexOf("for details")) + 4));
  }
}

// A footnote of another program's note shows as a mark whose tooltip is the
// footnote's text; the note keeps the footnote as it was.
TEST(Objects, AFootnoteMarkShowsTheFootnoteTextAsItsTooltip) {
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    SCOPED_TRACE(writer);
    EditorFixture f;
    f->SetRTFSelText(WriterFile(QStringLiteral("footnotes.%1.rtf").arg(QLatin1String(writer))).toStdString());
    const QString text = f->WideGetText();
    std::vector<int> marks;
    // Qt keeps an embedded object in the text as one replacement character, so searching for it
    // finds the marks in reading order.
    for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
         i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1))
      marks.push_back(int(i));
    ASSERT_EQ(marks.size(), 2u);
    const char* expected[] = {"The first footnote text.", "The second footnote, with bold."};
    for (size_t k = 0; k < 2; ++k) {
      const QPoint at = PointOfChar(*f, marks[k]);
      // A help event sent by hand asks for the tooltip at once, without a real pointer resting
      // there. It needs the point both in the viewport and on the screen.
      QHelpEvent help(QEvent::ToolTip, at, f->viewport()->mapToGlobal(at));
      QApplication::sendEvent(f->viewport(), &help);
      EXPECT_TRUE(QToolTip::isVisible());
      // The footnote's text is wrapped in a paragraph that keeps its white space; bold inside the
      // footnote leaves no markup.
      EXPECT_EQ(QToolTip::text(), QStringLiteral("<p style='white-space:pre'>%1</p>").arg(expected[k]));
    }
    // Plain text has no tooltip.
    const QPoint plain = PointOfChar(*f, 3);
    QHelpEvent help(QEvent::ToolTip, plain, f->viewport()->mapToGlobal(plain));
    QApplication::sendEvent(f->viewport(), &help);
    // Qt may hide a tooltip with a delay, so this polls every 50 milliseconds for up to two
    // seconds before the check.
    for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 50) QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
  }
}

namespace {

// Qt's layout stopped placing lines some 8.4 million pixels down an
// editor's page and spun for ever: such a note froze the window. Both ways
// of loading a note make one that tall here, of paragraphs 1,333 pixels
// apart or lines of a 400-point font.
TEST(Load, NoteTallerThanMillionsOfPixelsIsLaidOutToItsEnd) {
  // The spacing is in twentieths of a point: 20000 is 1000 points, or about 1333 pixels at 96 per
  // inch. Seven thousand such paragraphs come to some 9.3 million pixels.
  QByteArray rtf = "{\\rtf1\\ansi\\sa20000 ";
  for (int i = 0; i < 7000; ++i) rtf += "x\\par ";
  rtf += '}';
  QString lines;
  for (int i = 0; i < 15000; ++i) lines += QStringLiteral("x\r");
  const struct {
    const char* name;
    std::function<void(TMyRichEdit&)> load;
  } cases[] = {
      {"rich text",
       [&](TMyRichEdit& e) {
         // The format has to be chosen before loading, or the stream could be read as something
         // other than rich text.
         e.SetStreamFormat(sfRichText);
         QBuffer in;
         in.setData(rtf);
         in.open(QIODevice::ReadOnly);
         e.Lines().LoadFromStream(in);
       }},
      {"plain text",
       [&](TMyRichEdit& e) {
         // The large font is set on the document before the text, so 15000 short lines are enough
         // to pass the height.
         e.document()->setDefaultFont(QFont(e.font().family(), 400));
         e.WideSetText(lines);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    c.load(*f);
    QApplication::processEvents();
    const QTextDocument* doc = f->document();
    ASSERT_GE(doc->blockCount(), 7000);
    const double height = doc->documentLayout()->documentSize().height();
    EXPECT_GT(height, 9e6);
    const QRectF last = doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    EXPECT_GT(last.top(), 9e6);
    // The last paragraph must lie within the reported height, or the end could not be scrolled to.
    EXPECT_LE(last.bottom(), height);
    // The editor scrolls to the end and shows it.
    f->SetSelection(f->GetTextLen(), f->GetTextLen(), true);
    QApplication::processEvents();
    // A scroll bar stops about one viewport short of the document's height; two are allowed here
    // to leave a margin.
    EXPECT_GT(f->verticalScrollBar()->value(), 9e6 - f->viewport()->height() * 2);
  }
}

}  // namespace
