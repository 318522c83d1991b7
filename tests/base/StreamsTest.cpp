#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/Streams.h"

namespace {

// A scratch folder under the test's working directory, removed afterwards.
class StreamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::current_path() / ("streams-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Path(const char* Name) const { return (Dir / Name).string(); }
  std::filesystem::path Dir;
};

}  // namespace

TEST(Stream, ShortTransfersRaise) {
  TOwned<TMemoryStream> M = MakeOwned<TMemoryStream>();
  M->WriteBuffer("abcdef", 6);
  M->SetPosition(2);
  char Buf[8] = {};
  EXPECT_EQ(M->Read(Buf, 8), 4);  // a plain Read just says how much it got
  M->SetPosition(2);
  try {
    M->ReadBuffer(Buf, 5);
    ADD_FAILURE();
  } catch (EReadError& E) {
    EXPECT_EQ(E.Message(), "Stream read error");
  }
  M->SetPosition(0);
  M->ReadBuffer(Buf, 0);
  M->ReadBuffer(Buf, 6);
  EXPECT_EQ(std::string(Buf, 6), "abcdef");

  // A stream that takes fewer bytes than offered makes WriteBuffer raise.
  class TFull : public TStringStream {
   public:
    int64_t Write(const void*, int64_t Count) override { return Count > 2 ? 2 : Count; }
  } Full;
  try {
    Full.WriteBuffer("abc", 3);
    ADD_FAILURE();
  } catch (EWriteError& E) {
    EXPECT_EQ(E.Message(), "Stream write error");
  }
}

TEST(Stream, MemoryStreamSeekSizeAndGaps) {
  TOwned<TMemoryStream> M = MakeOwned<TMemoryStream>();
  EXPECT_EQ(M->Seek(3, soBeginning), 3);
  M->WriteBuffer("z", 1);  // writing past the end fills the gap with zeros
  EXPECT_EQ(M->Size(), 4);
  EXPECT_EQ(std::memcmp(M->Memory(), "\0\0\0z", 4), 0);
  EXPECT_EQ(M->Seek(-1, soEnd), 3);
  EXPECT_EQ(M->Seek(-2, soCurrent), 1);
  EXPECT_THROW(M->Seek(-1, soBeginning), EStreamError);
  M->SetSize(2);
  EXPECT_EQ(M->Position(), 1);
  M->SetPosition(2);
  EXPECT_EQ(M->Position(), 2);
  M->SetSize(5);
  EXPECT_EQ(std::memcmp(M->Memory(), "\0\0\0\0\0", 5), 0);
  M->Clear();
  EXPECT_EQ(M->Size(), 0);
  EXPECT_EQ(M->Position(), 0);

  // Many small writes keep every byte.
  for (int I = 0; I < 10000; ++I) {
    char C = char('a' + I % 26);
    M->WriteBuffer(&C, 1);
  }
  EXPECT_EQ(M->Size(), 10000);
  EXPECT_EQ(static_cast<char*>(M->Memory())[9999], char('a' + 9999 % 26));
}

TEST(Stream, CopyFromAndStringStream) {
  TOwned<TStringStream> S = MakeOwned<TStringStream>("hello world");
  TOwned<TMemoryStream> M = MakeOwned<TMemoryStream>();
  S->SetPosition(6);
  EXPECT_EQ(M->CopyFrom(S.get(), 0), 11);  // 0: all of the source from its start
  EXPECT_EQ(std::string(static_cast<char*>(M->Memory()), 11), "hello world");
  S->SetPosition(6);
  EXPECT_EQ(M->CopyFrom(S.get(), 5), 5);
  EXPECT_EQ(M->Size(), 16);
  S->SetPosition(8);
  EXPECT_THROW(M->CopyFrom(S.get(), 5), EReadError);

  S->SetPosition(0);
  S->WriteString("HE");
  EXPECT_EQ(S->DataString(), "HEllo world");
  S->Seek(0, soEnd);
  S->WriteString("!");
  EXPECT_EQ(S->DataString(), "HEllo world!");
  S->SetPosition(6);
  EXPECT_EQ(S->ReadString(100), "world!");
  EXPECT_EQ(S->ReadString(1), "");
  S->SetSize(2);
  EXPECT_EQ(S->DataString(), "HE");
  EXPECT_EQ(S->Position(), 2);
}

TEST_F(StreamFiles, FileStreamModesAndErrors) {
  {
    TOwned<TFileStream> F(New<TFileStream>(Path("a.bin"), fmCreate));
    F->WriteBuffer("12345", 5);
    EXPECT_EQ(F->Size(), 5);
    F->SetSize(3);
    EXPECT_EQ(F->Size(), 3);
  }
  {
    TOwned<TFileStream> F(New<TFileStream>(Path("a.bin"), fmOpenReadWrite | fmShareExclusive));
    F->Seek(0, soEnd);
    F->WriteBuffer("x", 1);
  }
  TOwned<TMemoryStream> M = MakeOwned<TMemoryStream>();
  M->LoadFromFile(Path("a.bin"));
  EXPECT_EQ(std::string(static_cast<char*>(M->Memory()), size_t(M->Size())), "123x");
  M->SaveToFile(Path("b.bin"));
  EXPECT_EQ(std::filesystem::file_size(Dir / "b.bin"), 4u);
  {
    TOwned<TFileStream> F(New<TFileStream>(Path("a.bin"), fmOpenRead | fmShareDenyNone));
    EXPECT_EQ(F->Write("y", 1), 0);  // opened for reading only
    EXPECT_THROW(F->WriteBuffer("y", 1), EWriteError);
  }

  struct Case {
    std::string File;
    unsigned Mode;
    bool Create;
    std::string Reason;
  } Cases[] = {
      {Path("missing.bin"), fmOpenRead, false, "No such file or directory"},
      {Dir.string(), fmOpenRead, false, "Is a directory"},
      {Path("no/such/dir.bin"), fmCreate, true, "No such file or directory"},
  };
  for (const Case& C : Cases) {
    try {
      New<TFileStream>(C.File, C.Mode)->Free();
      ADD_FAILURE() << C.File;
    } catch (EStreamError& E) {
      EXPECT_EQ(Is<EFCreateError>(&E), C.Create);
      EXPECT_EQ(Is<EFOpenError>(&E), !C.Create);
      EXPECT_NE(E.Message().find("\"" + C.File + "\""), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(C.Reason), std::string::npos) << E.Message();
    }
  }
}
