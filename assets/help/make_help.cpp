// Makes the help page from its template: every <!--gem KIND [COLOUR]--> becomes a picture of
// that gem, drawn by the game's own sprite code and built into the page, so the page shows
// exactly what the wells show and stays one file. <!--gem KIND COLOUR symbol--> shows the gem
// with its colour's symbol, as Options/Gem Symbols draws it.
//
//   glintrow_make_help template.html support.html
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

#include "engine/types.h"
#include "render/sprites.h"

namespace {

// Twice the size in the page, every pixel a 2 x 2 block: crisp, like the game.
constexpr int kScale = 2;

struct Kind {
  const char* name;
  int kind;
  const char* alt;
};
const Kind kKinds[] = {
    {"plain", glintrow::gkBlock, "plain gem"},
    {"wheel", glintrow::gkWheel, "wheel"},
    {"diamond", glintrow::gkDiamond, "diamond"},
    {"drip", glintrow::gkDrip, "drip"},
    {"ice-vertical", glintrow::gkIceVert, "vertical ice"},
    {"ice-horizontal", glintrow::gkIceHorz, "horizontal ice"},
    {"ice-cross", glintrow::gkIceAll, "cross ice"},
};
// In the game's colour order, named as the gems look.
const char* const kColours[] = {"green", "red", "blue", "pink", "yellow", "orange"};

QString ImageTag(const QImage& sprite, const QString& alt) {
  const QImage big = sprite.scaled(sprite.size() * kScale, Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  big.save(&buffer, "PNG");
  return QStringLiteral("<img class=\"gem\" width=\"%1\" height=\"%2\" alt=\"%3\" "
                        "src=\"data:image/png;base64,%4\">")
      .arg(big.width())
      .arg(big.height())
      .arg(alt, QString::fromLatin1(png.toBase64()));
}

int Fail(const QString& what) {
  std::fprintf(stderr, "glintrow_make_help: %s\n", qPrintable(what));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail(QStringLiteral("usage: glintrow_make_help TEMPLATE OUTPUT"));
  // Drawing needs no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const glintrow::Sprites sprites;
  glintrow::Sprites symbolSprites;
  symbolSprites.SetSymbols(true);

  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + in.fileName());
  QString page = QString::fromUtf8(in.readAll());

  static const QRegularExpression kMark(QStringLiteral("<!--gem ([a-z-]+)(?: ([a-z]+))?( symbol)?-->"));
  QString out;
  qsizetype from = 0;
  for (auto it = kMark.globalMatch(page); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
      if (m.captured(1) == QLatin1String(k.name)) kind = &k;
    int colour = 0;
    if (m.hasCaptured(2)) {
      colour = -1;
      for (int c = 0; c < glintrow::ColorCount; ++c)
        if (m.captured(2) == QLatin1String(kColours[c])) colour = c;
    }
    const glintrow::Sprites& set = m.hasCaptured(3) ? symbolSprites : sprites;
    const QImage* sprite = kind && colour >= 0 ? set.Choose(kind->kind, colour, 0) : nullptr;
    if (!sprite) return Fail(QStringLiteral("unknown gem: ") + m.captured(0));
    QString alt = QString::fromLatin1(kind->alt);
    if (m.hasCaptured(2)) alt = m.captured(2) + QLatin1Char(' ') + alt;
    if (m.hasCaptured(3)) alt += QStringLiteral(" with its symbol");
    out += page.mid(from, m.capturedStart() - from);
    out += ImageTag(*sprite, alt);
    from = m.capturedEnd();
  }
  out += page.mid(from);

  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(out.toUtf8()) < 0 || !file.flush())
    return Fail(QStringLiteral("cannot write ") + file.fileName());
  return EXIT_SUCCESS;
}
