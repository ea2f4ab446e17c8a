#include "FACheckForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QLabel* MakePrompt(QWidget* parent, const char* name, const QRect& bounds) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(bounds);
  return label;
}
}  // namespace

TCheckForm::TCheckForm(QWidget* parent) : QDialog(parent) {
  setObjectName("CheckForm");
  setWindowTitle("Asociace typů souborů");
  setFont(QFont("Tahoma", 8));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  PromptLabel1 = MakePrompt(this, "PromptLabel1", {8, 6, 321, 41});

  ContainerPanel = new QFrame(this);
  ContainerPanel->setObjectName("ContainerPanel");
  ContainerPanel->setFrameShape(QFrame::NoFrame);
  // Covers the first text when the dialog opens without it.
  ContainerPanel->setAutoFillBackground(true);

  PromptLabel2 = MakePrompt(ContainerPanel, "PromptLabel2", {8, 6, 321, 28});

  AssocView = new QTreeWidget(ContainerPanel);
  AssocView->setObjectName("AssocView");
  AssocView->setGeometry(8, 54, 321, 98);
  AssocView->setColumnCount(2);
  AssocView->setHeaderLabels({"Přípony", "Popis"});
  AssocView->setColumnWidth(0, 118);
  AssocView->setColumnWidth(1, 199);
  AssocView->setRootIsDecorated(false);
  AssocView->setSortingEnabled(false);
  AssocView->header()->setSectionsClickable(false);
  AssocView->header()->setStretchLastSection(false);
  AssocView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AssocView->setIconSize(QSize(16, 16));

  TypesLabel = new QLabel("&Typy souborů:", ContainerPanel);
  TypesLabel->setObjectName("TypesLabel");
  TypesLabel->setGeometry(8, 38, 200, 14);
  TypesLabel->setBuddy(AssocView);

  TestAssocCheck =
      new QCheckBox("&Provádět test asociace typů souborů při spuštění aplikace", ContainerPanel);
  TestAssocCheck->setObjectName("TestAssocCheck");
  TestAssocCheck->setGeometry(8, 158, 321, 18);

  OkBtn = new QPushButton("OK", ContainerPanel);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  OkBtn->setGeometry(172, 184, 75, 25);
  CancelBtn = new QPushButton("Storno", ContainerPanel);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(253, 184, 75, 25);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  SetStartupLayout(false);
  AssocView->setFocus();
}

void TCheckForm::SetTexts(const QString& applicationTitle) {
  PromptLabel1->setText(QString("Aplikace %1 zjistila, že některé typy souborů nejsou k ní "
                                "asociovány. To znamená, že je například nemůžete otvírat ze "
                                "správce souborů dvojklikem myší.")
                            .arg(applicationTitle));
  PromptLabel2->setText(
      QString("Zaškrtněte typy souborů, které chcete asociovat s aplikací %1.").arg(applicationTitle));
}

void TCheckForm::SetStartupLayout(bool startup) {
  int top = startup ? PanelTop : 0;
  ContainerPanel->setGeometry(0, top, ClientWidth, PanelHeight);
  ContainerPanel->raise();
  PromptLabel1->setVisible(startup);
  setFixedSize(ClientWidth, PanelHeight + top);
}

void TCheckForm::AddType(const QString& extensions, const QString& description, const QIcon& icon,
                         bool ticked) {
  auto* item = new QTreeWidgetItem(AssocView, {extensions, description});
  item->setIcon(0, icon);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  if (!AssocView->currentItem()) AssocView->setCurrentItem(item);
}

bool TCheckForm::IsTicked(int index) const {
  QTreeWidgetItem* item = AssocView->topLevelItem(index);
  return item && item->checkState(0) == Qt::Checked;
}
