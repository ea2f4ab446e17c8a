// The main window's "Možnosti" command: fills the dialog from the window and its settings, shows
// it, and on OK hands every value back in a fixed order.
#pragma once

class IFileDialogs;
class IShell;
class ITrayLink;
class TMainForm;
class TOptionsForm;
class TRegistry;
class QPlainTextEdit;

struct TOptionsServices {
  TRegistry* Registry;
  IFileDialogs* Dialogs;
  IShell* Shell;
  ITrayLink* TrayLink;  // reached only when the tray was found
};

// True when the dialog was closed with OK and its values applied.
bool RunOptions(TMainForm& form, const TOptionsServices& services);

void LoadOptions(const TMainForm& form, TOptionsForm& dialog);
void ApplyOptions(TMainForm& form, TOptionsForm& dialog, ITrayLink* trayLink);

// A wrapping editor needs only the vertical scroll bar; one that does not wrap needs both.
void SetEditorWordWrap(QPlainTextEdit* editor, bool wrap);
