// The editor's formats: the character format of the selection, the word
// or the default text, and the paragraph format of the selection.
#include "controls/my_rich_edit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <unordered_set>

#include "controls/long_paragraphs.h"
#include "controls/rich_text_properties.h"
#include "controls/url_highlighter.h"

// Reads and sets the editor's formats as Windows-style records, converted from and to Qt's. A
// character format is for the default text, for the selection or the word under the caret, or,
// with nothing selected, for the text typed next. The default lives in defaultFormat_, which
// ApplyDefaultFormat carries on to the font, the palette and the highlighter; defaultRead_ caches
// its converted form until SetCharFormat changes it. For a mixed selection the first format read
// is narrowed by each different one after it.
TCharFormat2 TMyCustomRichEdit::GetCharFormat(TMyAttributeType type) const {
  if (type == atDefaultText) {
    if (!defaultRead_) defaultRead_ = CharFormatFromQt(defaultFormat_, defaultFormat_);
    return *defaultRead_;
  }
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) return CharFormatFromQt(c.charFormat(), defaultFormat_);
  const int s = c.selectionStart(), e = c.selectionEnd();
  bool first = true;
  TCharFormat2 result;
  // A selection of many paragraphs has few formats: each is read once.
  std::unordered_set<int> formatsRead;
  for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Both ranges leave out their end: a fragment at 10 to 15 is no part of a selection from 15
      // to 20.
      if (f.position() + f.length() <= s || f.position() >= e) continue;
      if (!formatsRead.insert(f.charFormatIndex()).second) continue;
      const TCharFormat2 cf = CharFormatFromQt(f.charFormat(), defaultFormat_);
      if (first) {
        result = cf;
        first = false;
      } else {
        NarrowConsistentMask(result, cf);
      }
    }
  }
  // A selection of paragraph ends only reads as the format there.
  if (first) return CharFormatFromQt(c.charFormat(), defaultFormat_);
  return result;
}

void TMyCustomRichEdit::SetCharFormat(TMyAttributeType type, const TCharFormat2& format) {
  if (type == atDefaultText) {
    defaultRead_.reset();
    ApplyCharFormat(defaultFormat_, format);
    ApplyDefaultFormat();
    return;
  }
  QTextCursor c = textCursor();
  // The word is selected in a local cursor only, so the user's selection stays as it is. Where
  // there is no word, the format goes to the text typed next.
  if (type == atWord && !c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
  if (!c.hasSelection()) {
    QTextCharFormat f = c.charFormat();
    ApplyCharFormat(f, format);
    setCurrentCharFormat(f);
    return;
  }
  const int s = c.selectionStart(), e = c.selectionEnd();
  // Changing only the protection itself is always allowed.
  if (format.dwMask != CFM_PROTECTED && TouchesProtected(s, e)) {
    TMessage m;
    m.Msg = EM_SETCHARFORMAT;
    if (!ProtectChange(m, s, e)) return;
  }
  struct Run {
    int from, to;
    QTextCharFormat format;
  };
  // Collected first and applied afterwards, because setting formats can split and join the
  // fragments being walked. The positions stay good, as no text changes.
  std::vector<Run> runs;
  for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Cuts the fragment to the selection: with 5 to 12 selected, fragments 0 to 8 and 8 to 20
      // give the runs 5 to 8 and 8 to 12.
      const int from = std::max(s, f.position()), to = std::min(e, f.position() + f.length());
      if (from >= to) continue;
      QTextCharFormat cf = f.charFormat();
      ApplyCharFormat(cf, format);
      runs.push_back({from, to, cf});
    }
  }
  QTextCursor edit(document());
  edit.beginEditBlock();
  for (const Run& p : runs) {
    edit.setPosition(p.from);
    edit.setPosition(p.to, QTextCursor::KeepAnchor);
    // This replaces the whole format, which is why each run carries its own old format with the
    // change already applied.
    edit.setCharFormat(p.format);
  }
  edit.endEditBlock();
}

void TMyCustomRichEdit::ApplyDefaultFormat() {
  QFont f = font();
  const QTextCharFormat& d = defaultFormat_;
  const TCharFormat2 cf = CharFormatFromQt(d, d);
  if (!cf.szFaceName.isEmpty()) f.setFamilies(QStringList{cf.szFaceName});
  // yHeight is in twentieths of a point: 240 gives 12 points.
  if (cf.yHeight > 0) f.setPointSizeF(cf.yHeight / 20.0);
  f.setWeight(QFont::Weight(std::clamp<int>(cf.wWeight ? cf.wWeight : 400, 100, 900)));
  // The bold flag counts even if the weight does not show it: 400 with the flag becomes Bold,
  // while DemiBold or heavier stays.
  if (cf.dwEffects & CFE_BOLD && f.weight() < QFont::DemiBold) f.setWeight(QFont::Bold);
  f.setItalic(cf.dwEffects & CFE_ITALIC);
  f.setUnderline(cf.dwEffects & CFE_UNDERLINE);
  f.setStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  setFont(f);
  document()->setDefaultFont(f);
  QPalette p = palette();
  const QColor text = cf.dwEffects & CFE_AUTOCOLOR
                          ? ToQColor(clWindowText)
                          : QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor));
  // Set for both groups, or the text would change colour when the window loses the focus.
  p.setColor(QPalette::Active, QPalette::Text, text);
  p.setColor(QPalette::Inactive, QPalette::Text, text);
  setPalette(p);
  UpdateSelectionPalette();
  // Text of the automatic colour keeps the window-text colour even when the
  // default text is drawn in another one.
  const QColor automatic = ToQColor(clWindowText);
  if (highlighter_) highlighter_->SetAutoColor(text != automatic ? automatic : QColor());
  Rehighlight();
}

void TMyCustomRichEdit::SetParaFormat(const TParaFormat2& format) {
  // A long paragraph may be shown as several blocks, so the cursor goes through WholeParagraphs
  // before the format is applied.
  ApplyParaFormat(long_paragraphs::WholeParagraphs(textCursor()), format);
}
