// The .zbd type in the desktop's own places: registering, the exact test, unregistering with
// the previous default application given back, and what the desktop's tools make of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "associations/DesktopForms.h"
#include "associations/FileAssociations.h"
#include "core/NativeFormat.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "support/TempFiles.h"

namespace {

const std::string TypeKey = "Software\\Classes\\Zabo.Document";
const std::string Mime = "application/x-zabo-document";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::string::size_type at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

class FileAssociationsTest : public ::testing::Test {
 protected:
  FileAssociationsTest() { Reset(Dir.Path("registry.reg")); }

  void Reset(const std::string& registryPath) {
    Assoc.reset();
    Registry = std::make_unique<TRegistry>(registryPath);
    Assoc = std::make_unique<TFileAssociations>(*Registry);
    Assoc->Folders = {Dir.Path("data"), Dir.Path("config")};
    Assoc->ProgramPath = Dir.Path("bin/zabo");
    Assoc->ApplicationTitle = "Zabo";
  }

  const TAssociation& Type() { return Assoc->Associations().front(); }
  void Register() { Assoc->RegisterAssociation(Type()); }
  void Unregister() { Assoc->UnregisterAssociation(Type()); }
  bool Associated() { return Assoc->IsAssociated(Type()); }
  std::string Package() { return ReadBytes(Assoc->PackagePath(Type())); }
  std::string Entry() { return ReadBytes(Assoc->DesktopEntryPath(Type())); }
  std::string MimeApps() { return ReadBytes(Assoc->MimeAppsPath()); }
  std::string Icon(const std::string& folder, const char* suffix = ".png") {
    return Assoc->IconThemePath() + "/" + folder + "/mimetypes/application-x-zabo-document" +
           suffix;
  }
  // The remembered default as the registry file holds it, not as this process caches it.
  std::optional<std::string> Remembered() {
    TRegistry onDisk(Registry->FilePath());
    std::optional<TRegValue> value = onDisk.ReadValue(TypeKey, "_");
    return value ? std::optional<std::string>(value->Data) : std::nullopt;
  }
  bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

  TTempDir Dir;
  std::unique_ptr<TRegistry> Registry;
  std::unique_ptr<TFileAssociations> Assoc;
};

TEST(SplitExtensionsTest, CutsAtEverySpace) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Parts;
  } cases[] = {
      {"ZBD", {"ZBD"}}, {"ZBD CVD", {"ZBD", "CVD"}}, {"A  B", {"A", "", "B"}}, {"A ", {"A", ""}},
      {"", {""}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TFileAssociations::SplitExtensions(c.Text), c.Parts) << '"' << c.Text << '"';
}

TEST(DesktopCommandTest, PlaceholderBecomesTheFileAndThePathIsQuotedOnlyWhenItMustBe) {
  struct TCase {
    const char* Program;
    const char* Parameters;
    const char* Exec;
  } cases[] = {
      {"/usr/bin/zabo", "\"%1\"", "/usr/bin/zabo %f"},
      {"/opt/my apps/zabo", "\"%1\"", "\"/opt/my apps/zabo\" %f"},
      {"/opt/50%/zabo", "%1", "\"/opt/50%%/zabo\" %f"},
      {"/z", "-x 5% \"%1\"", "/z -x 5%% %f"},
      {"/z", "", "/z"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DesktopCommand(c.Program, c.Parameters), c.Exec) << c.Program << ' ' << c.Parameters;
}

// Reading Exec back undoes what writing it did, for every path the writers quote.
TEST(DesktopCommandTest, TheProgramIsReadBackFromEveryExecTheWritersMake) {
  for (const char* program : {"/usr/bin/zabo", "/opt/my apps/zabo", "/opt/50%/zabo",
                              "/home/j/\"q\" $x `y` \\z/zabo", "/tab\there/zabo"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(ExecProgramOf(DesktopCommand(program, "\"%1\"")), program);
    EXPECT_EQ(ExecProgramOf(ExecArgument(program)), program);
    const std::string entry = "[Desktop Entry]\nName=Zabo\nExec=" + ExecArgument(program) +
                              "\n[Desktop Action x]\nExec=/other\n";
    EXPECT_EQ(ExecProgramOf(DesktopEntryValue(entry, "Exec")), program);
  }
  EXPECT_EQ(ExecProgramOf("zabo %f"), "zabo");
  EXPECT_EQ(ExecProgramOf(""), "");
  EXPECT_EQ(DesktopEntryValue("[Other]\nExec=/x\n", "Exec"), "");
  EXPECT_EQ(DesktopEntryValue("[Desktop Entry]\nExecute=/y\nExec = /x\n", "Exec"), "/x");
}

// A Zabo run from a build folder left its menu entry and document entry in the user's folder;
// the installed Zabo finds them at start. The package's layout: usr/bin/zabo beside
// usr/share/applications/zabo.desktop.
TEST_F(FileAssociationsTest, AnInstalledProgramTakesOverEntriesABuildLeft) {
  const std::string installed = Dir.Path("usr/bin/zabo");
  const std::string build = Dir.Path("work/my build/bin/zabo");
  const std::string otherProgram = Dir.Path("opt/editor/bin/editor");
  for (const std::string& program : {installed, build, otherProgram}) {
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    WriteBytes(program, "#!/bin/sh\n");
  }
  std::filesystem::create_directories(Dir.Path("usr/share/applications"));
  WriteBytes(Dir.Path("usr/share/applications/zabo.desktop"), "[Desktop Entry]\nExec=zabo %f\n");
  const std::string menuEntry = Dir.Path("data/applications/zabo.desktop");
  auto menuEntryFor = [](const std::string& program) {
    return "[Desktop Entry]\nType=Application\nName=Zabo\nExec=" + ExecArgument(program) + "\n";
  };
  struct TCase {
    const char* Name;
    std::string RunningProgram;
    std::string EntriesName;  // the program the user's entries start
    bool Gone;                // that program was removed since
    bool Changed;
  } cases[] = {
      {"installed, entries of the build", installed, build, false, true},
      {"installed, entries of a removed build", installed, build, true, true},
      {"installed, entries of its own", installed, installed, false, false},
      {"a build never touches them", build, otherProgram, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Assoc->ProgramPath = c.EntriesName;
    Register();  // the document entry and the menu entry as that program left them
    std::filesystem::create_directories(Dir.Path("data/applications"));
    WriteBytes(menuEntry, menuEntryFor(c.EntriesName));
    const std::string leftEntry = Entry();
    if (c.Gone) std::filesystem::rename(c.EntriesName, c.EntriesName + ".gone");
    Assoc->ProgramPath = c.RunningProgram;
    Assoc->TakeOverOwnEntries();
    if (c.Changed) {
      EXPECT_FALSE(Exists(menuEntry)) << "the package's menu entry is hidden";
      EXPECT_EQ(ExecProgramOf(DesktopEntryValue(Entry(), "Exec")), installed);
      EXPECT_TRUE(Associated());
    } else {
      EXPECT_EQ(ReadBytes(menuEntry), menuEntryFor(c.EntriesName));
      EXPECT_EQ(Entry(), leftEntry);
    }
    if (c.Gone) std::filesystem::rename(c.EntriesName + ".gone", c.EntriesName);
  }
  // Entries that are not ours stay: a menu entry of that name starting another program, and a
  // document entry for another type.
  Assoc->ProgramPath = installed;
  WriteBytes(menuEntry, menuEntryFor(otherProgram));
  const std::string foreign = "[Desktop Entry]\nExec=" + build + " %f\nMimeType=text/plain;\n";
  WriteBytes(Assoc->DesktopEntryPath(Type()), foreign);
  Assoc->TakeOverOwnEntries();
  EXPECT_EQ(ReadBytes(menuEntry), menuEntryFor(otherProgram));
  EXPECT_EQ(Entry(), foreign);
}

TEST_F(FileAssociationsTest, RegisteringWritesEveryPieceOfTheType) {
  EXPECT_FALSE(Associated());
  Register();
  EXPECT_TRUE(Associated());

  std::string package = Package();
  for (const char* part :
       {"<mime-type type=\"application/x-zabo-document\">", "<comment>dokument Zabo</comment>",
        "<icon name=\"application-x-zabo-document\"/>",
        "<glob pattern=\"*.zbd\" case-sensitive=\"false\"/>",
        "<match type=\"string\" offset=\"0\" value=\"KVFF0106\"/>",
        "<match type=\"string\" offset=\"0\" value=\"ZBDLOCK\"/>"})
    EXPECT_NE(package.find(part), std::string::npos) << part << "\n" << package;

  std::string entry = Entry();
  for (const std::string& line :
       {"Exec=" + Assoc->ProgramPath + " %f", std::string("MimeType=" + Mime + ";"),
        std::string("NoDisplay=true"), std::string("Type=Application")})
    EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line << "\n" << entry;

  EXPECT_EQ(MimeApps(), "[Default Applications]\n" + Mime + "=zabo-document.desktop;\n");
  // The extension was nobody's: the remembered default is the empty text.
  EXPECT_EQ(Remembered(), std::optional<std::string>(""));

  for (int size : {16, 32, 48}) {
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    QImage icon(QString::fromStdString(Icon(folder)));
    EXPECT_EQ(icon.size(), QSize(size, size)) << folder;
  }
  std::string svg = ReadBytes(Icon("scalable", ".svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<polygon"), std::string::npos);

  if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
    EXPECT_TRUE(Exists(Dir.Path("data/mime/mime.cache"))) << "the MIME database was not rebuilt";
  }
}

TEST_F(FileAssociationsTest, AnyPieceThatDiffersMakesTheTypeUnassociatedAndRegisteringMendsIt) {
  struct TCase {
    const char* Name;
    std::function<void()> Break;
  } cases[] = {
      {"program moved", [&] { Assoc->ProgramPath = Dir.Path("elsewhere/zabo"); }},
      {"description changed",
       [&] {
         WriteBytes(Assoc->PackagePath(Type()),
                    Replaced(Package(), "dokument Zabo", "Dokument Zabo"));
       }},
      {"package gone", [&] { std::remove(Assoc->PackagePath(Type()).c_str()); }},
      {"another default application",
       [&] {
         WriteBytes(Assoc->MimeAppsPath(), "[Default Applications]\n" + Mime + "=x.desktop\n");
       }},
      {"default moved to another group",
       [&] { WriteBytes(Assoc->MimeAppsPath(), Replaced(MimeApps(), "Default", "Added")); }},
      {"desktop entry gone", [&] { std::remove(Assoc->DesktopEntryPath(Type()).c_str()); }},
      {"desktop entry edited",
       [&] { WriteBytes(Assoc->DesktopEntryPath(Type()), Replaced(Entry(), " %f", " %U")); }},
      {"icon gone", [&] { std::remove(Icon("32x32").c_str()); }},
      {"icon replaced", [&] { WriteBytes(Icon("48x48"), "not a picture"); }},
      {"scalable icon gone", [&] { std::remove(Icon("scalable", ".svg").c_str()); }},
  };
  for (const TCase& c : cases) {
    Register();
    ASSERT_TRUE(Associated()) << c.Name;
    c.Break();
    EXPECT_FALSE(Associated()) << c.Name;
    Register();
    EXPECT_TRUE(Associated()) << c.Name << ": registering again did not mend it";
  }
}

TEST_F(FileAssociationsTest, PreviousDefaultIsKeptOnceAndGivenBackWithEveryOtherLine) {
  const std::string original =
      "# my own choices\n"
      "[Removed Associations]\n" +
      Mime +
      "=bad.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "text/html=firefox.desktop;\n" +
      Mime +
      "=other.desktop;\n"
      "image/png = eog.desktop\n"
      "\n"
      "[Added Associations]\n"
      "text/plain=gedit.desktop;\n";
  std::filesystem::create_directories(Dir.Path("config"));
  WriteBytes(Dir.Path("config/mimeapps.list"), original);

  Register();
  const std::string ours =
      Replaced(original, Mime + "=other.desktop;", Mime + "=zabo-document.desktop;");
  EXPECT_EQ(MimeApps(), ours);
  EXPECT_EQ(Remembered(), std::optional<std::string>("other.desktop;"));
  EXPECT_TRUE(Associated());

  // The second time the default is already ours: what was remembered stays.
  Register();
  EXPECT_EQ(Remembered(), std::optional<std::string>("other.desktop;"));

  Unregister();
  EXPECT_EQ(MimeApps(), original);
  EXPECT_EQ(Remembered(), std::nullopt);
  EXPECT_FALSE(Exists(Assoc->PackagePath(Type())));
  EXPECT_FALSE(Exists(Assoc->DesktopEntryPath(Type())));
  EXPECT_FALSE(Exists(Icon("16x16")));
  EXPECT_FALSE(Exists(Icon("scalable", ".svg")));
  EXPECT_FALSE(Associated());
}

TEST_F(FileAssociationsTest, WithNothingRememberedUnregisteringLeavesTheDefaultNamingUs) {
  Register();
  Unregister();
  EXPECT_FALSE(Exists(Assoc->PackagePath(Type())));
  EXPECT_FALSE(Exists(Assoc->DesktopEntryPath(Type())));
  EXPECT_EQ(MimeApps(), "[Default Applications]\n" + Mime + "=zabo-document.desktop;\n");
  EXPECT_EQ(Remembered(), std::optional<std::string>(""));
}

TEST_F(FileAssociationsTest, TypeWhoseDescriptionAnotherProgramChangedIsLeftAlone) {
  Register();
  const std::string foreign = Replaced(Package(), "dokument Zabo", "cizí dokument");
  WriteBytes(Assoc->PackagePath(Type()), foreign);
  EXPECT_FALSE(Associated());

  Unregister();
  EXPECT_EQ(Package(), foreign);
  EXPECT_TRUE(Exists(Assoc->DesktopEntryPath(Type())));
  EXPECT_TRUE(Exists(Icon("48x48")));
}

TEST_F(FileAssociationsTest, FolderThatCannotBeWrittenIsSkipped) {
  struct TCase {
    const char* Name;
    bool BlockData;
  } cases[] = {{"config folder is a file", false}, {"data folder is a file", true}};
  for (const TCase& c : cases) {
    TTempDir other;
    WriteBytes(other.Path("blocker"), "a file where a folder should be");
    Assoc->Folders = {c.BlockData ? other.Path("blocker") : other.Path("data"),
                      c.BlockData ? other.Path("config") : other.Path("blocker")};
    EXPECT_NO_THROW(Register()) << c.Name;
    EXPECT_FALSE(Associated()) << c.Name;
    EXPECT_EQ(Exists(Assoc->PackagePath(Type())), !c.BlockData) << c.Name;
    EXPECT_EQ(Exists(Assoc->MimeAppsPath()), c.BlockData) << c.Name;
    EXPECT_NO_THROW(Unregister()) << c.Name;
  }
}

TEST_F(FileAssociationsTest, RegistryThatCannotBeWrittenIsAnError) {
  WriteBytes(Dir.Path("blocker"), "a file where a folder should be");
  Reset(Dir.Path("blocker/registry.reg"));
  EXPECT_THROW(Register(), ERegistryError);
}

// What the desktop itself answers, through xdg-utils, in the same temporary folders.
class XdgMimeTest : public FileAssociationsTest {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
      GTEST_SKIP() << "needs xdg-mime (xdg-utils)";
  }

  std::string Query(const QStringList& arguments) {
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", QString::fromStdString(Dir.Path("home")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(Assoc->Folders.DataHome));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(Assoc->Folders.ConfigHome));
    QProcess xdg;
    xdg.setProcessEnvironment(env);
    xdg.start("xdg-mime", QStringList{"query"} + arguments);
    if (!xdg.waitForFinished(30000)) return "(no answer)";
    return xdg.readAllStandardOutput().trimmed().toStdString();
  }
};

TEST_F(XdgMimeTest, DesktopAgreesWithWhatWasRegistered) {
  // xdg-mime names a default application only when its program exists.
  std::filesystem::create_directories(Dir.Path("bin"));
  WriteBytes(Assoc->ProgramPath, "#!/bin/sh\n");
  std::filesystem::permissions(Assoc->ProgramPath, std::filesystem::perms::owner_all);
  Register();
  EXPECT_EQ(Query({"default", QString::fromStdString(Mime)}), "zabo-document.desktop");

  if (QStandardPaths::findExecutable("mimetype").isEmpty() ||
      QStandardPaths::findExecutable("update-mime-database").isEmpty())
    GTEST_SKIP() << "file types need mimetype (libfile-mimeinfo-perl) and update-mime-database "
                    "(shared-mime-info)";
  WriteBytes(Dir.Path("Notes.ZBD"), "KVFF0106 and the rest");
  WriteBytes(Dir.Path("renamed"), "KVFF0106 and the rest");
  // A locked notebook is known by its own first bytes, also without its extension.
  WriteBytes(Dir.Path("renamed-locked"), std::string(LockedMagic) + " and the rest");
  for (const char* name : {"Notes.ZBD", "renamed", "renamed-locked"})
    EXPECT_EQ(Query({"filetype", QString::fromStdString(Dir.Path(name))}), Mime) << name;

  Unregister();
  EXPECT_NE(Query({"filetype", QString::fromStdString(Dir.Path("Notes.ZBD"))}), Mime);
}
