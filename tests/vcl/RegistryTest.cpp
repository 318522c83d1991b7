/*
 * Tests TRegistry and TRegIniFile over a settings store file. A test opens keys by path, writes
 * values, and often drops the object and opens a new one, so that the second reads back from the
 * file. Other tests compare the file text with the exported-registry layout, and check
 * case-insensitive names, creation-order key lists and deletion of whole trees. The last test
 * follows a failed write as Flush, Free and an owning TOwned report it.
 */
#include "platform/vcl/Registry.h"

#include <climits>

#include "SettingsTestUtil.h"

namespace {

using TReg = TOwned<TRegistry>;

class RegistryTest : public SettingsTest {
 protected:
  // The store path, whose text the tests compare before and after.
  std::string Store() { return zv::settings::RegistryStorePath(); }
};

TEST_F(RegistryTest, OpenKeyFollowsThePathRulesAndAFailedOpenMakesNothing) {
  {
    // Seeds Software\Demo\Bars so the rows have keys to open. Freeing the object at the end of the
    // block writes the seed.
    TReg Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("\\Software\\Demo\\Bars", true));
  }
  // Saved holds the text after the seed. The final comparison shows that no row, even one with
  // CanCreate, made a key.
  const std::string Saved = ReadText(Store());
  struct Row {
    const char *From, *Key;
    bool CanCreate, Opens;
    const char* Current;
  };
  // Each row opens From absolutely when it is not empty, then opens Key: relatively, or absolutely
  // when it starts with a backslash. Names match without regard to case but keep their stored
  // case, so "demo\BARS" gives "Software\Demo\Bars". "\" opens the root, whose path is "". An
  // empty name, as in a double or trailing backslash, or an empty Key fails. A failed open leaves
  // the current path as it was.
  const Row Rows[] = {
      {"", "\\Software\\Demo", false, true, "Software\\Demo"},
      {"Software", "Demo", false, true, "Software\\Demo"},
      {"Software", "demo\\BARS", false, true, "Software\\Demo\\Bars"},
      {"Software\\Demo", "\\", false, true, ""},
      {"Software", "\\Software\\Nope", false, false, "Software"},
      {"Software", "Nope\\Deeper", false, false, "Software"},
      {"", "Software\\\\Demo", false, false, ""},
      {"", "Software\\\\Demo", true, false, ""},
      {"", "Software\\", true, false, ""},
      {"Software", "", true, false, "Software"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(std::string(R.From) + " + " + R.Key);
    TReg Reg(New<TRegistry>());
    if (*R.From) {
      ASSERT_TRUE(Reg->OpenKey(std::string("\\") + R.From, false));
    }
    EXPECT_EQ(Reg->OpenKey(R.Key, R.CanCreate), R.Opens);
    EXPECT_EQ(Reg->CurrentPath(), R.Current);
  }
  EXPECT_EQ(ReadText(Store()), Saved) << "no key was made";

  TReg Reg(New<TRegistry>());
  ASSERT_TRUE(Reg->OpenKey("Software", false));
  // One call with CanCreate makes both New and Deep.
  EXPECT_TRUE(Reg->OpenKey("New\\Deep", true));
  EXPECT_EQ(Reg->CurrentPath(), "Software\\New\\Deep");
  // A 256-character name raises instead of returning false.
  EXPECT_THROW(Reg->OpenKey(std::string(256, 'k'), true), ERegistryException);
  EXPECT_THROW(Reg->SetRootKey(HKEY(0x80000002)), ERegistryException);
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheStore) {
  const std::string Texts[] = {"with \"quotes\"", "back\\slash\\", "line\nbreak\tand tab", "Grüße ✓", ""};
  const int Integers[] = {-1, 0, 0x7FFFFFFF, INT_MIN};
  std::string Big(64 << 10, '\0');
  for (std::size_t I = 0; I < Big.size(); ++I) Big[I] = char(I * 7 % 256);
  const std::string Binaries[] = {"", "\x01", std::string("\0a\0", 3), Big};
  {
    TReg Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("Software\\Demo", true));
    for (int I = 0; I < 5; ++I) Reg->WriteString("Text" + std::to_string(I), Texts[I]);
    for (int I = 0; I < 4; ++I) Reg->WriteInteger("Int" + std::to_string(I), Integers[I]);
    Reg->WriteBool("Yes", true);
    Reg->WriteBool("No", false);
    for (int I = 0; I < 4; ++I)
      Reg->WriteBinaryData("Bin" + std::to_string(I), Binaries[I].data(), int(Binaries[I].size()));
    // Flush writes the store before this object goes away.
    Reg->Flush();
  }
  // The names below are given in another case, which shows that key and value lookups ignore case.
  TReg Reg(New<TRegistry>());  // the image was dropped: this reads the file
  ASSERT_TRUE(Reg->OpenKey("\\software\\demo", false));
  for (int I = 0; I < 5; ++I) EXPECT_EQ(Reg->ReadString("text" + std::to_string(I)), Texts[I]);
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Reg->ReadInteger("INT" + std::to_string(I)), Integers[I]);
  EXPECT_TRUE(Reg->ReadBool("Yes"));
  EXPECT_FALSE(Reg->ReadBool("No"));
  // A bool is stored as a dword, so reading it as an integer gives 1.
  EXPECT_EQ(Reg->ReadInteger("Yes"), 1);
  for (int I = 0; I < 4; ++I) {
    // The buffer is 3 bytes larger than the data and prefilled with 'x'. The returned count must
    // therefore be the data size, not the buffer size.
    std::string Buffer(Binaries[I].size() + 3, 'x');
    EXPECT_EQ(Reg->GetDataSize("Bin" + std::to_string(I)), int(Binaries[I].size()));
    EXPECT_EQ(Reg->ReadBinaryData("Bin" + std::to_string(I), Buffer.data(), int(Buffer.size())),
              int(Binaries[I].size()));
    EXPECT_EQ(Buffer.substr(0, Binaries[I].size()), Binaries[I]);
  }
  // An integer's size is 4, and a string's size is its byte count in UTF-8. A missing value gives
  // -1 instead of raising.
  EXPECT_EQ(Reg->GetDataSize("Int0"), 4);
  EXPECT_EQ(Reg->GetDataSize("Text3"), int(Texts[3].size()));
  EXPECT_EQ(Reg->GetDataSize("Missing"), -1);
  EXPECT_TRUE(Reg->ReadProblems().empty());
}

// The expected text has a header line, a blank line before each key, and Software and
// Software\Demo as keys in their own right, because OpenKey created them. A dword is written as
// eight hex digits. Quotes and backslashes in text are escaped, and byte 1 becomes \x01. Binary
// data wraps after 25 bytes (00 to 18) with a backslash and a two-space indent, leaving the other
// 5 (19 to 1d) on the next line.
TEST_F(RegistryTest, TheStoreIsTheExportedRegistryText) {
  {
    TReg Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("Software\\Demo\\Bars", true));
    Reg->WriteBool("LargeIcons", true);
    Reg->WriteString("Caption", "Main \"Menu\"\\\x01");
    std::string Glyph(30, '\0');
    for (int I = 0; I < 30; ++I) Glyph[std::size_t(I)] = char(I);
    Reg->WriteBinaryData("UserGlyph", Glyph.data(), int(Glyph.size()));
    // A key with no values is still stored.
    ASSERT_TRUE(Reg->OpenKey("\\Software\\Empty", true));
  }
  EXPECT_EQ(ReadText(Store()),
            "TALLOWIN-SETTINGS 1\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Demo]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Demo\\Bars]\n"
            "\"LargeIcons\"=dword:00000001\n"
            "\"Caption\"=\"Main \\\"Menu\\\"\\\\\\x01\"\n"
            "\"UserGlyph\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,\\\n"
            "  19,1a,1b,1c,1d\n"
            "\n[HKEY_CURRENT_USER\\Software\\Empty]\n");
  // The store is private to its user: 0600 for the file and 0700 for the folder.
  EXPECT_EQ(ModeOf(Store()), 0600u);
  EXPECT_EQ(ModeOf(Folder), 0700u);
  EXPECT_EQ(std::filesystem::path(Store()).filename(), "vcl_tests.reg");
}

TEST_F(RegistryTest, ReadingWhatIsNotThereRaisesNamingKeyAndValue) {
  TReg Reg(New<TRegistry>());
  ASSERT_TRUE(Reg->OpenKey("Software\\Demo", true));
  Reg->WriteString("Text", "abc");
  Reg->WriteInteger("Number", 5);
  Reg->WriteBinaryData("Blob", "12345678", 8);
  char Buffer[4];
  // These are a missing value, three reads of the wrong type, and an 8-byte Blob read into 4
  // bytes. Each must raise with the key's full path in its message.
  const std::function<void()> Reads[] = {
      [&] { Reg->ReadString("Missing"); },          [&] { Reg->ReadInteger("Text"); },
      [&] { Reg->ReadBool("Text"); },               [&] { Reg->ReadString("Number"); },
      [&] { Reg->ReadBinaryData("Text", Buffer, 4); }, [&] { Reg->ReadBinaryData("Blob", Buffer, 4); },
  };
  for (const auto& Read : Reads) {
    try {
      Read();
      ADD_FAILURE() << "read";
    } catch (const ERegistryException& E) {
      EXPECT_NE(E.Message().find("HKEY_CURRENT_USER\\Software\\Demo"), std::string::npos) << E.Message();
    }
  }
  // ValueExists answers without raising, and it also ignores case.
  EXPECT_FALSE(Reg->ValueExists("Missing"));
  EXPECT_TRUE(Reg->ValueExists("TEXT"));
}

TEST_F(RegistryTest, KeysListInCreationOrderAndDeleteWithTheirTree) {
  TReg Reg(New<TRegistry>());
  // "\Root\B\z" finds the existing "b" regardless of case, so Root ends up with three children, b,
  // A and c. "deep" goes into b\z, the key opened last.
  for (const char* Key : {"\\Root\\b", "\\Root\\A", "\\Root\\c\\x\\y", "\\Root\\B\\z"}) ASSERT_TRUE(Reg->OpenKey(Key, true));
  Reg->WriteString("deep", "value");
  ASSERT_TRUE(Reg->OpenKey("\\Root", false));
  TStringList Names;
  Names.Add("stale");
  // GetKeyNames replaces the list's contents, which drops "stale", and keeps creation order
  // instead of sorting.
  Reg->GetKeyNames(&Names);
  EXPECT_EQ(Names.CommaText(), "b,A,c");
  // DeleteKey ignores case, takes a relative or an absolute path, and removes the whole subtree,
  // including b\z and its value. Deleting b again returns false.
  EXPECT_TRUE(Reg->DeleteKey("C"));
  EXPECT_TRUE(Reg->DeleteKey("\\root\\b"));
  EXPECT_FALSE(Reg->DeleteKey("b"));
  Reg->GetKeyNames(&Names);
  EXPECT_EQ(Names.CommaText(), "A");
  Reg->Flush();
  EXPECT_EQ(ReadText(Store()), "TALLOWIN-SETTINGS 1\n\n[HKEY_CURRENT_USER\\Root]\n\n[HKEY_CURRENT_USER\\Root\\A]\n");
}

TEST_F(RegistryTest, RegIniFileSectionsAreBelowItsBaseKeyWhateverOpenKeyDid) {
  {
    // A failed open with CanCreate false must not create the store file at all.
    TOwned<TRegIniFile> Probe(New<TRegIniFile>(""));
    EXPECT_FALSE(Probe->OpenKey("Software\\Grid", false));
  }
  EXPECT_FALSE(Exists(Store())) << "a failed open makes no key and writes nothing";

  // Section names are read below the base key Software\Grid, whatever OpenKey opened. A leading
  // backslash makes a section absolute, and "" means the base key itself. Plain TRegistry calls
  // such as WriteBinaryData still act on the key that OpenKey opened.
  TOwned<TRegIniFile> Ini(New<TRegIniFile>("Software\\Grid"));
  ASSERT_TRUE(Ini->OpenKey("\\Elsewhere\\Far", true));
  Ini->WriteInteger("Band\\Band0", "Width", 120);
  Ini->WriteBool("Columns\\Name", "Visible", true);
  Ini->WriteString("Columns\\Name", "Caption", "12");
  Ini->WriteString("Columns\\Name", "Word", "abc");
  Ini->WriteBool("", "ShowGrid", false);
  Ini->WriteInteger("\\Absolute", "N", 3);
  Ini->WriteBinaryData("Blob", "x", 1);  // in the key OpenKey opened

  EXPECT_EQ(Ini->ReadInteger("band\\BAND0", "width", 0), 120);
  EXPECT_TRUE(Ini->ReadBool("Columns\\Name", "Visible", false));
  // A text that parses as an integer reads as one. Text such as "abc", a value of another type, a
  // missing value and a missing section all give the default.
  EXPECT_EQ(Ini->ReadInteger("Columns\\Name", "Caption", 0), 12) << "a text that is an integer";
  EXPECT_EQ(Ini->ReadInteger("Columns\\Name", "Word", -5), -5);
  EXPECT_EQ(Ini->ReadString("Columns\\Name", "Visible", "d"), "d") << "another type";
  EXPECT_EQ(Ini->ReadInteger("Columns\\Name", "Missing", 9), 9);
  EXPECT_EQ(Ini->ReadInteger("Nowhere", "Width", 7), 7);
  EXPECT_FALSE(Ini->ReadBool("", "ShowGrid", true));
  EXPECT_EQ(Ini->ReadInteger("\\Absolute", "N", 0), 3);
  ASSERT_TRUE(Ini->OpenKey("\\Software\\Grid\\Band\\Band0", false));
  EXPECT_EQ(Ini->ReadInteger("Width"), 120);

  TStringList Sections;
  // ReadSections lists the base key's children, and EraseSection removes a child with its whole
  // tree.
  Ini->ReadSections(&Sections);
  EXPECT_EQ(Sections.CommaText(), "Band,Columns");
  Ini->EraseSection("Columns");
  Ini->ReadSections(&Sections);
  EXPECT_EQ(Sections.CommaText(), "Band");
  // Freeing Ini writes the store. Reread has an empty base, so it names sections by their full
  // paths.
  Ini.reset();

  TOwned<TRegIniFile> Reread(New<TRegIniFile>(""));
  EXPECT_TRUE(Reread->OpenKey("Software\\Grid", false));
  EXPECT_EQ(Reread->ReadInteger("Software\\Grid\\Band\\Band0", "Width", 0), 120);
  EXPECT_EQ(Reread->ReadString("Software\\Grid\\Columns\\Name", "Word", "gone"), "gone");
  EXPECT_TRUE(Reread->OpenKey("\\Elsewhere\\Far", false));
  EXPECT_EQ(Reread->GetDataSize("Blob"), 1);
}

TEST_F(RegistryTest, AFailedWriteIsReportedOnceAndFreeingNeverEndsTheProgram) {
  // A file stands where the settings folder must be made, so every write of the store fails.
  WriteText(Root + "/blocker", "a file where the folder should be");
  zv::settings::SetSettingsFolder(Root + "/blocker/settings");
  // Returns a registry with an unsaved change, which is the precondition for a failed write.
  const auto Changed = [] {
    TRegistry* Reg = New<TRegistry>();
    EXPECT_TRUE(Reg->OpenKey("Key", true));
    Reg->WriteInteger("N", 1);
    return Reg;
  };

  // Free reports a failure nobody has heard of, after the object is gone.
  try {
    // Free raises only after the object is gone, and the message names the store file.
    Changed()->Free();
    ADD_FAILURE() << "freed without a word";
  } catch (const ERegistryException& E) {
    EXPECT_NE(E.Message().find(Root + "/blocker/settings/vcl_tests.reg"), std::string::npos) << E.Message();
  }

  // Once Flush has reported it, Free tries again silently; a change made since is news again.
  TRegistry* Reg = Changed();
  // After Flush has reported the failure, Free retries silently. A change made after that report
  // makes Free raise again.
  EXPECT_THROW(Reg->Flush(), ERegistryException);
  EXPECT_NO_THROW(Reg->Free());
  Reg = Changed();
  EXPECT_THROW(Reg->Flush(), ERegistryException);
  Reg->WriteInteger("M", 2);
  EXPECT_THROW(Reg->Free(), ERegistryException);

  // An owner whose destructor cannot raise drops the failure instead of ending the program.
  const int Status = StatusOf([&] {
    {
      // TOwned's destructor cannot raise. The wait status shows that the program still ends
      // normally with 0, both for the failure Flush already reported and for the one the second
      // owner never flushed.
      TReg Owned(Changed());
      try {
        Owned->Flush();
      } catch (const ERegistryException&) {
      }
    }
    TReg Owned(Changed());
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "status " << Status;
}

}  // namespace
