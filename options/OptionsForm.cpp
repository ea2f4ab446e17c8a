#include "OptionsForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ProgramFiles.h"
#include "options/HotKeyEdit.h"
#include "platform/QtServices.h"
#include "settings/FormSettings.h"
#include "settings/SettingsStore.h"
#include "widgets/AccessibleAction.h"
#include "widgets/DrawnIcon.h"
#include "widgets/Tahoma.h"
#include "widgets/TreeImages.h"

namespace {

constexpr int PageListItemHeight = 20;

// A spin box that takes any number typed and brings it into its range when asked, instead of
// refusing the keystroke that leaves the range.
class TClampedSpinBox : public QSpinBox {
 public:
  TClampedSpinBox(int min, int max, QWidget* parent) : QSpinBox(parent) {
    setRange(min, max);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  }
  QValidator::State validate(QString& text, int& pos) const override {
    if (text.isEmpty()) return QValidator::Intermediate;
    bool ok = false;
    int n = text.toInt(&ok);
    if (!ok) return QValidator::Invalid;
    return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  void fixup(QString& text) const override { text = QString::number(Clamped()); }
  int Clamped() const {
    bool ok = false;
    long long n = lineEdit()->text().toLongLong(&ok);
    if (!ok) return value();
    return static_cast<int>(std::clamp<long long>(n, minimum(), maximum()));
  }
};

// The page list: a light fill and a frame on the selected entry, the icon at 2 and the text at 24.
class TPageListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), PageListItemHeight};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    PageListDrawItem(*painter, option.rect, index, option.state & QStyle::State_Selected,
                     option.palette, option.font);
  }
  static void PageListDrawItem(QPainter& p, const QRect& rect, const QModelIndex& index,
                               bool selected, const QPalette& palette, const QFont& font) {
    QColor window = palette.color(QPalette::Base), text = palette.color(QPalette::Text);
    p.save();
    p.fillRect(rect, selected ? LightButtonFace() : window);
    p.setPen(selected ? text : window);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(&p, QRect(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, 16, 16));
    p.setFont(font);
    p.setPen(text);
    QFontMetrics metrics(font);
    int y = rect.top() + (rect.height() - metrics.height()) / 2;
    p.drawText(rect.left() + 24, y + metrics.ascent(), index.data().toString());
    p.restore();
  }
};

// The seven page icons, drawn here on a 16-pixel grid at the size they are shown at.
QImage PageIconImage(int page, int pixels) {
  QImage image = BlankIconImage(pixels);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(pixels / 16.0, pixels / 16.0);
  const QColor ink(40, 40, 40), paper(255, 255, 255), blue(40, 90, 180), yellow(240, 200, 60);
  switch (page) {
    case TOptionsForm::EditorPage:  // a written sheet
      p.setPen(ink);
      p.setBrush(paper);
      p.drawRect(3, 1, 10, 14);
      for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
      break;
    case TOptionsForm::TreePage:  // a folder with two branches
      p.setPen(ink);
      p.drawLine(3, 4, 3, 13);
      p.drawLine(3, 8, 8, 8);
      p.drawLine(3, 13, 8, 13);
      p.setBrush(yellow);
      p.drawRect(1, 1, 5, 4);
      p.drawRect(8, 6, 6, 4);
      p.drawRect(8, 11, 6, 4);
      break;
    case TOptionsForm::PanelPage: {  // a window with a dark gradient title
      p.setPen(ink);
      p.setBrush(paper);
      p.drawRect(1, 2, 14, 12);
      QLinearGradient gradient(1, 0, 15, 0);
      gradient.setColorAt(0, QColor(0, 0, 128));
      gradient.setColorAt(1, Qt::black);
      p.fillRect(QRect(2, 3, 13, 4), gradient);
      break;
    }
    case TOptionsForm::StartupPage:  // a green start arrow
      p.setPen(ink);
      p.setBrush(QColor(40, 160, 60));
      p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
      break;
    case TOptionsForm::ShortcutsPage:  // a key cap
      p.setPen(ink);
      p.setBrush(QColor(230, 230, 230));
      p.drawRoundedRect(1, 2, 14, 12, 2, 2);
      p.setFont(QFont(QApplication::font().family(), 6, QFont::Bold));
      p.drawText(QRect(1, 2, 14, 12), Qt::AlignCenter, "Alt");
      break;
    case TOptionsForm::TrayPage:  // the program's icon
      p.end();
      return AppIconImage(pixels);
    default: {  // a gear
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45);
        p.drawRect(-1, -8, 3, 4);
        p.restore();
      }
      p.drawEllipse(QPoint(8, 8), 5, 5);
      p.setBrush(paper);
      p.drawEllipse(QPoint(8, 8), 2, 2);
      break;
    }
  }
  return image;
}

QIcon PageIcon(int page) {
  if (page == TOptionsForm::TrayPage) return MakeAppIcon();
  return DrawnIcon([page](int pixels) { return PageIconImage(page, pixels); });
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// "Písmo:" over the sunken panel with the font's description and its "&Změnit..." button.
void AddFontRow(QVBoxLayout* layout, QLabel*& panel, QPushButton*& button) {
  QWidget* page = layout->parentWidget();
  layout->addWidget(new QLabel("Písmo:", page));
  auto* row = new QHBoxLayout;
  panel = new QLabel(page);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAutoFillBackground(true);
  panel->setBackgroundRole(QPalette::Base);
  panel->setMinimumHeight(22);
  panel->setIndent(4);
  button = new QPushButton("&Změnit...", page);
  row->addWidget(panel, 1);
  row->addWidget(button);
  layout->addLayout(row);
}

// A caption too wide for the page at the desktop's font breaks between words rather than being
// cut off; at the font the dialog is designed for, every caption fits on one line.
void FitCaption(QAbstractButton* button, int width) {
  const QFontMetrics metrics(button->font());
  auto advance = [&](QString text) { return metrics.horizontalAdvance(text.remove('&')); };
  if (button->text().contains('\n')) return;
  const int room = width - (button->sizeHint().width() - advance(button->text()));
  if (advance(button->text()) <= room) return;
  QString result, line;
  for (const QString& word : button->text().split(' ')) {
    QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && advance(longer) > room) {
      result += line + '\n';
      line = word;
    } else {
      line = longer;
    }
  }
  button->setText(result + line);
}

QCheckBox* AddCheck(QVBoxLayout* layout, const char* caption) {
  auto* check = new QCheckBox(caption, layout->parentWidget());
  layout->addWidget(check);
  return check;
}

QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(3);
  return layout;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFixedSize(40, 21);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  TAccessibleAction* action = SetAccessibleAction(this, QAccessible::Button, [this] {
    if (isEnabled()) emit clicked();
  });
  action->Description = [this] {
    return QStringLiteral("červená %1, zelená %2, modrá %3")
        .arg(FColor.red())
        .arg(FColor.green())
        .arg(FColor.blue());
  };
}

void TColorSwatch::SetColor(const QColor& color) {
  FColor = color;
  update();
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->pos()))
    emit clicked();
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (isEnabled() && event->modifiers() == Qt::NoModifier &&
      (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    emit clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TColorSwatch::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  QColor color = FColor;
  // A disabled swatch shows its colour faded, so the enabled one stands out.
  if (!isEnabled()) color = LightenColor(color);
  p.fillRect(contentsRect(), color);
  QFrame::paintEvent(event);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().adjusted(2, 2, -2, -2);
    focus.backgroundColor = color;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

QStringList PictureNameFilters() {
  return {"bitmapy (*.bmp)",
          "GIF (*.gif)",
          "JPEG (*.jpg *.jpeg)",
          "metasoubory (*.wmf)",
          "rozšířené metasoubory (*.emf)",
          "ikony (*.ico)",
          "všechny grafické soubory (*.bmp *.gif *.jpg *.jpeg *.wmf *.emf *.ico)",
          "všechny soubory (*)"};
}

QString FontDescription(const QFont& font) {
  int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
  QString text = QStringLiteral("%1, %2 bodů").arg(font.family()).arg(points);
  if (font.bold()) text += ", tučné";
  if (font.italic()) text += ", kurzíva";
  if (font.underline()) text += ", podtržené";
  return text;
}

// ---------------------------------------------------------------------------------------------

TOptionsForm::TOptionsForm(TRegistry& registry, IFileDialogs& dialogs, IShell& shell,
                           QWidget* parent)
    : QDialog(parent), FDialogs(dialogs), FShell(shell), FStore(CreateOptionsFormStore(registry)) {
  FStore->BindStringList(
      "ColorDlg.CustomColors.Strings",
      [this] {
        std::vector<std::string> list;
        for (const QString& c : FCustomColors) list.push_back(c.toStdString());
        return list;
      },
      [this](const std::vector<std::string>& list) {
        FCustomColors.clear();
        for (const std::string& c : list) FCustomColors << QString::fromStdString(c);
      });
  FStore->BindString(
      "OpenPictureDlg.InitialDir", [this] { return FPictureDir.toStdString(); },
      [this](const std::string& dir) { FPictureDir = QString::fromStdString(dir); });
  FStore->BindInt(
      "OpenPictureDlg.FilterIndex", [this] { return FPictureFilterIndex; },
      [this](std::int32_t index) { FPictureFilterIndex = index; });
  FStore->LoadSettings();
  CreateControls();
  FormCreate();
}

TOptionsForm::~TOptionsForm() {
  try {
    FStore->SaveSettings();
  } catch (const std::exception&) {
    // Only the dialog's remembered folder and colours are lost; the options were applied.
  }
}

void TOptionsForm::CreateControls() {
  setWindowTitle("Možnosti");
  setFont(QFont("Tahoma", 8));
  setFixedSize(ClientWidth, ClientHeight);
  setSizeGripEnabled(false);

  PageList = new QListWidget(this);
  PageList->setObjectName("PageList");
  PageList->setGeometry(8, 8, ClientWidth - ContainerWidth - 14, ClientHeight - 16);
  PageList->setItemDelegate(new TPageListDelegate(PageList));
  PageList->setUniformItemSizes(true);
  PageList->setIconSize(QSize(16, 16));
  PageList->setAccessibleName("Stránky možností");
  const char* names[] = {"Editor",          "Strom",    "Horní panel", "Start programu",
                         "Textové zkratky", "ZaboTray", "Různé"};
  for (int i = 0; i < 7; ++i) new QListWidgetItem(PageIcon(i), names[i], PageList);
  connect(PageList, &QListWidget::currentRowChanged, this, [this] { PageListClick(); });

  ContainerPanel = new QWidget(this);
  ContainerPanel->setObjectName("ContainerPanel");
  ContainerPanel->setGeometry(ClientWidth - ContainerWidth, 0, ContainerWidth, ClientHeight);
  auto* frame = new QFrame(ContainerPanel);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setGeometry(0, 8, ContainerWidth - 8, ClientHeight - 50);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(1, 1, 1, 1);
  Notebook = new QStackedWidget(frame);
  Notebook->setObjectName("Notebook");
  frameLayout->addWidget(Notebook);
  for (QWidget* page : {CreateEditorPage(), CreateTreePage(), CreatePanelPage(),
                        CreateStartupPage(), CreateShortcutsPage(), CreateTrayPage(),
                        CreateMiscPage()})
    Notebook->addWidget(page);

  OkBtn = new QPushButton("OK", ContainerPanel);
  CancelBtn = new QPushButton("Storno", ContainerPanel);
  HelpBtn = new QPushButton("&Nápověda", ContainerPanel);
  const int buttonWidth = 75, buttonHeight = 25, buttonTop = ClientHeight - 8 - buttonHeight;
  int left = ContainerWidth - 8 - 3 * buttonWidth - 2 * 6;
  for (QPushButton* button : {OkBtn, CancelBtn, HelpBtn}) {
    button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
    left += buttonWidth + 6;
  }
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

QWidget* TOptionsForm::CreateEditorPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  AddFontRow(layout, EditorFontPanel, ChangeEdiorFontBtn);
  layout->addSpacing(6);
  WordWrapCheck = AddCheck(layout, "Za&lamování řádků");
  ListAutoCompleteCheck = AddCheck(layout, "&Automatické doplňování seznamů");
  layout->addStretch();
  connect(ChangeEdiorFontBtn, &QPushButton::clicked, this, [this] { ChangeEdiorFontBtnClick(); });
  return page;
}

QWidget* TOptionsForm::CreateTreePage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  AddFontRow(layout, TreeFontPanel, ChangeTreeFontBtn);
  LowIconsCheck = AddCheck(layout, "&Používat 16-barevné ikony stránek a skupin");
  layout->addWidget(Heading("Potvrzovat", page));
  ConfirmPageDeletionCheck = AddCheck(layout, "&Mazání stránek");
  ConfirmFolderDeletionCheck = AddCheck(layout, "Mazání &složek");
  layout->addWidget(Heading("Přenést kurzor do textu", page));
  ChangeFocusOnEditCheck = AddCheck(layout, "Po &vytvoření nebo přejmenování položky");
  ChangeFocusOnClickCheck = AddCheck(layout, "Po &kliknutí na položku");
  layout->addStretch();
  connect(ChangeTreeFontBtn, &QPushButton::clicked, this, [this] { ChangeTreeFontBtnClick(); });
  return page;
}

QWidget* TOptionsForm::CreatePanelPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  AddFontRow(layout, PanelFontPanel, ChangePanelFontBtn);
  ShowLogoCheck = AddCheck(layout, "Zobrazovat &logo Zabo");
  layout->addWidget(Heading("Pozadí", page));
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(3);
  OneColorRadio = new QRadioButton("&Jedna barva", page);
  GradientRadio = new QRadioButton("&Barevný přechod", page);
  BitmapRadio = new QRadioButton("&Obrázek:", page);
  OneColorPanel = new TColorSwatch(page);
  GradientPanel1 = new TColorSwatch(page);
  GradientPanel2 = new TColorSwatch(page);
  BitmapFileNameEdit = new QLineEdit(page);
  BitmapFileNameBtn = new QPushButton("...", page);
  BitmapFileNameBtn->setFixedWidth(28);
  grid->addWidget(OneColorRadio, 0, 0);
  grid->addWidget(OneColorPanel, 0, 1);
  grid->addWidget(GradientRadio, 1, 0);
  auto* gradient = new QHBoxLayout;
  gradient->addWidget(GradientPanel1);
  gradient->addWidget(GradientPanel2);
  gradient->addStretch();
  grid->addLayout(gradient, 1, 1, 1, 2);
  grid->addWidget(BitmapRadio, 2, 0);
  auto* picture = new QHBoxLayout;
  picture->addWidget(BitmapFileNameEdit, 1);
  picture->addWidget(BitmapFileNameBtn);
  grid->addLayout(picture, 2, 1, 1, 2);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  layout->addStretch();
  OneColorRadio->setChecked(true);
  NameAfter(OneColorPanel, OneColorRadio->text());
  NameAfter(GradientPanel1, GradientRadio->text() + ", první barva");
  NameAfter(GradientPanel2, GradientRadio->text() + ", druhá barva");
  NameAfter(BitmapFileNameEdit, BitmapRadio->text());
  BitmapFileNameBtn->setAccessibleName("Procházet…");
  // Tab goes row by row, as the page reads.
  QWidget* order[] = {ChangePanelFontBtn, ShowLogoCheck,      OneColorRadio,  OneColorPanel,
                      GradientRadio,      GradientPanel1,     GradientPanel2, BitmapRadio,
                      BitmapFileNameEdit, BitmapFileNameBtn};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  connect(ChangePanelFontBtn, &QPushButton::clicked, this, [this] { ChangePanelFontBtnClick(); });
  for (TColorSwatch* swatch : {OneColorPanel, GradientPanel1, GradientPanel2})
    connect(swatch, &TColorSwatch::clicked, this, [this, swatch] { ColorPanelClick(swatch); });
  for (QRadioButton* radio : {OneColorRadio, GradientRadio, BitmapRadio})
    connect(radio, &QRadioButton::clicked, this, [this] { BackgroundRadioClick(); });
  connect(BitmapFileNameBtn, &QPushButton::clicked, this, [this] { BitmapFileNameBtnClick(); });
  return page;
}

QWidget* TOptionsForm::CreateStartupPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(new QLabel("Při startu programu", page));
  CreateNewRadio = new QRadioButton("Vytvořit &nový soubor", page);
  ShowDlgRadio = new QRadioButton("Zobrazit &otevírací dialog", page);
  OpenMRURadio = new QRadioButton("Otevřít naposledy &upravovaný soubor", page);
  OpenFileRadio = new QRadioButton("Otevřít jiný &soubor:", page);
  for (QRadioButton* radio : {CreateNewRadio, ShowDlgRadio, OpenMRURadio, OpenFileRadio}) {
    layout->addWidget(radio);
    connect(radio, &QRadioButton::clicked, this, [this] { StartupClick(); });
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(20, 0, 0, 0);
  FileNameEdit = new QLineEdit(page);
  FileNameBtn = new QPushButton("...", page);
  FileNameBtn->setFixedWidth(28);
  row->addWidget(FileNameEdit, 1);
  row->addWidget(FileNameBtn);
  layout->addLayout(row);
  layout->addStretch();
  CreateNewRadio->setChecked(true);
  NameAfter(FileNameEdit, OpenFileRadio->text());
  FileNameBtn->setAccessibleName("Procházet…");
  connect(FileNameBtn, &QPushButton::clicked, this, [this] { FileNameBtnClick(); });
  return page;
}

QWidget* TOptionsForm::CreateShortcutsPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* note = new QLabel(
      "Zde si můžete definovat texty, které se vloží na pozici kurzoru po stisknutí klávesové "
      "kombinace Alt+1 až Alt+5.",
      page);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(3);
  for (int i = 0; i < 5; ++i) {
    ShortcutTextEdit[i] = new QLineEdit(page);
    auto* label = new QLabel(QStringLiteral("Alt+&%1:").arg(i + 1), page);
    label->setBuddy(ShortcutTextEdit[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(ShortcutTextEdit[i], i, 1);
  }
  layout->addLayout(grid);
  layout->addStretch();
  return page;
}

QWidget* TOptionsForm::CreateTrayPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* top = new QHBoxLayout;
  auto* logo = new TIconLabel(MakeAppIcon(), 48, page);
  top->addWidget(logo);
  auto* title = Heading("ZaboTray", page);
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  title->setFont(big);
  top->addWidget(title, 1);
  layout->addLayout(top);
  layout->addSpacing(6);
  RunZaboTrayCheck = AddCheck(layout, "&Spouštět ZaboTray po přihlášení");
  auto* label = new QLabel("&Zkratka pro vyvolání menu:", page);
  ZaboTrayHotKey = new THotKeyEdit(page);
  ZaboTrayHotKey->setObjectName("ZaboTrayHotKey");
  label->setBuddy(ZaboTrayHotKey);
  layout->addWidget(label);
  layout->addWidget(ZaboTrayHotKey);
  layout->addStretch();
  connect(RunZaboTrayCheck, &QCheckBox::clicked, this, [this] { RunZaboTrayCheckClick(); });
  return page;
}

QWidget* TOptionsForm::CreateMiscPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(Heading("Zpět (undo)", page));
  auto* undoRow = new QHBoxLayout;
  auto* undoLabel = new QLabel("&Maximální počet kroků zpět:", page);
  UndoLimitUpDown = new TClampedSpinBox(1, 1000, page);
  UndoLimitUpDown->setValue(100);
  undoLabel->setBuddy(UndoLimitUpDown);
  undoRow->addWidget(undoLabel);
  undoRow->addWidget(UndoLimitUpDown);
  undoRow->addStretch();
  layout->addLayout(undoRow);
  ResetUndoAfterSaveCheck = AddCheck(layout, "&Po uložení souboru nejde odvolat předchozí úpravy");
  layout->addSpacing(6);
  layout->addWidget(Heading("Automatické ukládání", page));
  auto* autoRow = new QHBoxLayout;
  AutoSaveCheck = new QCheckBox("&Automaticky ukládat po", page);
  AutoSaveTimeoutUpDown = new TClampedSpinBox(1, 120, page);
  AutoSaveTimeoutUpDown->setValue(10);
  autoRow->addWidget(AutoSaveCheck);
  autoRow->addWidget(AutoSaveTimeoutUpDown);
  autoRow->addWidget(new QLabel("minutách", page));
  NameAfter(AutoSaveTimeoutUpDown, AutoSaveCheck->text());
  AutoSaveTimeoutUpDown->setAccessibleDescription("minutách");
  autoRow->addStretch();
  layout->addLayout(autoRow);
  layout->addStretch();
  connect(AutoSaveCheck, &QCheckBox::clicked, this, [this] { AutoSaveCheckClick(); });
  return page;
}

int TOptionsForm::UndoLimit() const {
  return static_cast<TClampedSpinBox*>(UndoLimitUpDown)->Clamped();
}

int TOptionsForm::AutoSaveTimeout() const {
  return static_cast<TClampedSpinBox*>(AutoSaveTimeoutUpDown)->Clamped();
}

// ---------------------------------------------------------------------------------------------

void TOptionsForm::FormCreate() {
  FixFormFont(this);
  NameSpinBoxEdits(this);
  TintPanel(Notebook);
  // The edits show the button face while disabled, as the rules below expect.
  for (QLineEdit* edit : {BitmapFileNameEdit, FileNameEdit}) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
  }
}

void TOptionsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TOptionsForm::FormShow() {
  if (TrayOptionsMode) {
    ContainerPanel->move(-2, ContainerPanel->y());
    setFixedSize(ContainerPanel->width() - 2, ClientHeight);
    PageList->hide();
    PageList->setCurrentRow(TrayPage);
    Notebook->setCurrentIndex(TrayPage);
    setWindowTitle("ZaboTray - Možnosti");
  } else {
    PageList->setCurrentRow(EditorPage);
    Notebook->setCurrentIndex(EditorPage);
  }
  // Always in the middle of the screen, also over a main window that is hidden or elsewhere.
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  EditorFontPanel->setText(FontDescription(EditorFontDlg));
  TreeFontPanel->setText(FontDescription(TreeFontDlg));
  PanelFontPanel->setText(FontDescription(PanelFontDlg));
  const int pageWidth = ContainerWidth - 8 - 2 - 16;
  for (QAbstractButton* button : Notebook->findChildren<QAbstractButton*>())
    if (button->isCheckable()) FitCaption(button, pageWidth);
  UpdateTrayControls();
  UpdateStartupControls();
  UpdateAutoSaveControls();
  UpdateBackgroundControls();
  if (TrayOptionsMode) RunZaboTrayCheck->setFocus();
}

void TOptionsForm::Enable(QWidget* control, bool on, bool focus, int page) {
  control->setEnabled(on);
  if (on && focus && isVisible() && Notebook->currentIndex() == page) control->setFocus();
}

void TOptionsForm::UpdateBackgroundControls() {
  if (!OneColorRadio->isChecked() && !GradientRadio->isChecked() && !BitmapRadio->isChecked())
    return;
  bool picture = BitmapRadio->isChecked();
  Enable(OneColorPanel, OneColorRadio->isChecked());
  Enable(GradientPanel1, GradientRadio->isChecked());
  Enable(GradientPanel2, GradientRadio->isChecked());
  Enable(BitmapFileNameBtn, picture);
  Enable(BitmapFileNameEdit, picture, true, PanelPage);
}

void TOptionsForm::UpdateStartupControls() {
  bool file = OpenFileRadio->isChecked();
  Enable(FileNameBtn, file);
  Enable(FileNameEdit, file, true, StartupPage);
}

void TOptionsForm::UpdateAutoSaveControls() {
  Enable(AutoSaveTimeoutUpDown, AutoSaveCheck->isChecked(), true, MiscPage);
}

void TOptionsForm::UpdateTrayControls() {
  Enable(ZaboTrayHotKey, RunZaboTrayCheck->isChecked(), true, TrayPage);
}

void TOptionsForm::PageListClick() {
  if (PageList->currentRow() >= 0) Notebook->setCurrentIndex(PageList->currentRow());
}

void TOptionsForm::RunFontDialog(QFont& font, QLabel* panel) {
  if (std::optional<QFont> chosen = FDialogs.ChooseFont(font)) {
    font = *chosen;
    panel->setText(FontDescription(font));
  }
}

void TOptionsForm::ChangeEdiorFontBtnClick() {
  RunFontDialog(EditorFontDlg, EditorFontPanel);
}

void TOptionsForm::ChangeTreeFontBtnClick() {
  RunFontDialog(TreeFontDlg, TreeFontPanel);
}

void TOptionsForm::ChangePanelFontBtnClick() {
  RunFontDialog(PanelFontDlg, PanelFontPanel);
}

void TOptionsForm::ColorPanelClick(TColorSwatch* swatch) {
  if (std::optional<QColor> color = FDialogs.ChooseColor(swatch->Color(), FCustomColors))
    swatch->SetColor(*color);
}

void TOptionsForm::BackgroundRadioClick() {
  UpdateBackgroundControls();
}

void TOptionsForm::BitmapFileNameBtnClick() {
  TFileDialogRequest request;
  request.InitialDir = FPictureDir;
  request.FileName = BitmapFileNameEdit->text();
  request.FilterIndex = FPictureFilterIndex;
  request.NameFilters = PictureNameFilters();
  if (std::optional<TFileDialogChoice> choice = FDialogs.OpenFile(request)) {
    BitmapFileNameEdit->setText(choice->Path);
    FPictureDir = QFileInfo(choice->Path).absolutePath();
    FPictureFilterIndex = choice->FilterIndex;
  }
}

void TOptionsForm::StartupClick() {
  UpdateStartupControls();
}

void TOptionsForm::FileNameBtnClick() {
  TFileDialogRequest request = OpenDlg;
  request.FileName = FileNameEdit->text();
  if (std::optional<TFileDialogChoice> choice = FDialogs.OpenFile(request))
    FileNameEdit->setText(choice->Path);
}

void TOptionsForm::AutoSaveCheckClick() {
  UpdateAutoSaveControls();
}

void TOptionsForm::RunZaboTrayCheckClick() {
  UpdateTrayControls();
}

void TOptionsForm::HelpBtnClick() {
  FShell.OpenFile(ManualPathOf(QCoreApplication::applicationDirPath().toStdString()));
}
