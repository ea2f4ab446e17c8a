// ZaboTray while it runs: the icon, its menu, the hot key and the messages from Zabo.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TrayServer.h"

class TX11HotKey;

class TTrayApp : public QObject {
 public:
  // Starts Zabo with arguments, detached; the default starts the real program.
  using TLauncher = std::function<void(const std::vector<std::string>& arguments)>;

  TTrayApp(std::string programFolder, std::vector<std::string> recentFiles, std::int32_t hotKey);
  ~TTrayApp() override;

  void SetLauncher(TLauncher launcher) { Launch = std::move(launcher); }
  // Listens for Zabo at the link's socket; false when another tray holds it.
  bool Listen(const std::string& socketPath);
  void ShowIcon();

  // The icon's clicks: a single click of either button shows the menu after 500 ms, a double
  // click starts Zabo and shows no menu.
  void IconActivated(QSystemTrayIcon::ActivationReason reason);
  void TimerFired();
  void HotKeyPressed();
  void Command(int id);
  // A message from Zabo, read from the shared block while Zabo waits.
  void ZaboMessage(std::uint32_t message);

  // Runs Zabo's options for the tray and waits for it, still answering Zabo's messages.
  int RunAndWait(const std::vector<std::string>& arguments);

  QMenu& TrayMenu() { return Menu; }
  const std::vector<std::string>& RecentFiles() const { return Recent; }
  std::int32_t HotKey() const { return HotKeyCode; }
  bool HotKeyGrabbed() const;
  QTimer& ClickTimer() { return Timer; }

 private:
  void RebuildMenu();
  void GrabHotKey();
  void ShowTrayMenu();

  std::string ProgramFolder;
  std::string MainProgramPath;
  std::vector<std::string> Recent;
  std::int32_t HotKeyCode;
  bool DoubleClickSeen = false;
  bool Waiting = false;  // for the options process
  QMenu Menu;
  QTimer Timer;
  std::unique_ptr<QSystemTrayIcon> Icon;
  std::unique_ptr<TX11HotKey> Key;
  TTrayServer Server;
  TLauncher Launch;
};
