// Writes the program's icon files into a folder (the one the program runs from): zabo.png and
// zabo.svg beside the program, and the same in the icon theme layout under icons/hicolor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "TreeImages.h"

namespace {
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
         file.write(bytes) == bytes.size();
}

bool WritePng(const QString& path, int size) {
  return QDir().mkpath(QFileInfo(path).absolutePath()) && AppIconImage(size).save(path, "PNG");
}
}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = WritePng(folder + "/zabo.png", 48) && WriteFile(folder + "/zabo.svg", AppIconSvg()) &&
            WriteFile(folder + "/icons/hicolor/scalable/apps/zabo.svg", AppIconSvg());
  for (int size : AppIconSizes)
    ok =
        ok && WritePng(QStringLiteral("%1/icons/hicolor/%2x%2/apps/zabo.png").arg(folder).arg(size),
                       size);
  if (!ok) std::fprintf(stderr, "cannot write the icon files into %s\n", argv[1]);
  return ok ? 0 : 1;
}
