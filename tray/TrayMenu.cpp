#include "TrayMenu.h"

#include <QAction>
#include <QMenu>

#include "TrayState.h"

void BuildTrayMenu(QMenu& menu, const std::vector<std::string>& recentFiles) {
  for (const Tray::TMenuItem& item : Tray::TrayMenuItems(recentFiles)) {
    QAction* action = item.Separator ? menu.addSeparator()
                                     : menu.addAction(QString::fromStdString(item.Caption));
    action->setData(item.Id);
    if (item.Default) {
      // The default item is shown bold, as the shell shows a default menu item.
      QFont font = action->font();
      font.setBold(true);
      action->setFont(font);
      menu.setDefaultAction(action);
    }
  }
}

void FreeTrayMenu(QMenu& menu) {
  menu.setDefaultAction(nullptr);
  menu.clear();
}
