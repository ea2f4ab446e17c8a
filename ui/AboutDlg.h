// The about box: name, version, copyright, contact links and an optional additional text.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

// Hands an address to the desktop; failures are not reported.
using TUrlOpener = std::function<void(const QUrl&)>;

struct TAboutInfo {
  QString Name;
  QString Version;
  QString Copyright;
  QString Web;
  QString Email;
  QString Additional;  // empty: the compact layout without the memo
};

class TAboutDlg : public QDialog {
  Q_OBJECT
 public:
  TAboutDlg(const TAboutInfo& info, TUrlOpener opener, QWidget* parent = nullptr);

  QLabel* NameLabel;
  QLabel* VersionLabel;
  QLabel* CopyrightLabel;
  QLabel* IconImage;
  QFrame* ContactPanel;
  QLabel* EmailLabel;
  QLabel* WWWLabel;
  QLabel* AdditionalLabel;
  QPlainTextEdit* AdditionalMemo;
  QFrame* LowerBevel;
  QPushButton* OKBtn;

  void EmailLabelClick();
  void WWWLabelClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetLinkColors(const QColor& email, const QColor& www);
  TAboutInfo FInfo;
  TUrlOpener FOpener;
};

// Creates the box, shows it modally and destroys it; true when it was closed with OK.
bool ShowAboutBox(QWidget* parent, const TAboutInfo& info, TUrlOpener opener);
