// Writes the program's icon files into a folder (the one the program runs from): zabo.png and
// zabo.svg beside the program, and the same in the icon theme layout under icons/hicolor.
// Given a second folder, it also writes there what an installation puts under share/: the icon
// theme with the program's and the document's icons, and the MIME package of the document type,
// the same text the program registers for one user.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "associations/DesktopForms.h"
#include "associations/DocumentIcon.h"
#include "associations/FAObjects.h"
#include "widgets/TreeImages.h"

namespace {
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
         file.write(bytes) == bytes.size();
}

bool WritePng(const QString& path, const QImage& image) {
  return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

bool WritePng(const QString& path, int size) { return WritePng(path, AppIconImage(size)); }

// The sizes desktops look up in an icon theme.
constexpr int ThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WriteShared(const QString& share) {
  const TAssociation document = ZaboAssociations().front();
  const QString icons = share + "/icons/hicolor";
  const QString docIcon = QString::fromStdString(MimeIconName(document));
  bool ok = WriteFile(share + "/mime/packages/zabo.xml",
                      QByteArray::fromStdString(MimePackageXml(document))) &&
            WriteFile(icons + "/scalable/apps/zabo.svg", AppIconSvg()) &&
            WriteFile(icons + "/scalable/mimetypes/" + docIcon + ".svg", DocumentIconSvg());
  for (int size : ThemeSizes) {
    const QString folder = QStringLiteral("%1/%2x%2/").arg(icons).arg(size);
    ok = ok && WritePng(folder + "apps/zabo.png", size) &&
         WritePng(folder + "mimetypes/" + docIcon + ".png", DocumentIconImage(size));
  }
  return ok;
}
}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER [SHARE-FOLDER]\n", argv[0]);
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
  if (ok && argc == 3 && !WriteShared(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write the shared files into %s\n", argv[2]);
    ok = false;
  }
  return ok ? 0 : 1;
}
