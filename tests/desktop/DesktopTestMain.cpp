// The desktop tests run on the X server they are given (xvfb-run gives one); without one the
// application starts offscreen and every test skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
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
