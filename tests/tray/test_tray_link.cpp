// The link between Zabo and ZaboTray: the sender runs as a process of its own (as Zabo does),
// the tray in this one, so the tray's event loop answers while the sender waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <future>

#include "common/CommonConsts.h"
#include "common/TrayChannel.h"
#include "tray/TrayApp.h"
#include "tray/TrayServer.h"
#include "ui/TrayLinkSocket.h"

namespace {

bool BlockExists() {
  int fd = ::shm_open(TrayChannel::BlockName().c_str(), O_RDONLY, 0);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// A socket file at the path; listening or not (the file a tray that died leaves behind).
int BindSocket(const std::string& path, bool listen) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  if (listen) {
    EXPECT_EQ(::listen(fd, 4), 0);
  }
  return fd;
}

class TrayLink : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  std::string Path(const char* name = "tray.sock") const {
    return QDir(Dir.path()).filePath(name).toStdString();
  }
  // Runs the sender to its end while this process keeps answering; its exit code.
  int RunSender(const QStringList& arguments) {
    QProcess sender;
    QEventLoop loop;
    QObject::connect(&sender, &QProcess::finished, &loop, &QEventLoop::quit);
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(TRAY_SEND, arguments);
    if (!sender.waitForStarted()) return -1;
    loop.exec();
    return sender.exitCode();
  }
  // The same from a thread of this process, for cases that need two trays in one place.
  template <class F>
  auto WhileAnswering(F send) {
    auto result = std::async(std::launch::async, send);
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
      QCoreApplication::processEvents();
    return result.get();
  }
  QTemporaryDir Dir;
};

TEST_F(TrayLink, RecentFilesAndHotKeyReachARunningTray) {
  TTrayApp tray("/opt/zabo", {"/old.zbd"}, 0x6058);
  ASSERT_TRUE(tray.Listen(Path()));
  const QString sock = QString::fromStdString(Path());

  EXPECT_EQ(RunSender({sock, "recent", "/home/a/my notes, old.zbd", "/home/a/Žluťoučký kůň.zbd",
                       "/home/a/x.zbd"}),
            0);
  EXPECT_EQ(tray.RecentFiles(), (std::vector<std::string>{"/home/a/my notes, old.zbd",
                                                          "/home/a/Žluťoučký kůň.zbd",
                                                          "/home/a/x.zbd"}));
  ASSERT_GE(tray.TrayMenu().actions().size(), 3);
  EXPECT_EQ(tray.TrayMenu().actions()[2]->text(), "&0 /home/a/my notes, old.zbd");
  EXPECT_FALSE(BlockExists());

  EXPECT_EQ(RunSender({sock, "hotkey", "0x8041"}), 0);
  EXPECT_EQ(tray.HotKey(), 0x8041);
  EXPECT_FALSE(BlockExists());

  // `zabotray --menu`: answered at once, the menu opens after the answer.
  EXPECT_FALSE(tray.TrayMenu().isVisible());
  EXPECT_EQ(RunSender({sock, "menu"}), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(tray.TrayMenu().isVisible());
  EXPECT_FALSE(BlockExists());
  tray.TrayMenu().hide();
}

TEST_F(TrayLink, NoTrayOrAStaleOneIsHarmlessAndQuick) {
  const std::string stale = Path("stale.sock");
  ::close(BindSocket(stale, false));
  QFile plain(QString::fromStdString(Path("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  for (const std::string& path : {Path("missing.sock"), stale, Path("plain"), std::string()}) {
    SCOPED_TRACE(path);
    TSocketTrayLink link(path);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link.FindTray());
    link.SendRecentFiles({"/a.zbd"});
    EXPECT_FALSE(link.LastSendAnswered());
    link.SendHotKey(0x8041);
    EXPECT_FALSE(link.LastSendAnswered());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(BlockExists());
  }
}

TEST_F(TrayLink, ATrayThatNeverAnswersTimesOutAndTheBlockGoes) {
  int fd = BindSocket(Path(), true);
  EXPECT_FALSE(TrayChannel::Send(Path(), CommonConsts::MsgHotKeyChanged,
                                 TrayChannel::EncodeLE32(0x8041), 200));
  EXPECT_FALSE(BlockExists());
  ::close(fd);
}

TEST_F(TrayLink, AStaleSocketIsTakenOverAndALiveOneIsNot) {
  ::close(BindSocket(Path(), false));
  std::vector<std::uint32_t> first, second;
  TTrayServer one([&](std::uint32_t m) { first.push_back(m); });
  ASSERT_TRUE(one.Listen(Path()));
  TTrayServer two([&](std::uint32_t m) { second.push_back(m); });
  EXPECT_FALSE(two.Listen(Path()));
  EXPECT_TRUE(WhileAnswering([this] {
    return TrayChannel::Send(Path(), CommonConsts::MsgRecentFilesChanged, std::string(1, '\0'));
  }));
  EXPECT_EQ(first, std::vector<std::uint32_t>{CommonConsts::MsgRecentFilesChanged});
  EXPECT_TRUE(second.empty());
}

TEST_F(TrayLink, OptionsRunWhileTheTrayStillAnswersAndTheNewKeyIsKept) {
  // Zabo's options, in a folder whose path holds spaces and Czech letters, send a new hot key
  // while the tray waits for them.
  const QString folder = QDir(Dir.path()).filePath("Program Files/Žabí notes");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile zabo(folder + "/zabo");
  ASSERT_TRUE(zabo.open(QIODevice::WriteOnly));
  zabo.write(QString("#!/bin/sh\n[ \"$1\" = -zabotrayoptions ] || exit 9\n"
                     "exec '%1' '%2' hotkey 0x8041\n")
                 .arg(TRAY_SEND, QString::fromStdString(Path()))
                 .toUtf8());
  zabo.close();
  zabo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  TTrayApp tray(folder.toStdString(), {}, 0x6058);
  ASSERT_TRUE(tray.Listen(Path()));
  EXPECT_EQ(tray.RunAndWait({"-zabotrayoptions"}), 0);
  EXPECT_EQ(tray.HotKey(), 0x8041);

  TTrayApp nowhere(QDir(Dir.path()).filePath("none").toStdString(), {}, 0x6058);
  EXPECT_EQ(nowhere.RunAndWait({"-zabotrayoptions"}), -1);
}

}  // namespace
