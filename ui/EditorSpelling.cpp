#include "EditorSpelling.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "EditorAdapter.h"
#include "EditorPane.h"
#include "core/Cp1250.h"
#include "platform/QtText.h"
#include "settings/SettingsStore.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellChecker.h"
#include "spelling/SpellingService.h"
#include "widgets/Hints.h"

namespace {

// A block longer than this is checked only where it is on screen (and a little around, so no
// word is cut); shorter ones are checked whole, so their answer serves every scroll position.
constexpr int WholeBlockLimit = 4096;
constexpr int SpanMargin = 256;
constexpr std::size_t AnswerLimit = 1 << 14;

const QString OnHint =
    QStringLiteral("Kontrola pravopisu|Podtrhne slova, která slovník nezná, a v místní nabídce "
                   "slova nabídne opravy.");
const QString LanguageHint =
    QStringLiteral("Jazyk kontroly pravopisu|Vybere slovník, podle kterého se kontroluje pravopis.");

// The document byte of a character of the control: line break placeholders stay apart as the
// line breaks they stand for, and a character the code page lacks (none can be in a page)
// separates words.
unsigned char ByteOf(char16_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c == CrPlaceholder) return '\r';
  if (c == LfPlaceholder) return '\n';
  const int byte = UnicodeToCp1250(c);
  return byte < 0 ? ' ' : static_cast<unsigned char>(byte);
}

std::string Bytes(QStringView text) {
  std::string bytes(static_cast<std::size_t>(text.size()), ' ');
  for (qsizetype i = 0; i < text.size(); ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(ByteOf(text[i].unicode()));
  return bytes;
}

bool IsSpaceChar(QChar c) {
  return c.isSpace() || c == QChar(CrPlaceholder) || c == QChar(LfPlaceholder);
}

// Where a character of a line begins, from the line's left edge. The layout would say it too
// (QTextLine::cursorToX), but only by shaping the whole block again, since the control frees a
// block's glyphs once it has drawn them; measuring the line's text before the character shapes
// far less. Tabs depend on where they stand, so a line with one asks the layout.
qreal XOf(const QTextLine& line, const QString& text, int position, const QFontMetricsF& metrics) {
  const QString before = text.mid(line.textStart(), position - line.textStart());
  if (before.contains(u'\t')) return line.cursorToX(position);
  return line.x() + metrics.horizontalAdvance(before);
}

// A sine-like wave, `h` pixels up and down from its middle line, as a strip to repeat under a
// word: the desktop's mark for a misspelled word. Drawn once per size and screen density.
QPixmap WaveTile(qreal h, qreal dpr) {
  const qreal period = 5 * h;
  const QSizeF size(period * 8, 2 * h + 2);
  QPixmap tile((size * dpr).toSize());
  tile.setDevicePixelRatio(dpr);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(Qt::red));
  pen.setWidthF(std::max<qreal>(1.0, h / 1.5));
  painter.setPen(pen);
  const qreal y = size.height() / 2;
  QPainterPath path(QPointF(0, y));
  for (int i = 0; i < 16; ++i) {
    const qreal x = i * period / 2;
    path.quadTo(x + period / 4, y + (i % 2 ? 2 * h : -2 * h), x + period / 2, y);
  }
  painter.drawPath(path);
  return tile;
}

}  // namespace

TEditorSpelling::TEditorSpelling(TPageTextEdit* control, TEditorAdapter& editor,
                                 TEditorPane& pane, std::unique_ptr<TSpellingService> service,
                                 std::string desktopLocale)
    : QObject(control),
      FControl(control),
      FEditor(editor),
      FPane(pane),
      FService(std::move(service)) {
  // The installed dictionaries are found once, with the service: so is the default among them.
  std::vector<std::string> codes;
  for (const TDictionaryInfo& info : FService->Dictionaries()) codes.push_back(info.Code);
  FDefault = DefaultSpellingLanguage(codes, desktopLocale);
  SpellCheckItem = new QAction(QStringLiteral("&Kontrola pravopisu"), this);
  SpellCheckItem->setObjectName("SpellCheckItem");
  SpellCheckItem->setCheckable(true);
  connect(SpellCheckItem, &QAction::triggered, this, [this](bool on) { SetChecking(on); });
  // The submenu has no parent widget, as the editor's own menus: it goes with us.
  LanguageItem = new QMenu(QStringLiteral("&Jazyk kontroly pravopisu"));
  LanguageItem->setObjectName("SpellCheckLanguageItem");
  SetHint(LanguageItem->menuAction(), LanguageHint);
  FLanguageGroup = new QActionGroup(this);
  for (const TDictionaryInfo& info : FService->Dictionaries()) {
    auto* item = new QAction(QString::fromStdString(LanguageDisplayName(info.Code)), this);
    item->setCheckable(true);
    item->setData(QString::fromStdString(info.Code));
    SetHint(item, LanguageHint);
    FLanguageGroup->addAction(item);
    LanguageItem->addAction(item);
    const std::string code = info.Code;
    connect(item, &QAction::triggered, this, [this, code] { SetLanguage(code); });
  }
  // A finished load is taken up within a tenth of a second; the poll runs only while one loads.
  FLoadPoll = new QTimer(this);
  FLoadPoll->setInterval(100);
  connect(FLoadPoll, &QTimer::timeout, this, [this] { TakeLoaded(); });
  UpdateMenus();

  control->OnPaintOver = [this](QPainter& painter, const QRect& exposed) {
    Paint(painter, exposed);
  };
  pane.OnPopupPrepare = [this](std::int32_t offset) { PreparePopup(FPane.PageTextPopup, offset); };
}

TEditorSpelling::~TEditorSpelling() {
  FControl->OnPaintOver = nullptr;
  FPane.OnPopupPrepare = nullptr;
  qDeleteAll(FPopupEntries);
  delete LanguageItem;
}

void TEditorSpelling::AddToMenu(QMenu* settingsMenu) {
  settingsMenu->addSeparator();
  settingsMenu->addAction(SpellCheckItem);
  settingsMenu->addMenu(LanguageItem);
}

void TEditorSpelling::BindSettings(SettingsStore& store) {
  store.BindBool(
      "SpellCheckItem.Checked", [this] { return FWanted; },
      [this](bool on) {
        FWanted = on;
        FStarted ? Apply() : UpdateMenus();
      });
  store.BindString(
      "SpellCheckLanguageItem.Code", [this] { return FChosen; },
      [this](const std::string& code) {
        FChosen = code;
        FStarted ? Apply() : UpdateMenus();
      });
}

void TEditorSpelling::Start() {
  if (FStarted) return;
  FStarted = true;
  Apply();
}

bool TEditorSpelling::Ready() const {
  return FService->Checker() != nullptr;
}

void TEditorSpelling::SetChecking(bool on) {
  FWanted = on;
  Apply();
}

void TEditorSpelling::SetLanguage(const std::string& code) {
  FChosen = code;
  FWanted = true;
  Apply();
}

// The chosen language while its dictionary is installed; otherwise Czech, or the desktop's
// language, when installed.
std::string TEditorSpelling::EffectiveLanguage() const {
  if (!FChosen.empty() && FService->Find(FChosen)) return FChosen;
  return FDefault.Code;
}

struct TEditorSpelling::TLoad {
  std::mutex Lock;
  std::condition_variable Finished;
  bool Done = false;
  std::unique_ptr<TSpellChecker> Checker;
};

void TEditorSpelling::Apply() {
  const std::string code = FWanted ? EffectiveLanguage() : std::string();
  if (code != FCode) {
    FCode = code;
    FLoad.reset();  // a load under way ends unused
    FLoadPoll->stop();
    FService->Adopt(nullptr);
    Changed();
    if (const TDictionaryInfo* info = code.empty() ? nullptr : FService->Find(code)) {
      FLoad = std::make_shared<TLoad>();
      std::thread([load = FLoad, dictionary = *info] {
        std::unique_ptr<TSpellChecker> checker = TSpellChecker::Load(dictionary);
        std::lock_guard<std::mutex> lock(load->Lock);
        load->Checker = std::move(checker);
        load->Done = true;
        load->Finished.notify_all();
      }).detach();
      FLoadPoll->start();
    }
  }
  UpdateMenus();
}

void TEditorSpelling::TakeLoaded() {
  if (!FLoad) return;
  std::unique_ptr<TSpellChecker> checker;
  {
    std::lock_guard<std::mutex> lock(FLoad->Lock);
    if (!FLoad->Done) return;
    checker = std::move(FLoad->Checker);
  }
  FLoad.reset();
  FLoadPoll->stop();
  if (!checker) {
    // Installed but unreadable (or in an encoding we cannot convert): off, and the hint says so.
    const std::string code = FCode;
    FCode.clear();
    UpdateMenus();
    SetHint(SpellCheckItem,
            QStringLiteral("Kontrola pravopisu|Slovník „%1“ nelze načíst, kontrola pravopisu je "
                           "vypnutá.")
                .arg(QString::fromStdString(code)));
    return;
  }
  FService->Adopt(std::move(checker));
  Changed();
}

void TEditorSpelling::WaitForDictionary() {
  Start();
  if (FLoad) {
    std::unique_lock<std::mutex> lock(FLoad->Lock);
    FLoad->Finished.wait(lock, [this] { return FLoad->Done; });
  }
  TakeLoaded();
}

void TEditorSpelling::Changed() {
  FAnswers.clear();
  FControl->viewport()->update();
}

void TEditorSpelling::UpdateMenus() {
  const bool any = !FService->Dictionaries().empty();
  SpellCheckItem->setEnabled(any);
  LanguageItem->setEnabled(any);
  SpellCheckItem->setChecked(FStarted ? !FCode.empty() : FWanted && !EffectiveLanguage().empty());
  const std::string shown = FWanted ? FCode : EffectiveLanguage();
  if (FWanted && FCode.empty())  // no dictionary to check in: the hint says why
    SetHint(SpellCheckItem, "Kontrola pravopisu|" + QString::fromStdString(FDefault.Hint));
  else
    SetHint(SpellCheckItem, OnHint);
  for (QAction* item : FLanguageGroup->actions())
    item->setChecked(item->data().toString().toStdString() == shown);
}

// ---------------------------------------------------------------------------------------------
// Checking and painting

std::vector<TWordRange> TEditorSpelling::Misspelled(const QTextBlock& block, int from, int to) {
  return Misspelled(block.text(), from, to);
}

std::vector<TWordRange> TEditorSpelling::Misspelled(const QString& text, int from, int to) {
  TSpellChecker* checker = FService->Checker();
  if (!checker || from >= to) return {};
  from = std::max(0, from);
  to = std::min<int>(to, static_cast<int>(text.size()));
  const QStringView span = QStringView(text).mid(from, to - from);
  const std::size_t key = qHash(span, static_cast<std::size_t>(from));
  auto found = FAnswers.find(key);
  if (found == FAnswers.end() || found->second.Length != static_cast<std::size_t>(span.size())) {
    if (FAnswers.size() >= AnswerLimit) FAnswers.clear();
    found = FAnswers
                .insert_or_assign(key, TCached{static_cast<std::size_t>(span.size()),
                                               checker->Misspelled(Bytes(span))})
                .first;
  }
  std::vector<TWordRange> words = found->second.Words;
  for (TWordRange& word : words) word.Start += static_cast<std::size_t>(from);
  return words;
}

void TEditorSpelling::Paint(QPainter& painter, const QRect& exposed) {
  if (!FService->Checker()) return;
  const QFontMetricsF metrics(FControl->font());
  const qreal h = std::max<qreal>(1.5, metrics.height() / 10.0);
  const qreal dpr = FControl->viewport()->devicePixelRatioF();
  if (FWave.isNull() || FWaveHeight != h || FWave.devicePixelRatio() != dpr) {
    FWave = WaveTile(h, dpr);
    FWaveHeight = h;
  }
  const qreal waveHeight = FWave.height() / dpr;
  QTextBlock block = FControl->FirstVisibleBlock();
  QPointF origin = FControl->BlockOrigin(block);
  for (; block.isValid(); origin.ry() += FControl->BlockHeight(block), block = block.next()) {
    if (origin.y() > exposed.bottom()) break;
    if (!block.isVisible()) continue;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) continue;
    // The lines in the exposed band.
    int first = -1, last = -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const qreal top = origin.y() + line.y();
      if (top > exposed.bottom()) break;
      if (top + line.height() < exposed.top()) continue;
      if (first < 0) first = i;
      last = i;
    }
    if (first < 0) continue;
    const QString text = block.text();
    int from = 0, to = static_cast<int>(text.size());
    if (to > WholeBlockLimit) {
      const QTextLine a = layout->lineAt(first), b = layout->lineAt(last);
      from = std::max(0, a.textStart() - SpanMargin);
      to = std::min<int>(static_cast<int>(text.size()),
                         b.textStart() + b.textLength() + SpanMargin);
      while (from > 0 && !IsSpaceChar(text[from - 1])) --from;
      while (to < text.size() && !IsSpaceChar(text[to])) ++to;
    }
    const std::vector<TWordRange> words = Misspelled(text, from, to);
    if (words.empty()) continue;
    for (int i = first; i <= last; ++i) {
      const QTextLine line = layout->lineAt(i);
      const int lineStart = line.textStart(), lineEnd = lineStart + line.textLength();
      const qreal y = origin.y() + line.y() + line.ascent() +
                      std::min<qreal>(line.descent() - 1.5 * h, metrics.underlinePos() + h);
      for (const TWordRange& word : words) {
        const int s = std::max(lineStart, static_cast<int>(word.Start));
        const int e = std::min(lineEnd, static_cast<int>(word.Start + word.Length));
        if (s >= e) continue;
        const qreal x1 = XOf(line, text, s, metrics);
        const qreal x2 = x1 + metrics.horizontalAdvance(text.mid(s, e - s));
        // The wave starts at its middle line at the word's first pixel, as each word's own.
        painter.drawTiledPixmap(QRectF(origin.x() + x1, y - waveHeight / 2, x2 - x1, waveHeight),
                                FWave);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The context menu

void TEditorSpelling::PreparePopup(QMenu* popup, std::int32_t offset) {
  qDeleteAll(FPopupEntries);
  FPopupEntries.clear();
  FPopupWord.clear();
  TSpellChecker* checker = FService->Checker();
  if (!checker) return;
  const int position = FEditor.ModelToControl(offset);
  const QTextBlock block = FControl->document()->findBlock(position);
  if (!block.isValid()) return;
  const QString text = block.text();
  const int at = position - block.position();
  // Words are told apart within a run without white space (an address is one such run).
  int from = at, to = at;
  while (from > 0 && !IsSpaceChar(text[from - 1])) --from;
  while (to < text.size() && !IsSpaceChar(text[to])) ++to;
  if (from == to) return;
  for (const TWordRange& word : Misspelled(text, from, to)) {
    if (at < static_cast<int>(word.Start) || at > static_cast<int>(word.Start + word.Length))
      continue;
    const int start = static_cast<int>(word.Start);
    FPopupWord = Bytes(QStringView(text).mid(start, static_cast<qsizetype>(word.Length)));
    FPopupStart = FEditor.ControlToModel(block.position() + start);
    break;
  }
  if (FPopupWord.empty()) return;

  QAction* before = popup->actions().value(0);
  auto add = [&](QAction* action) {
    popup->insertAction(before, action);
    FPopupEntries.push_back(action);
  };
  const std::vector<std::string> suggestions = checker->Suggest(FPopupWord);
  for (const std::string& suggestion : suggestions) {
    auto* item = new QAction(ToQString(suggestion), this);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    SetHint(item, QStringLiteral("Opravit|Nahradí slovo „%1“ slovem „%2“.")
                      .arg(ToQString(FPopupWord), ToQString(suggestion)));
    const std::string word = FPopupWord;
    const std::int32_t start = FPopupStart;
    connect(item, &QAction::triggered, this,
            [this, start, word, suggestion] { FPane.ReplaceRange(start, word, suggestion); });
    add(item);
  }
  if (suggestions.empty()) {
    auto* none = new QAction(QStringLiteral("(žádné návrhy)"), this);
    none->setEnabled(false);
    add(none);
  }
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  add(separator);
  auto* addWord = new QAction(QStringLiteral("Přidat do &slovníku"), this);
  SetHint(addWord, QStringLiteral("Přidat do slovníku|Slovo se už nebude podtrhávat, ani po "
                                  "dalším spuštění."));
  connect(addWord, &QAction::triggered, this, [this] { AddWord(true); });
  add(addWord);
  auto* ignore = new QAction(QStringLiteral("&Ignorovat vše"), this);
  SetHint(ignore, QStringLiteral("Ignorovat vše|Slovo se nebude podtrhávat, dokud Zabo běží."));
  connect(ignore, &QAction::triggered, this, [this] { AddWord(false); });
  add(ignore);
  auto* separator2 = new QAction(this);
  separator2->setSeparator(true);
  add(separator2);
}

void TEditorSpelling::AddWord(bool toDictionary) {
  if (FPopupWord.empty()) return;
  try {
    if (toDictionary)
      FService->AddToDictionary(FPopupWord);
    else
      FService->IgnoreAll(FPopupWord);
  } catch (const std::exception& error) {
    ShowError(error);  // the word is accepted for this session all the same
  }
  Changed();
}

void TEditorSpelling::ShowError(const std::exception& error) {
  if (FPane.ShowError) FPane.ShowError(error);
}
