// The program's icon files lie beside the program, drawn as the window's icon, and the
// desktop shortcuts name them.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include "settings/MigrateSettings.h"
#include "widgets/TreeImages.h"

TEST(AppIcon, FilesBesideTheProgramAreTheWindowsIconAndTheShortcutsUseThem) {
  const QString folder = QStringLiteral(ZABO_PROGRAM_DIR);
  QImage shipped(folder + "/zabo.png");
  ASSERT_FALSE(shipped.isNull()) << "no zabo.png beside the program";
  EXPECT_EQ(shipped.convertToFormat(QImage::Format_ARGB32),
            AppIconImage(48).convertToFormat(QImage::Format_ARGB32));
  for (int size : AppIconSizes) {
    QImage themed(QStringLiteral("%1/icons/hicolor/%2x%2/apps/zabo.png").arg(folder).arg(size));
    EXPECT_EQ(themed.size(), QSize(size, size)) << size;
  }
  for (const QString& path :
       {folder + "/zabo.svg", folder + "/icons/hicolor/scalable/apps/zabo.svg"}) {
    QFile svg(path);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = svg.readAll();
    EXPECT_EQ(bytes, AppIconSvg());
    QXmlStreamReader xml(bytes);
    int shapes = 0;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != u"svg") ++shapes;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(shapes, 7);  // the folder, the sheet, its four lines, the folder's front
  }
  EXPECT_EQ(ProgramTarget((folder + "/zabo").toStdString()).Icon,
            (folder + "/zabo.png").toStdString());
}
