// The association dialog: the program's file types with check boxes, ticked when registered,
// and the switch for the test at start. The first text shows only when the start-up test
// opened the dialog.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

class TCheckForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 336;
  static constexpr int PanelTop = 48;
  static constexpr int PanelHeight = 216;

  explicit TCheckForm(QWidget* parent = nullptr);

  // Both prompts with the application's title.
  void SetTexts(const QString& applicationTitle);
  // With the first text (the start-up test) or with the panel covering it.
  void SetStartupLayout(bool startup);
  void AddType(const QString& extensions, const QString& description, const QIcon& icon,
               bool ticked);
  bool IsTicked(int index) const;

  QLabel* PromptLabel1 = nullptr;
  QFrame* ContainerPanel = nullptr;
  QLabel* PromptLabel2 = nullptr;
  QLabel* TypesLabel = nullptr;
  QTreeWidget* AssocView = nullptr;
  QCheckBox* TestAssocCheck = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QList<QIcon> ImageList;  // the small icon of each type, in the order of AssocView

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LayOut();
  bool FStartup = false;
};
