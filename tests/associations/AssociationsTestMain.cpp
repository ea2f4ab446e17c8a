// One QApplication for the association tests, offscreen, with data and config folders of its
// own: no test ever registers a type for the real user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("ZABO_CONFIG_HOME", (home.path() + "/zabo").toLocal8Bit());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
