#include "ZBPrintForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>

#include "settings/FormSettings.h"
#include "settings/Placement.h"
#include "settings/SettingsStore.h"
#include "widgets/AccessibleAction.h"
#include "widgets/Tahoma.h"

namespace {

// A small sheet whose hatched text area follows the four margins.
class TSheetPicture : public QWidget {
 public:
  TSheetPicture(QSpinBox* top, QSpinBox* bottom, QSpinBox* left, QSpinBox* right, QWidget* parent)
      : QWidget(parent), FTop(top), FBottom(bottom), FLeft(left), FRight(right) {
    for (QSpinBox* box : {top, bottom, left, right})
      connect(box, &QSpinBox::valueChanged, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect sheet = rect().adjusted(0, 0, -3, -3);
    p.fillRect(sheet.translated(3, 3), Qt::gray);
    p.fillRect(sheet, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(sheet);
    // 210 mm of width drawn across the sheet; the margins to scale.
    const double scale = sheet.width() / 210.0;
    const QRect text = sheet.adjusted(qRound(FLeft->value() * scale) + 1, qRound(FTop->value() * scale) + 1,
                                      -qRound(FRight->value() * scale), -qRound(FBottom->value() * scale));
    if (text.isValid()) p.fillRect(text, QBrush(Qt::darkGray, Qt::BDiagPattern));
  }

 private:
  QSpinBox *FTop, *FBottom, *FLeft, *FRight;
};

}  // namespace

TPrintForm::TPrintForm(TRegistry& registry, QStringList printers, int current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      FStore(CreatePrintFormStore(registry)), FPrinters(std::move(printers)),
      FCurrentPrinter(current) {
  setObjectName("PrintForm");
  setWindowTitle("Tisk");
  // A dialog is a window of its own and takes no font from the window that opens it.
  setFont(QFont("Tahoma", 8));
  CreateControls();
  const std::pair<const char*, QSpinBox*> counters[] = {
      {"CopyCountUpDown.Position", CopyCountUpDown}, {"TopMarginUpDown.Position", TopMarginUpDown},
      {"BottomMarginUpDown.Position", BottomMarginUpDown},
      {"LeftMarginUpDown.Position", LeftMarginUpDown}, {"RightMarginUpDown.Position", RightMarginUpDown}};
  for (const auto& [path, box] : counters)
    FStore->BindInt(path, [box] { return box->value(); }, [box](std::int32_t v) { box->setValue(v); });
  FStore->BindInt(
      "WhatToPrintGroup.ItemIndex", [this] { return WhatToPrintIndex(); },
      [this](std::int32_t index) {
        if (QAbstractButton* button = WhatToPrint->button(index)) button->setChecked(true);
      });
  FStore->BindString(
      "PdfSaveDlg.InitialDir", [this] { return PdfFolder.toStdString(); },
      [this](const std::string& folder) { PdfFolder = QString::fromStdString(folder); });
  FStore->BindPlacement([this] {
    TWindowPlacement placement;
    placement.NormalBounds = {x(), y(), width(), height()};
    if (const QScreen* s = screen()) {
      placement.ScreenWidth = s->geometry().width();
      placement.ScreenHeight = s->geometry().height();
    }
    return placement;
  });
  FStore->LoadSettings();
  FormCreate();
}

TPrintForm::~TPrintForm() {
  try {
    FStore->SaveSettings();
  } catch (const std::exception&) {
    // Only the remembered values are lost; the job itself was not affected.
  }
}

QSpinBox* TPrintForm::AddMargin(QWidget* parent, const char* caption, const char* name, int x, int y) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, 50);
  box->setSingleStep(5);
  box->setValue(20);
  box->setGeometry(x, y + 14, 44, 21);
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setBuddy(box);
  label->move(x, y);
  (new QLabel("mm", parent))->move(x + 48, y + 17);
  return box;
}

void TPrintForm::CreateControls() {
  auto* printerLabel = new QLabel(QString::fromUtf8("&Tiskárna:"), this);
  printerLabel->move(8, 12);
  PrintersCombo = new QComboBox(this);
  PrintersCombo->setObjectName("PrintersCombo");
  PrintersCombo->setGeometry(72, 8, 216, 22);
  printerLabel->setBuddy(PrintersCombo);

  WhatToPrintGroup = new QGroupBox("Tisknout", this);
  WhatToPrintGroup->setObjectName("WhatToPrintGroup");
  WhatToPrintGroup->setGeometry(8, 36, 152, 58);
  WhatToPrint = new QButtonGroup(this);
  const char* choices[] = {"&celý soubor", "&aktivní stránku"};
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(choices[i]), WhatToPrintGroup);
    radio->setGeometry(8, 16 + i * 19, 136, 18);
    WhatToPrint->addButton(radio, i);
  }
  WhatToPrint->button(0)->setChecked(true);

  auto* copiesLabel = new QLabel(QString::fromUtf8("P&očet kopií:"), this);
  copiesLabel->move(172, 44);
  CopyCountUpDown = new QSpinBox(this);
  CopyCountUpDown->setObjectName("CopyCountUpDown");
  if (auto* edit = CopyCountUpDown->findChild<QLineEdit*>()) edit->setObjectName("CopyCountEdit");
  CopyCountUpDown->setRange(1, 100);
  CopyCountUpDown->setGeometry(172, 60, 60, 22);
  copiesLabel->setBuddy(CopyCountUpDown);

  PageLayoutBtn = new QPushButton(this);
  PageLayoutBtn->setObjectName("PageLayoutBtn");
  PageLayoutBtn->setGeometry(8, 98, 120, 23);
  PageLayoutBtn->setAutoDefault(false);
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setGeometry(134, 98, 75, 23);
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("Storno", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(213, 98, 75, 23);
  CancelBtn->setAutoDefault(false);
  connect(PageLayoutBtn, &QPushButton::clicked, this, [this] { PageLayoutBtnClick(); });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 128, ClientWidth, 2);

  MarginsPanel = new QFrame(this);
  MarginsPanel->setObjectName("MarginsPanel");
  MarginsPanel->setGeometry(0, 130, ClientWidth, OpenHeight - 130);
  auto* margins = new QGroupBox(QString::fromUtf8("Okraje stránky"), MarginsPanel);
  margins->setObjectName("MarginsGroup");
  margins->setGeometry(8, 6, ClientWidth - 16, OpenHeight - 130 - 14);
  TopMarginUpDown = AddMargin(margins, "&Nahoře:", "TopMarginUpDown", 116, 18);
  BottomMarginUpDown = AddMargin(margins, "&Dole:", "BottomMarginUpDown", 116, 158);
  LeftMarginUpDown = AddMargin(margins, "V&levo:", "LeftMarginUpDown", 10, 88);
  RightMarginUpDown = AddMargin(margins, "V&pravo:", "RightMarginUpDown", 202, 88);
  // Tab goes as the margins sit around the sheet: top, left, right, bottom.
  QWidget::setTabOrder(TopMarginUpDown, LeftMarginUpDown);
  QWidget::setTabOrder(LeftMarginUpDown, RightMarginUpDown);
  QWidget::setTabOrder(RightMarginUpDown, BottomMarginUpDown);
  auto* sheet = new TSheetPicture(TopMarginUpDown, BottomMarginUpDown, LeftMarginUpDown,
                                  RightMarginUpDown, margins);
  sheet->setObjectName("SheetPicture");
  sheet->setGeometry(104, 58, 72, 94);
}

int TPrintForm::WhatToPrintIndex() const { return WhatToPrint->checkedId() == 1 ? 1 : 0; }

void TPrintForm::FormCreate() {
  FixFormFont(this);
  NameSpinBoxEdits(this);
  TintPanel(MarginsPanel);
  setFixedSize(ClientWidth, CollapsedHeight);
  const QScreen* s = screen();
  const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
  const TRestoredPlacement placed = RestorePlacement(FStore->StoredPlacement(), area.width(), area.height(),
                                                     {x(), y(), ClientWidth, CollapsedHeight}, true);
  move(placed.Bounds.Left, placed.Bounds.Top);
}

void TPrintForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TPrintForm::FormShow() {
  setFixedSize(ClientWidth, CollapsedHeight);
  PrintersCombo->clear();
  PrintersCombo->addItems(FPrinters);
  PrintersCombo->setCurrentIndex(FCurrentPrinter);
  PageLayoutBtn->setText(QString::fromUtf8("V&zhled stránky >>"));
  CopyCountUpDown->setFocus();
  CopyCountUpDown->selectAll();
}

void TPrintForm::PageLayoutBtnClick() {
  if (height() == CollapsedHeight) {
    setFixedSize(ClientWidth, OpenHeight);
    PageLayoutBtn->setText(QString::fromUtf8("<< V&zhled stránky"));
  } else {
    setFixedSize(ClientWidth, CollapsedHeight);
    PageLayoutBtn->setText(QString::fromUtf8("V&zhled stránky >>"));
  }
}
