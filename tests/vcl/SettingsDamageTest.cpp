/*
 * Tests how the readers treat damaged settings text. A registry store skips bad lines, while an
 * INI file keeps them in place; both report each one through ReadProblems as a 1-based line number
 * and a reason, and the good values still read. The first write to a damaged store saves the old
 * text as a .bad copy. A store over the size limit is refused when opened and left untouched, and
 * a write beyond a limit raises at the call.
 */
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "SettingsTestUtil.h"

namespace {

using zv::settings::TReadProblem;

class SettingsDamageTest : public SettingsTest {
 protected:
  // The store path, which each case overwrites with the text it needs.
  std::string Store() { return zv::settings::RegistryStorePath(); }
};

// Each broken line goes in as line 4 of a store whose other values must still read.
TEST_F(SettingsDamageTest, BrokenRegistryLinesAreSkippedAndReportedByNumber) {
  struct Row {
    std::string Line, Reason;
  };
  const Row Rows[] = {
      {"\"Bad\"=\"x\\q\"", "a bad escape in a quoted text"},
      {"\"Bad\"=\"open", "a quoted text without its closing quote"},
      {"\"Bad\"=hex:1,22", "binary data that is not pairs of hex digits"},
      {"\"Bad\"=hex:12,", "binary data that is not pairs of hex digits"},
      {"\"Bad\"=dword:0000001", "a dword of other than eight hex digits"},
      {"\"Bad\"=dword:000000012", "a dword of other than eight hex digits"},
      {"\"Bad\"=qword:00", "a value of an unknown type"},
      {"\"Bad\"", "a value name without '='"},
      {"Bad=1", "the line is neither a key nor a value"},
      {"\"Bad\"=\"" + std::string(1 << 20, 'x') + "\"", "the line is longer than 1 MiB"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Line.substr(0, 40));
    WriteText(Store(), "TALLOWIN-SETTINGS 1\n\n[HKEY_CURRENT_USER\\K]\n" + R.Line + "\n\"Good\"=dword:00000002\n");
    TOwned<TRegistry> Reg(New<TRegistry>());
    EXPECT_EQ(Reg->ReadProblems(), (std::vector<TReadProblem>{{4, R.Reason}}));
    ASSERT_TRUE(Reg->OpenKey("K", false));
    EXPECT_EQ(Reg->ReadInteger("Good"), 2);
    EXPECT_FALSE(Reg->ValueExists("Bad"));
  }

  // Keys that cannot be read take their values with them; values before any key are reported.
  WriteText(Store(), "\"Early\"=dword:00000001\n[HKEY_LOCAL_MACHINE\\X]\n\"Skipped\"=dword:00000001\n"
                     "[HKEY_CURRENT_USER\\A\\\\B]\n[HKEY_CURRENT_USER\\K]\n\"V\"=hex:01,\\\n  02\n\"V\"=\"dup\"\n");
  TOwned<TRegistry> Reg(New<TRegistry>());
  EXPECT_EQ(Reg->ReadProblems(),
            (std::vector<TReadProblem>{{1, "a value before any key"},
                                       {2, "a key of another root"},
                                       {4, "a key path with an empty, over-long or control-character name, or "
                                           "deeper than 64 levels"}}));
  ASSERT_TRUE(Reg->OpenKey("K", false));
  EXPECT_EQ(Reg->GetDataSize("V"), 2) << "the first of duplicate names counts";
}

TEST_F(SettingsDamageTest, TheFirstWriteToADamagedStoreKeepsACopyAndAddsTheHeader) {
  // "dword:1" is not eight digits, so A is a damaged line. The first write copies the whole
  // original text to .bad and rewrites the store with the header, without A.
  const std::string Damaged = "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n\"B\"=\"kept\"\n";
  WriteText(Store(), Damaged);
  {
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("K", false));
    Reg->WriteInteger("C", 3);
  }
  EXPECT_EQ(ReadText(Store() + ".bad"), Damaged);
  EXPECT_EQ(ReadText(Store()), "TALLOWIN-SETTINGS 1\n\n[HKEY_CURRENT_USER\\K]\n\"B\"=\"kept\"\n\"C\"=dword:00000003\n");
  std::filesystem::remove(Store() + ".bad");
  {
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("K", false));
    Reg->WriteInteger("C", 4);
  }
  // A second write to the now-sound store makes no new copy.
  EXPECT_FALSE(Exists(Store() + ".bad")) << "a sound store needs no copy";

  // Without its header a store reads what parses, and the next write adds it.
  WriteText(Store(), "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:00000001\n");
  TOwned<TRegistry> Reg(New<TRegistry>());
  // A missing header is not reported as a problem.
  EXPECT_TRUE(Reg->ReadProblems().empty());
  ASSERT_TRUE(Reg->OpenKey("K", false));
  Reg->WriteInteger("A", 2);
  Reg->Flush();
  EXPECT_EQ(ReadText(Store()), "TALLOWIN-SETTINGS 1\n\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:00000002\n");
}

TEST_F(SettingsDamageTest, BrokenIniLinesAreKeptAndReportedByNumber) {
  // The lines are: 1 orphan, 2 "[]", 3 "[S]", 4 "=value", 5 "just text", 6 "[ T ]", 7 ok="1", and
  // 8 a line one byte over 1 MiB.
  const std::string Text = "orphan=1\n[]\n[S]\n=value\njust text\n[ T ]\nok=\"1\"\n" + std::string((1 << 20) + 1, 'z') + "\n";
  WriteText(Folder + "/d.ini", Text);
  TOwned<TIniFile> Ini(New<TIniFile>("d.ini"));
  EXPECT_EQ(Ini->ReadProblems(), (std::vector<TReadProblem>{{1, "a value before any section"},
                                                            {2, "a section without a name"},
                                                            {4, "a value without a name"},
                                                            {5, "the line is neither a section, a value nor a comment"},
                                                            {8, "the line is longer than 1 MiB"}}));
  // The section "[ T ]" answers to "t" and the key to "OK", and the quoted "1" reads as the
  // integer 1.
  EXPECT_EQ(Ini->ReadInteger("t", "OK", 0), 1);
  // UpdateFile rewrites only the changed value. Every broken line stays byte for byte, so the file
  // equals the original with one replacement.
  Ini->WriteInteger("T", "ok", 2);
  Ini->UpdateFile();
  std::string Expected = Text;
  Expected.replace(Expected.find("ok=\"1\""), 6, "ok=2");
  EXPECT_EQ(ReadText(Folder + "/d.ini"), Expected);
}

TEST_F(SettingsDamageTest, AnOverSizeStoreIsRefusedAtOpenAndLeftAlone) {
  // The header plus 16 MiB of newlines is over the limit. Constructing the registry raises with
  // the store path, and the file keeps its size.
  const std::string Big = "TALLOWIN-SETTINGS 1\n" + std::string(16 << 20, '\n');
  WriteText(Store(), Big);
  try {
    New<TRegistry>()->Free();
    ADD_FAILURE() << "opened";
  } catch (const ERegistryException& E) {
    EXPECT_NE(E.Message().find(Store()), std::string::npos) << E.Message();
  }
  EXPECT_EQ(std::filesystem::file_size(Store()), Big.size());

  // A write beyond a limit raises at the call.
  std::filesystem::remove(Store());
  TOwned<TRegistry> Reg(New<TRegistry>());
  ASSERT_TRUE(Reg->OpenKey("K", true));
  // One byte over 1 MiB of binary data raises. So does a 256-character value name. 300000 bytes of
  // byte 1 is under 1 MiB, but each byte escapes to the four characters \x01, which gives
  // 1,200,000, over the 1,048,576 line limit.
  std::string Large((1 << 20) + 1, 'x');
  EXPECT_THROW(Reg->WriteBinaryData("Big", Large.data(), int(Large.size())), ERegistryException);
  EXPECT_THROW(Reg->WriteString(std::string(256, 'n'), "v"), ERegistryException);
  EXPECT_THROW(Reg->WriteString("Escaped", std::string(300000, '\x01')), ERegistryException);
}

}  // namespace
