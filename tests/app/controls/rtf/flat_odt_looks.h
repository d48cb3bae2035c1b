#pragma once
// What LibreOffice shows of a text, read from the flat ODF document
// (.fodt) it converts a file to: each paragraph's list kind, its text and
// its table cell's borders and padding, and each letter's bold, italic and size as LibreOffice applies them:
// Hebrew and Arabic letters take the complex-script properties, Chinese,
// Japanese and Korean ones the Asian properties, all others the western
// ones. Styles are followed through their parents down to the default.
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <array>
#include <optional>
#include <vector>

namespace flat_odt {

enum Side { kWestern, kAsian, kComplex };

struct TextProps {
  std::array<std::optional<bool>, 3> bold, italic;
  std::array<std::optional<double>, 3> size;  // points
};

struct Style {
  QString parent;
  TextProps props;
  QString listStyle;  // a paragraph style's list
  QString cellLook;   // a cell style's borders and padding
};

// A cell style's borders and padding, side by side (top, left, bottom, right).
inline QString CellLookOf(const QXmlStreamAttributes& a) {
  QString look;
  for (const char* what : {"fo:border", "fo:padding"}) {
    const QString all = a.value(QLatin1String(what)).toString();
    look += QLatin1String(what).mid(3) + QLatin1Char('=');
    for (const char* side : {"-top", "-left", "-bottom", "-right"}) {
      const QString one = a.value(QLatin1String(what) + QLatin1String(side)).toString();
      look += (one.isEmpty() ? all : one) + QLatin1Char('/');
    }
    look += QLatin1Char(' ');
  }
  return look.trimmed();
}

inline Side SideOf(QChar c) {
  switch (c.script()) {
    case QChar::Script_Hebrew:
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Thaana:
    case QChar::Script_Thai:
    case QChar::Script_Devanagari: return kComplex;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo: return kAsian;
    default: return kWestern;
  }
}

inline void ReadTextProps(const QXmlStreamAttributes& a, TextProps* p) {
  static const char* const kSuffix[] = {"", "-asian", "-complex"};
  for (int s = 0; s < 3; ++s) {
    const QString suffix = QLatin1String(kSuffix[s]);
    const QString ns = s == 0 ? QStringLiteral("fo:") : QStringLiteral("style:");
    const QString weight = a.value(ns + QStringLiteral("font-weight") + suffix).toString();
    if (!weight.isEmpty()) p->bold[s] = weight == QLatin1String("bold") || weight.toInt() >= 600;
    const QString style = a.value(ns + QStringLiteral("font-style") + suffix).toString();
    if (!style.isEmpty()) p->italic[s] = style != QLatin1String("normal");
    const QString size = a.value(ns + QStringLiteral("font-size") + suffix).toString();
    if (size.endsWith(QLatin1String("pt"))) p->size[s] = size.chopped(2).toDouble();
  }
}

// A list style's kind at each level: "bullet", or "number" with its format.
using ListKinds = QHash<int, QString>;

struct Letter {
  QChar c;
  bool bold = false, italic = false;
  double size = 0;
};

struct Paragraph {
  QString list;  // "" outside lists, else "bullet" or "number"
  QString text;
  int cell = 0;  // the table cell it lies in, counted from 1; 0 outside tables
  QString cellLook;
  std::vector<Letter> letters;
};

class Reader {
 public:
  std::vector<Paragraph> Read(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
      r.readNext();
      if (r.isStartElement())
        Start(r);
      else if (r.isEndElement())
        End(r);
      else if (r.isCharacters() && !open_.empty())
        AddText(r.text().toString(), true);
    }
    return done_;
  }

 private:
  struct Open {
    Paragraph para;
    QStringList styles;  // innermost last: the paragraph's, then spans'
    size_t spanDepth = 0;
  };

  void Start(QXmlStreamReader& r) {
    const QString name = r.qualifiedName().toString();
    const QXmlStreamAttributes a = r.attributes();
    if (name == QLatin1String("style:default-style") &&
        a.value(QStringLiteral("style:family")) == QLatin1String("paragraph")) {
      current_ = QStringLiteral("(default)");
      styles_[current_] = Style{};
    } else if (name == QLatin1String("style:style")) {
      current_ = a.value(QStringLiteral("style:name")).toString();
      Style s;
      s.parent = a.value(QStringLiteral("style:parent-style-name")).toString();
      if (s.parent.isEmpty() && a.value(QStringLiteral("style:family")) == QLatin1String("paragraph"))
        s.parent = QStringLiteral("(default)");
      s.listStyle = a.value(QStringLiteral("style:list-style-name")).toString();
      styles_[current_] = s;
    } else if (name == QLatin1String("style:table-cell-properties") && !current_.isEmpty()) {
      styles_[current_].cellLook = CellLookOf(a);
    } else if (name == QLatin1String("style:text-properties") && !current_.isEmpty() && open_.empty()) {
      ReadTextProps(a, &styles_[current_].props);
    } else if (name == QLatin1String("text:list-style")) {
      currentList_ = a.value(QStringLiteral("style:name")).toString();
    } else if (name == QLatin1String("text:list-level-style-bullet") ||
               name == QLatin1String("text:list-level-style-number")) {
      const int level = a.value(QStringLiteral("text:level")).toInt();
      listKinds_[currentList_][level] =
          name.endsWith(QLatin1String("bullet")) ? QStringLiteral("bullet") : QStringLiteral("number");
    } else if (name == QLatin1String("table:table-cell")) {
      cells_.push_back(++cellCount_);
      cellLooks_.push_back(styles_.value(a.value(QStringLiteral("table:style-name")).toString()).cellLook);
    } else if (name == QLatin1String("text:list")) {
      const QString style = a.value(QStringLiteral("text:style-name")).toString();
      lists_.push_back(style.isEmpty() && !lists_.empty() ? lists_.back() : style);
    } else if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
      Open o;
      o.styles << a.value(QStringLiteral("text:style-name")).toString();
      if (!lists_.empty()) {
        QString style = lists_.back();
        if (style.isEmpty()) style = ListStyleOf(o.styles.first());
        o.para.list = listKinds_.value(style).value(int(lists_.size()), QStringLiteral("?"));
      }
      o.para.cell = cells_.empty() ? 0 : cells_.back();
      if (!cellLooks_.empty()) o.para.cellLook = cellLooks_.back();
      open_.push_back(o);
    } else if (!open_.empty()) {
      Open& o = open_.back();
      if (name == QLatin1String("text:span")) {
        o.styles << a.value(QStringLiteral("text:style-name")).toString();
      } else if (name == QLatin1String("text:s")) {
        const int n = a.hasAttribute(QStringLiteral("text:c")) ? a.value(QStringLiteral("text:c")).toInt() : 1;
        AddText(QString(n, QLatin1Char(' ')), false);
      } else if (name == QLatin1String("text:tab")) {
        AddText(QStringLiteral("\t"), false);
      } else if (name == QLatin1String("text:line-break")) {
        AddText(QStringLiteral("\n"), false);
      }
    }
  }

  void End(QXmlStreamReader& r) {
    const QString name = r.qualifiedName().toString();
    if (name == QLatin1String("style:style") || name == QLatin1String("style:default-style")) current_.clear();
    if (name == QLatin1String("text:list") && !lists_.empty()) lists_.pop_back();
    if (name == QLatin1String("table:table-cell") && !cells_.empty()) cells_.pop_back(), cellLooks_.pop_back();
    if (open_.empty()) return;
    if (name == QLatin1String("text:span")) {
      if (open_.back().styles.size() > 1) open_.back().styles.removeLast();
    } else if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
      // A cell's paragraphs are its lines: a reader that keeps one
      // paragraph per cell breaks them by line breaks instead.
      const Paragraph& para = open_.back().para;
      if (para.cell && !done_.empty() && done_.back().cell == para.cell) {
        done_.back().text += QLatin1Char('\n') + para.text;
        done_.back().letters.insert(done_.back().letters.end(), para.letters.begin(), para.letters.end());
      } else {
        done_.push_back(para);
      }
      open_.pop_back();
    }
  }

  QString ListStyleOf(QString style) const {
    for (int guard = 0; guard < 32 && !style.isEmpty(); ++guard) {
      const Style s = styles_.value(style);
      if (!s.listStyle.isEmpty()) return s.listStyle;
      style = s.parent;
    }
    return {};
  }

  template <typename T>
  std::optional<T> Find(const QStringList& chain, std::array<std::optional<T>, 3> TextProps::*field, Side side) const {
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
      QString style = chain[i];
      for (int guard = 0; guard < 32 && !style.isEmpty(); ++guard) {
        auto it = styles_.constFind(style);
        if (it == styles_.constEnd()) break;
        const auto& value = (it->props.*field)[size_t(side)];
        if (value) return value;
        style = it->parent;
      }
    }
    return std::nullopt;
  }

  void AddText(QString text, bool collapse) {
    Open& o = open_.back();
    if (collapse) {
      for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    }
    o.para.text += text;
    for (QChar c : text) {
      if (!c.isLetterOrNumber()) continue;
      const Side side = SideOf(c);
      Letter l;
      l.c = c;
      l.bold = Find(o.styles, &TextProps::bold, side).value_or(false);
      l.italic = Find(o.styles, &TextProps::italic, side).value_or(false);
      l.size = Find(o.styles, &TextProps::size, side).value_or(12.0);
      o.para.letters.push_back(l);
    }
  }

  QHash<QString, Style> styles_;
  QHash<QString, ListKinds> listKinds_;
  QString current_, currentList_;
  QStringList lists_;
  std::vector<int> cells_;
  QStringList cellLooks_;
  int cellCount_ = 0;
  std::vector<Open> open_;
  std::vector<Paragraph> done_;
};

// One line per paragraph that holds text: its list kind, its text, the
// borders and padding of the cell it lies in, and its letters in runs of
// one look ("b", "i", the size), so that two readings compare as text. Empty paragraphs are left out: LibreOffice makes
// them of page and column breaks too.
inline QString Describe(const std::vector<Paragraph>& paras) {
  QString out;
  for (const Paragraph& p : paras) {
    if (p.text.trimmed().isEmpty()) continue;
    out += QLatin1Char('[') + p.list + QStringLiteral("] ") + p.text.simplified() + QStringLiteral("\n  ");
    if (p.cell) out += QStringLiteral("cell ") + p.cellLook + QStringLiteral("\n  ");
    QString run;
    QString look;
    auto flush = [&] {
      if (!run.isEmpty()) out += run + QLatin1Char('{') + look + QStringLiteral("} ");
      run.clear();
    };
    for (const Letter& l : p.letters) {
      const QString mine = QString(l.bold ? QStringLiteral("b") : QString()) +
                           (l.italic ? QStringLiteral("i") : QString()) + QString::number(l.size);
      if (mine != look) flush();
      look = mine;
      run += l.c;
    }
    flush();
    out += QLatin1Char('\n');
  }
  return out;
}

}  // namespace flat_odt
