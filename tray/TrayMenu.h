// The tray menu as a toolkit menu. Each action carries its command identifier as data.
#pragma once

#include <string>
#include <vector>

class QMenu;

void BuildTrayMenu(QMenu& menu, const std::vector<std::string>& recentFiles);
void FreeTrayMenu(QMenu& menu);
