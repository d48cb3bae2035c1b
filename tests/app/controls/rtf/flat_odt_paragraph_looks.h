#pragma once
// How LibreOffice lays out each paragraph of a text, read from the flat ODF
// document (.fodt) it converts a file to: its alignment, its space before
// and after in points and its line spacing, each followed through the
// paragraph styles' parents down to the default.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>

namespace flat_odt {

// A length of the document in points ("0.847cm", "0.3335in", "24pt").
inline double Points(const QString& length) {
  static const struct {
    const char* unit;
    double points;
  } kUnits[] = {{"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"in", 72}, {"pt", 1}};
  for (const auto& u : kUnits)
    if (length.endsWith(QLatin1String(u.unit))) return length.chopped(int(strlen(u.unit))).toDouble() * u.points;
  return 0;
}

// One line per paragraph that holds text: "align before after spacing",
// as "left 24 24 200%".
inline QString ParagraphLooks(const QByteArray& xml) {
  static const char* const kProps[] = {"fo:text-align", "fo:margin-top", "fo:margin-bottom", "fo:line-height"};
  struct Style {
    QString parent;
    QHash<QString, QString> props;
  };
  QHash<QString, Style> styles;
  QString current;
  QString out, text, style;
  bool inPara = false;
  auto value = [&](QString name, const char* prop) {
    for (int guard = 0; guard < 32 && styles.contains(name); ++guard) {
      const Style& s = styles[name];
      if (s.props.contains(QLatin1String(prop))) return s.props[QLatin1String(prop)];
      name = s.parent;
    }
    return QString();
  };
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    r.readNext();
    const QString name = r.qualifiedName().toString();
    if (r.isStartElement()) {
      const QXmlStreamAttributes a = r.attributes();
      if (name == QLatin1String("style:default-style") &&
          a.value(QStringLiteral("style:family")) == QLatin1String("paragraph")) {
        current = QStringLiteral("(default)");
        styles[current] = Style{};
      } else if (name == QLatin1String("style:style")) {
        current = a.value(QStringLiteral("style:name")).toString();
        Style s;
        s.parent = a.value(QStringLiteral("style:parent-style-name")).toString();
        if (s.parent.isEmpty()) s.parent = QStringLiteral("(default)");
        styles[current] = s;
      } else if (name == QLatin1String("style:paragraph-properties") && !current.isEmpty()) {
        for (const char* p : kProps)
          if (a.hasAttribute(QLatin1String(p)))
            styles[current].props[QLatin1String(p)] = a.value(QLatin1String(p)).toString();
      } else if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
        inPara = true;
        text.clear();
        style = a.value(QStringLiteral("text:style-name")).toString();
      }
    } else if (r.isEndElement()) {
      if (name == QLatin1String("style:style") || name == QLatin1String("style:default-style")) current.clear();
      if ((name == QLatin1String("text:p") || name == QLatin1String("text:h")) && inPara) {
        inPara = false;
        if (text.trimmed().isEmpty()) continue;
        QString align = value(style, "fo:text-align");
        if (align.isEmpty() || align == QLatin1String("start")) align = QStringLiteral("left");
        if (align == QLatin1String("end")) align = QStringLiteral("right");
        QString line = value(style, "fo:line-height");
        if (line.isEmpty() || line == QLatin1String("100%")) line = QStringLiteral("single");
        out += align + QLatin1Char(' ') + QString::number(std::round(Points(value(style, "fo:margin-top")) * 10) / 10) +
               QLatin1Char(' ') + QString::number(std::round(Points(value(style, "fo:margin-bottom")) * 10) / 10) +
               QLatin1Char(' ') + line + QLatin1Char('\n');
      }
    } else if (r.isCharacters() && inPara) {
      text += r.text();
    }
  }
  return out;
}

}  // namespace flat_odt
