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
class TPortalHotKey;

// How the hot key reaches ZaboTray, as chosen at the start and after each change of the key.
enum class THotKeyWay { None, X11Grab, Portal };

class TTrayApp : public QObject {
 public:
  // Starts Zabo with arguments, detached; the default starts the real program.
  using TLauncher = std::function<void(const std::vector<std::string>& arguments)>;

  TTrayApp(std::string programFolder, std::vector<std::string> recentFiles, std::int32_t hotKey);
  ~TTrayApp() override;

  void SetLauncher(TLauncher launcher) { Launch = std::move(launcher); }
  // Listens for Zabo at the link's socket; false when another tray holds it.
  bool Listen(const std::string& socketPath);
  // The icon; where a StatusNotifierItem host draws it, with the menu exported to the host.
  void ShowIcon();
  bool MenuExported() const { return Exported; }

  // The hot key's way and the line on standard error that tells it; "why" says what kept a key
  // from working (for None).
  static std::string ChoiceLine(THotKeyWay way, std::int32_t code, const std::string& why);
  THotKeyWay HotKeyWay() const { return Way; }
  const std::string& LastChoiceLine() const { return Choice; }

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
  void ChooseX11Grab(const std::string& whyNotPortal);
  void PortalAnswered(bool bound);
  void Report(THotKeyWay way, const std::string& why = {});

  std::string ProgramFolder;
  std::string MainProgramPath;
  std::vector<std::string> Recent;
  std::int32_t HotKeyCode;
  bool DoubleClickSeen = false;
  bool Waiting = false;  // for the options process
  bool Exported = false;
  THotKeyWay Way = THotKeyWay::None;
  std::string Choice;
  QMenu Menu;
  QTimer Timer;
  std::unique_ptr<QSystemTrayIcon> Icon;
  std::unique_ptr<TX11HotKey> Key;
  std::unique_ptr<TPortalHotKey> Portal;
  TTrayServer Server;
  TLauncher Launch;
};
