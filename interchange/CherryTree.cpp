// CherryTree documents: the XML file (".ctd") and the SQLite database (".ctb"). Top-level nodes
// become groups, every node below a page of its group titled with its path ("a / b").
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "Import.h"
#include "InterchangeText.h"
#include "core/ZBDocumentObjects.h"

namespace {

// Nodes nested deeper than this are left out (with a note): titles of the whole path would grow
// without end.
constexpr std::size_t MaxNodeDepth = 100;
constexpr std::size_t MaxTitleBytes = 4096;

std::string NotCherryTree(const std::string& display) {
  return "Soubor " + display + " není dokument programu CherryTree.";
}

// A code box, table or image standing at a place in the node's text.
struct TEmbedded {
  qint64 Offset = 0;  // in characters, counting the places of the embedded objects before it
  QString Text;
  bool Shown = true;  // an anchor takes a place but shows nothing
};

struct TNodeContent {
  QString Text;
  std::vector<TEmbedded> Embedded;
};

QString LeftOut(const QString& fileName) {
  if (fileName.isEmpty()) return QStringLiteral("[obrázek vynechán]");
  return QStringLiteral("[přiložený soubor %1 vynechán]").arg(fileName);
}

// The node's text with each embedded object's text on lines of its own, where the object stood.
QString Flatten(TNodeContent& content) {
  std::stable_sort(content.Embedded.begin(), content.Embedded.end(),
                   [](const TEmbedded& a, const TEmbedded& b) { return a.Offset < b.Offset; });
  const QList<uint> text = content.Text.toUcs4();
  QString out;
  qint64 done = 0;
  auto appendText = [&](qint64 to) {
    to = std::clamp<qint64>(to, done, text.size());
    if (to > done) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(text.data() + done),
                                            static_cast<qsizetype>(to - done));
    done = to;
  };
  for (std::size_t i = 0; i < content.Embedded.size(); ++i) {
    const TEmbedded& object = content.Embedded[i];
    // Each object before this one took a place of its own in the offsets.
    appendText(object.Offset - static_cast<qint64>(i));
    if (!object.Shown) continue;
    if (!out.isEmpty() && !out.endsWith(u'\n')) out += u'\n';
    out += object.Text;
    if (!object.Text.endsWith(u'\n') && (done >= text.size() || text[done] != '\n')) out += u'\n';
  }
  appendText(text.size());
  return out;
}

QString TableText(const std::vector<std::vector<QString>>& rows) {
  QStringList lines;
  for (const auto& row : rows) lines << QStringList(row.begin(), row.end()).join(QStringLiteral(" | "));
  return lines.join(u'\n');
}

// Turns the node tree into groups and pages as the nodes arrive, in document order.
class TCherryOutline {
 public:
  explicit TCherryOutline(TOutlineBuilder& builder) : FBuilder(builder) {}
  struct TItem {
    TZBDGroup* Group = nullptr;
    TZBDPage* Page = nullptr;
  };
  // False when the node is left out (too deep, or the import is full).
  bool Begin(std::size_t depth, const QString& name, TItem& item) {
    if (depth >= MaxNodeDepth) {
      if (!FNotedDepth)
        FBuilder.Report().AddNote("Uzly zanořené hlouběji než " + std::to_string(MaxNodeDepth) +
                                  " úrovní byly vynechány.");
      FNotedDepth = true;
      return false;
    }
    FPath.resize(depth);
    FPath.push_back(name.toStdString());
    if (depth == 0) {
      item = {FBuilder.AddGroup(Utf8Prefix(FPath[0], MaxTitleBytes)), nullptr};
      return item.Group != nullptr;
    }
    std::string title;
    for (std::size_t i = 1; i < FPath.size() && title.size() < MaxTitleBytes; ++i) {
      if (i > 1) title += " / ";
      title += FPath[i];
    }
    item = {nullptr, FBuilder.AddPage(Utf8Prefix(title, MaxTitleBytes))};
    return item.Page != nullptr;
  }
  bool Empty() const { return FPath.empty(); }
  void Finish(const TItem& item, TNodeContent& content) {
    const QByteArray utf8 = Flatten(content).toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (item.Group) FBuilder.SetText(*item.Group, text);
    if (item.Page) FBuilder.SetText(*item.Page, text);
  }
  TOutlineBuilder& Builder() { return FBuilder; }

 private:
  TOutlineBuilder& FBuilder;
  std::vector<std::string> FPath;
  bool FNotedDepth = false;
};

qint64 OffsetAttribute(const QXmlStreamAttributes& attributes) {
  return attributes.value(QLatin1String("char_offset")).toLongLong();
}

std::vector<std::vector<QString>> ReadTableRows(QXmlStreamReader& xml) {
  std::vector<std::vector<QString>> rows;
  while (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("row")) {
      xml.skipCurrentElement();
      continue;
    }
    rows.emplace_back();
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("cell"))
        rows.back().push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
      else
        xml.skipCurrentElement();
    }
  }
  return rows;
}

// One element of a node's content: rich text, a code box, a table or an image.
void ReadContentElement(QXmlStreamReader& xml, TNodeContent& content) {
  const QXmlStreamAttributes attributes = xml.attributes();
  const auto name = xml.name();
  if (name == QLatin1String("rich_text")) {
    content.Text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
  } else if (name == QLatin1String("codebox")) {
    content.Embedded.push_back({OffsetAttribute(attributes),
                                xml.readElementText(QXmlStreamReader::IncludeChildElements)});
  } else if (name == QLatin1String("table")) {
    content.Embedded.push_back({OffsetAttribute(attributes), TableText(ReadTableRows(xml))});
  } else if (name == QLatin1String("encoded_png")) {
    // An anchor is only a target for links, nothing to see.
    const bool anchor = attributes.hasAttribute(QLatin1String("anchor"));
    content.Embedded.push_back({OffsetAttribute(attributes),
                                LeftOut(attributes.value(QLatin1String("filename")).toString()),
                                !anchor});
    xml.skipCurrentElement();
  } else {
    xml.skipCurrentElement();
  }
}

// The rich text of a node as the database keeps it: an XML fragment "<node><rich_text>…".
TNodeContent RichTextContent(const QString& fragment) {
  TNodeContent content;
  QXmlStreamReader xml(fragment);
  if (!xml.readNextStartElement()) return {fragment, {}};
  while (xml.readNextStartElement()) ReadContentElement(xml, content);
  return content;
}

// ---- SQLite ----

// A private connection to the database, closed and forgotten whatever happens.
class TSqliteConnection {
 public:
  explicit TSqliteConnection(const std::string& path) {
    static std::atomic<int> counter{0};
    FName = QStringLiteral("zabo-import-%1").arg(counter++);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    db.setDatabaseName(QString::fromStdString(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
      throw EInterchangeError("Soubor " + path + " nelze otevřít: " +
                              db.lastError().text().toStdString());
  }
  ~TSqliteConnection() {
    {
      QSqlDatabase db = QSqlDatabase::database(FName, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(FName);
  }
  QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

 private:
  QString FName;
};

struct TDbNode {
  QString Name;
  TNodeContent Content;
};

// Runs a query; false when it fails (a table an older version does not have).
bool Run(QSqlQuery& query, const QString& sql) {
  query.setForwardOnly(true);
  return query.exec(sql);
}

}  // namespace

void ImportCherryTreeXml(std::string_view bytes, const std::string& display,
                         TOutlineBuilder& builder) {
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("cherrytree"))
    throw EInterchangeError(NotCherryTree(display));
  TCherryOutline outline(builder);
  struct TFrame {
    TCherryOutline::TItem Item;
    TNodeContent Content;
  };
  std::vector<TFrame> open;
  bool full = false;
  while (!full && !xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("node")) {
        TCherryOutline::TItem item;
        if (!outline.Begin(open.size(), xml.attributes().value(QLatin1String("name")).toString(),
                           item)) {
          full = builder.Full();
          xml.skipCurrentElement();
          continue;
        }
        open.push_back({item, {}});
      } else if (open.empty()) {
        xml.skipCurrentElement();  // bookmarks and the like
      } else {
        ReadContentElement(xml, open.back().Content);
      }
    } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("node") &&
               !open.empty()) {
      outline.Finish(open.back().Item, open.back().Content);
      open.pop_back();
    }
  }
  // A damaged file keeps what was read before the damage.
  for (auto frame = open.rbegin(); frame != open.rend(); ++frame)
    outline.Finish(frame->Item, frame->Content);
  if (xml.hasError() && outline.Empty())
    throw EInterchangeError("Soubor " + display + " má chybný formát nebo je poškozen (řádek " +
                            std::to_string(xml.lineNumber()) + ": " +
                            xml.errorString().toStdString() + ").");
  if (xml.hasError()) {
    builder.Report().AddNote("Soubor " + display + " je poškozen (řádek " +
                             std::to_string(xml.lineNumber()) + ": " +
                             xml.errorString().toStdString() +
                             "); načtena byla jen část před chybou.");
  }
}

void ImportCherryTreeSqlite(const std::string& path, TOutlineBuilder& builder) {
  TSqliteConnection connection(path);
  QSqlDatabase db = connection.Database();
  const QStringList tables = db.tables();
  if (!tables.contains(QStringLiteral("node")) || !tables.contains(QStringLiteral("children")))
    throw EInterchangeError(NotCherryTree(path));

  std::map<qint64, TDbNode> nodes;
  {
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT node_id, name, txt, syntax, is_richtxt FROM node")))
      throw EInterchangeError(NotCherryTree(path));
    while (query.next()) {
      TDbNode node;
      node.Name = query.value(1).toString();
      const QString text = query.value(2).toString();
      const bool rich = query.value(3).toString() == QLatin1String("custom-colors") ||
                        (query.value(4).toLongLong() & 1) != 0;
      node.Content = rich ? RichTextContent(text) : TNodeContent{text, {}};
      nodes[query.value(0).toLongLong()] = std::move(node);
    }
  }
  auto addEmbedded = [&](const QString& sql, auto text) {
    QSqlQuery query(db);
    if (!Run(query, sql)) return;
    while (query.next()) {
      auto node = nodes.find(query.value(0).toLongLong());
      if (node != nodes.end())
        node->second.Content.Embedded.push_back({query.value(1).toLongLong(), text(query)});
    }
  };
  addEmbedded(QStringLiteral("SELECT node_id, offset, txt FROM codebox"),
              [](QSqlQuery& q) { return q.value(2).toString(); });
  addEmbedded(QStringLiteral("SELECT node_id, offset, txt FROM grid"), [](QSqlQuery& q) {
    QXmlStreamReader xml(q.value(2).toString());
    if (!xml.readNextStartElement()) return QString();
    return TableText(ReadTableRows(xml));
  });
  {
    // Anchors only mark a place for links; images and files are left out with a line.
    QSqlQuery query(db);
    if (Run(query, QStringLiteral("SELECT node_id, offset, anchor, filename FROM image"))) {
      while (query.next()) {
        auto node = nodes.find(query.value(0).toLongLong());
        if (node != nodes.end())
          node->second.Content.Embedded.push_back({query.value(1).toLongLong(),
                                                   LeftOut(query.value(3).toString()),
                                                   query.value(2).toString().isEmpty()});
      }
    }
  }

  std::map<qint64, std::vector<std::pair<qint64, qint64>>> children;  // father: (sequence, node)
  {
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT node_id, father_id, sequence FROM children")))
      throw EInterchangeError(NotCherryTree(path));
    while (query.next())
      children[query.value(1).toLongLong()].push_back(
          {query.value(2).toLongLong(), query.value(0).toLongLong()});
  }
  for (auto& [father, list] : children) std::stable_sort(list.begin(), list.end());

  // Depth first, in order; a node reached twice (a damaged tree with a cycle) is taken once.
  TCherryOutline outline(builder);
  std::set<qint64> seen;
  struct TStep {
    const std::vector<std::pair<qint64, qint64>>* List;
    std::size_t Next;
  };
  std::vector<TStep> stack;
  if (auto roots = children.find(0); roots != children.end()) stack.push_back({&roots->second, 0});
  while (!stack.empty() && !builder.Full()) {
    TStep& step = stack.back();
    if (step.Next >= step.List->size()) {
      stack.pop_back();
      continue;
    }
    const qint64 id = (*step.List)[step.Next++].second;
    auto node = nodes.find(id);
    if (node == nodes.end() || !seen.insert(id).second) continue;
    TCherryOutline::TItem item;
    if (!outline.Begin(stack.size() - 1, node->second.Name, item)) continue;
    outline.Finish(item, node->second.Content);
    node->second.Content = {};
    if (auto kids = children.find(id); kids != children.end()) stack.push_back({&kids->second, 0});
  }
}
