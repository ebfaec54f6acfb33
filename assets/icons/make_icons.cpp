// Writes the game's icon, drawn by the sprite code, as <out>/<n>x<n>/apps/<id>.png for each size.
// Usage: glintrow_make_icons OUT_FOLDER APP_ID SIZE...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "render/sprites.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER APP_ID SIZE...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    const QString file = folder + QLatin1Char('/') + id + QStringLiteral(".png");
    if (size < 1 || !QDir().mkpath(folder) || !glintrow::DrawGameIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write the %s icon %s\n", argv[i], qPrintable(file));
      return 1;
    }
  }
  return 0;
}
