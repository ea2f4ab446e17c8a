// Where a program finds the files that come with it. In the build folder they lie beside the
// programs; an installed program finds them under ../share/zabo.
#pragma once

#include <string>
#include <string_view>

// The manual for a program running from `programFolder`: help/manual.htm beside it when that
// exists, else the installed one in ../share/zabo/help; the first when neither exists.
std::string ManualPathOf(std::string_view programFolder);

// The name of Zabo's desktop entry, in the applications menu and on the desktop alike.
inline constexpr const char* MenuEntryFileName = "zabo.desktop";

// True when the program running from `programFolder` was installed with its applications-menu
// entry (../share/applications/zabo.desktop, as the package and `cmake --install` place it).
bool HasInstalledMenuEntry(std::string_view programFolder);
