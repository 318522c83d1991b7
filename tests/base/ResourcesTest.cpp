#include <gtest/gtest.h>

#include <string>

#include "platform/base/Resources.h"
#include "platform/base/Streams.h"

namespace {

std::string AsText(TResourceBytes Bytes) { return std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()); }

}  // namespace

// The files under tests/base/resources are embedded by the same build step as the program's resources.
TEST(Resources, EmbeddedFilesAreFoundByNameAndType) {
  auto Blob = FindResource("ZVTESTBLOB", "TXT");
  ASSERT_TRUE(Blob);
  EXPECT_EQ(AsText(*Blob), "Hello");
  EXPECT_TRUE(FindResource("zvTestBlob", "txt"));
  EXPECT_FALSE(FindResource("ZVTESTBLOB", "BMP"));
  EXPECT_FALSE(FindResource("NOSUCH", "TXT"));

  auto Form = FindResource("TESTFORM", "RCDATA");  // form definitions are raw data
  ASSERT_TRUE(Form);
  EXPECT_EQ(AsText(*Form), "object TestForm: TForm\n  Caption = 'Embedded'\nend\n");
  auto Empty = FindResource("EMPTY", "BIN");
  ASSERT_TRUE(Empty);
  EXPECT_EQ(Empty->size(), 0u);
}

TEST(Resources, RegisteredTablesAndResourceStreams) {
  static const unsigned char First[] = {1, 2, 3};
  static const unsigned char Second[] = {9};
  static const TResourceEntry Table[] = {{"RUNTIMEBLOB", "RAW", First, 3}, {"RUNTIMEBLOB", "RAW", Second, 1}};
  RegisterResources(Table, 2);
  auto Blob = FindResource("RuntimeBlob", "Raw");
  ASSERT_TRUE(Blob);
  EXPECT_EQ(Blob->size(), 3u);  // the first registration stays

  TOwned<TResourceStream> S(New<TResourceStream>("ZVTESTBLOB", "TXT"));
  char Buf[5];
  S->ReadBuffer(Buf, 5);
  EXPECT_EQ(std::string(Buf, 5), "Hello");
  EXPECT_THROW(S->ReadBuffer(Buf, 1), EReadError);
  EXPECT_THROW(S->WriteBuffer("x", 1), EStreamError);
  try {
    New<TResourceStream>("NOSUCH", "TXT")->Free();
    ADD_FAILURE();
  } catch (EResNotFound& E) {
    EXPECT_EQ(E.Message(), "Resource NOSUCH not found");
  }
}
