#include "platform/vcl/IniFiles.h"

#include <climits>

#include "SettingsTestUtil.h"

namespace {

using TIni = TOwned<TIniFile>;

class IniFileTest : public SettingsTest {
 protected:
  std::string IniPath(const std::string& Name = "test.ini") { return Folder + "/" + Name; }
};

TEST_F(IniFileTest, ReadsIgnoreCaseTrimAndFallBackToDefaults) {
  WriteText(IniPath(), "; settings\n[Main]\n  Name = Some Value  \nQuoted=\"  padded  \"\nHalf=\"x\nInt=42\n"
                       "Hex=0x1F\r\nAllBits=0xFFFFFFFF\nNeg=-7\nMax=2147483647\nBig=2147483648\nWord=abc\n"
                       "B1=1\nB0=0\nB7=7\nBx=x\n");
  TIni Ini(New<TIniFile>("test.ini"));
  struct Row {
    const char *Name, *String;
    int Integer;
    bool Bool;
  };
  // Integers and Booleans read with the defaults -99 and True.
  const Row Rows[] = {
      {"name", "Some Value", -99, true},      {"QUOTED", "  padded  ", -99, true}, {"half", "\"x", -99, true},
      {"Int", "42", 42, true},                {"hex", "0x1F", 31, true},          {"AllBits", "0xFFFFFFFF", -1, true},
      {"Neg", "-7", -7, true},                {"Max", "2147483647", INT_MAX, true}, {"Big", "2147483648", -99, true},
      {"Word", "abc", -99, true},             {"B1", "1", 1, true},               {"B0", "0", 0, false},
      {"B7", "7", 7, true},                   {"Bx", "x", -99, true},             {"Missing", "dflt", -99, true},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(Ini->ReadString("mAIN", R.Name, "dflt"), R.String);
    EXPECT_EQ(Ini->ReadInteger("Main", R.Name, -99), R.Integer);
    EXPECT_EQ(Ini->ReadBool("Main", R.Name, true), R.Bool);
  }
  EXPECT_FALSE(Ini->ReadBool("Main", "Missing", false));
  EXPECT_EQ(Ini->ReadString("Nowhere", "Name", "d"), "d");
}

TEST_F(IniFileTest, RewriteKeepsCommentsAndUnreadableLinesInPlace) {
  const std::string Before = "\xEF\xBB\xBF; top\n[A]\nx=1\ngarbage line\n# note\n\n[B]\r\ny=2\n\n[D]\nw=0\n";
  WriteText(IniPath(), Before);
  TIni Ini(New<TIniFile>("test.ini"));
  EXPECT_EQ(Ini->ReadProblems(), (std::vector<zv::settings::TReadProblem>{
                                     {4, "the line is neither a section, a value nor a comment"}}));
  Ini->WriteInteger("a", "X", 5);
  Ini->WriteString("A", "z", " new ");
  Ini->WriteString("C", "k", "\"v\"");
  Ini->EraseSection("b");
  Ini->WriteBool("D", "w", true);
  EXPECT_EQ(ReadText(IniPath()), Before) << "nothing is written before UpdateFile";
  Ini->UpdateFile();
  EXPECT_EQ(ReadText(IniPath()),
            "\xEF\xBB\xBF; top\n[A]\nx=5\ngarbage line\n# note\nz=\" new \"\n\n[D]\nw=1\n\n[C]\nk=\"\"v\"\"\n");
  Ini.reset();
  TIni Again(New<TIniFile>("test.ini"));
  EXPECT_EQ(Again->ReadString("A", "z", ""), " new ");
  EXPECT_EQ(Again->ReadString("C", "k", ""), "\"v\"");
  EXPECT_EQ(Again->ReadString("B", "y", "gone"), "gone");
}

TEST_F(IniFileTest, SectionsListOnceInFileOrderAndTheFirstDuplicateCounts) {
  WriteText(IniPath(), "[Zeta]\nx=1\n[alpha]\n[ZETA]\nx=2\ny=3\n[Mid]\n");
  TIni Ini(New<TIniFile>("test.ini"));
  TStringList Names;
  Names.Add("stale");
  Ini->ReadSections(&Names);
  EXPECT_EQ(Names.CommaText(), "Zeta,alpha,Mid");
  EXPECT_EQ(Ini->ReadInteger("zeta", "x", 0), 1);
  EXPECT_EQ(Ini->ReadInteger("zeta", "y", 0), 0) << "the later duplicate section is not read";
  Ini->EraseSection("zeta");
  Ini->ReadSections(&Names);
  EXPECT_EQ(Names.CommaText(), "alpha,Mid");
  Ini->UpdateFile();
  EXPECT_EQ(ReadText(IniPath()), "[alpha]\n[Mid]\n");
}

TEST_F(IniFileTest, RefusedWritesNameTheProblemAndLeaveTheFileAlone) {
  WriteText(IniPath(), "[S]\nn=1\n");
  struct Row {
    std::string Section, Name, Value;
  };
  const Row Rows[] = {
      {"S", "n", "a\nb"},      {"S", "n", "a\rb"},  {"S", "n", std::string("a\0b", 3)},
      {"", "n", "v"},          {"S\nT", "n", "v"},  {"S]", "n", "v"},
      {" S", "n", "v"},        {"S ", "n", "v"},    {std::string(256, 's'), "n", "v"},
      {"S", "", "v"},          {"S", "a\nb", "v"},  {"S", std::string("a\0", 2), "v"},
      {"S", "a=b", "v"},       {"S", "[n", "v"},    {"S", ";n", "v"},
      {"S", "#n", "v"},        {"S", " n", "v"},    {"S", "n\t", "v"},
      {"S", std::string(256, 'n'), "v"},          {"S", "n", std::string((1 << 20) + 1, 'v')},
  };
  TIni Ini(New<TIniFile>("test.ini"));
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Section + "/" + R.Name);
    try {
      Ini->WriteString(R.Section, R.Name, R.Value);
      ADD_FAILURE() << "written";
    } catch (const EIniFileException& E) {
      EXPECT_NE(E.Message().find(IniPath()), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("section \"" + R.Section + "\""), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("\"" + R.Name + "\""), std::string::npos) << E.Message();
    }
  }
  Ini.reset();
  EXPECT_EQ(ReadText(IniPath()), "[S]\nn=1\n");
}

TEST_F(IniFileTest, FilesLiveInTheSettingsFolderOrWhereTheirNameSays) {
  TIni Bare(New<TIniFile>("bare.ini"));
  EXPECT_EQ(Bare->ReadString("S", "n", "d"), "d");
  EXPECT_FALSE(Exists(Folder)) << "a read makes no folder";
  Bare->WriteString("S", "n", "v");
  Bare.reset();
  EXPECT_EQ(ReadText(IniPath("bare.ini")), "[S]\nn=v\n");
  EXPECT_EQ(ModeOf(Folder), 0700u);
  EXPECT_EQ(ModeOf(IniPath("bare.ini")), 0600u);
  EXPECT_TRUE(Exists(Folder + "/.bare.ini.lock"));

  // A relative name with a folder is taken from the working folder; an existing file keeps its mode.
  const std::string Elsewhere = Root + "/other";
  WriteText(Elsewhere + "/given.ini", "[S]\nn=old\n");
  ::chmod((Elsewhere + "/given.ini").c_str(), 0640);
  const auto Saved = std::filesystem::current_path();
  std::filesystem::current_path(Elsewhere);
  {
    TIni Given(New<TIniFile>("./given.ini"));
    Given->WriteString("S", "n", "new");
  }
  std::filesystem::current_path(Saved);
  EXPECT_EQ(ReadText(Elsewhere + "/given.ini"), "[S]\nn=new\n");
  EXPECT_EQ(ModeOf(Elsewhere + "/given.ini"), 0640u);
  EXPECT_FALSE(Exists(Folder + "/given.ini"));

  // A symbolic link is written through to its target and stays a link.
  std::filesystem::create_symlink(Elsewhere + "/given.ini", Root + "/link.ini");
  TIni Linked(New<TIniFile>(Root + "/link.ini"));
  Linked->WriteString("S", "n", "through");
  Linked.reset();
  EXPECT_TRUE(std::filesystem::is_symlink(Root + "/link.ini"));
  EXPECT_EQ(ReadText(Elsewhere + "/given.ini"), "[S]\nn=through\n");
}

TEST_F(IniFileTest, ObjectsOnOneFileShareItsImageAndEachWritesItsOwnChanges) {
  TIni First(New<TIniFile>("shared.ini"));
  TIni Second(New<TIniFile>("shared.ini"));
  First->WriteString("S", "a", "1");
  EXPECT_EQ(Second->ReadString("S", "a", ""), "1");
  Second->WriteString("S", "b", "2");
  First->UpdateFile();
  EXPECT_EQ(ReadText(IniPath("shared.ini")), "[S]\na=1\n");
  // Another program changes the file meanwhile: the next save merges into it.
  WriteText(IniPath("shared.ini"), "[S]\na=1\n[Other]\nkept=yes\n");
  Second->UpdateFile();
  EXPECT_EQ(ReadText(IniPath("shared.ini")), "[S]\na=1\nb=2\n[Other]\nkept=yes\n");
}

TEST_F(IniFileTest, AnOverSizeFileIsRefusedAtOpenAndLeftAlone) {
  const std::string Big = "[S]\n" + std::string((16 << 20) - 3, ';') + "\n";
  WriteText(IniPath(), Big);
  try {
    New<TIniFile>("test.ini")->Free();
    ADD_FAILURE() << "opened";
  } catch (const EIniFileException& E) {
    EXPECT_NE(E.Message().find(IniPath()), std::string::npos) << E.Message();
  }
  EXPECT_EQ(std::filesystem::file_size(IniPath()), Big.size());
}

TEST_F(IniFileTest, AFailedWriteIsReportedOnceAndFreeingNeverEndsTheProgram) {
  WriteText(Root + "/blocker", "a file where the folder should be");
  zv::settings::SetSettingsFolder(Root + "/blocker/settings");
  const std::string Path = Root + "/blocker/settings/test.ini";

  // Free reports a failure nobody has heard of, after the object is gone.
  TIniFile* Ini = New<TIniFile>("test.ini");
  Ini->WriteString("S", "n", "v");
  try {
    Ini->Free();
    ADD_FAILURE() << "freed without a word";
  } catch (const EIniFileException& E) {
    EXPECT_NE(E.Message().find(Path), std::string::npos) << E.Message();
  }

  // Once UpdateFile has reported it, Free tries again silently; a change made since is news again.
  Ini = New<TIniFile>("test.ini");
  Ini->WriteString("S", "n", "v");
  EXPECT_THROW(Ini->UpdateFile(), EIniFileException);
  EXPECT_EQ(Ini->ReadString("S", "n", ""), "v") << "the change stays for another try";
  EXPECT_NO_THROW(Ini->Free());
  Ini = New<TIniFile>("test.ini");
  Ini->WriteString("S", "n", "v");
  EXPECT_THROW(Ini->UpdateFile(), EIniFileException);
  Ini->WriteString("S", "m", "w");
  EXPECT_THROW(Ini->Free(), EIniFileException);

  // An owner whose destructor cannot raise drops the failure instead of ending the program.
  const int Status = StatusOf([] {
    {
      TIni Owned(New<TIniFile>("test.ini"));
      Owned->WriteString("S", "n", "v");
      try {
        Owned->UpdateFile();
      } catch (const EIniFileException&) {
      }
    }
    TIni Owned(New<TIniFile>("test.ini"));
    Owned->WriteString("S", "n", "v");
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "status " << Status;
}

}  // namespace
