// One QApplication for every widget test. Offscreen unless told otherwise, and with a config
// folder of its own, so a test never touches the user's display, settings or clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  qputenv("ZABO_CONFIG_HOME", config.path().toLocal8Bit());
  // File types are registered in the user's data and config folders: these are ours too.
  qputenv("XDG_DATA_HOME", (config.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (config.path() + "/config").toLocal8Bit());
  // And recovery snapshots in the state folder.
  qputenv("XDG_STATE_HOME", (config.path() + "/state").toLocal8Bit());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
