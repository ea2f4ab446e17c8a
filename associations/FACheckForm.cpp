#include "FACheckForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>

#include "widgets/AccessibleAction.h"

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
  // A fixed dialog border: a title and a close button, nothing to size or minimise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  PromptLabel1 = MakePrompt(this, "PromptLabel1", {});

  ContainerPanel = new QFrame(this);
  ContainerPanel->setObjectName("ContainerPanel");
  ContainerPanel->setFrameShape(QFrame::NoFrame);
  // Covers the first text when the dialog opens without it.
  ContainerPanel->setAutoFillBackground(true);

  PromptLabel2 = MakePrompt(ContainerPanel, "PromptLabel2", {});

  AssocView = new QTreeWidget(ContainerPanel);
  AssocView->setObjectName("AssocView");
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
  // A list view does not take its name from its label by itself.
  NameAfter(AssocView, TypesLabel->text());

  TestAssocCheck =
      new QCheckBox("&Provádět test asociace typů souborů při spuštění aplikace", ContainerPanel);
  TestAssocCheck->setObjectName("TestAssocCheck");

  OkBtn = new QPushButton("OK", ContainerPanel);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("Storno", ContainerPanel);
  CancelBtn->setObjectName("CancelBtn");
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
  PromptLabel2->setText(QString("Zaškrtněte typy souborů, které chcete asociovat s aplikací %1.")
                            .arg(applicationTitle));
}

void TCheckForm::SetStartupLayout(bool startup) {
  FStartup = startup;
  LayOut();
}

void TCheckForm::LayOut() {
  // The design width, or wider when the desktop's font does not fit the check box's text.
  const int width = std::max(ClientWidth, TestAssocCheck->sizeHint().width() + 15);
  const int inner = width - 15;
  const int top = FStartup ? PanelTop : 0;
  PromptLabel1->setGeometry(8, 6, inner, 41);
  PromptLabel1->setVisible(FStartup);
  ContainerPanel->setGeometry(0, top, width, PanelHeight);
  ContainerPanel->raise();
  PromptLabel2->setGeometry(8, 6, inner, 28);
  AssocView->setGeometry(8, 54, inner, 98);
  // A wider dialog gives the room to the description.
  AssocView->setColumnWidth(1, std::max(199, inner - 2 * AssocView->frameWidth() - 4 - 118));
  TestAssocCheck->setGeometry(8, 158, inner, 18);
  OkBtn->setGeometry(width - 164, 184, 75, 25);
  CancelBtn->setGeometry(width - 83, 184, 75, 25);
  setFixedSize(width, PanelHeight + top);
}

void TCheckForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange && TestAssocCheck) LayOut();
}

void TCheckForm::showEvent(QShowEvent* event) {
  // Opened by the start-up test the window is not shown yet; the dialog then sits in the
  // middle of the screen rather than of the hidden window.
  QWidget* owner = parentWidget();
  if (!owner || !owner->isVisible()) {
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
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
