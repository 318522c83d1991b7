#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/Filer.h"
#include "platform/base/TypInfo.h"

namespace {

// An item whose constructor sets a default the collection's first Update must already see.
class TBand : public TCollectionItem {
  ZV_CLASS(TBand, TCollectionItem)
  explicit TBand(TCollection* Collection) : TCollectionItem(Collection), Width(250) {}

  int Width = 0;
  std::string Caption;
  void Assign(TPersistent* Source) override {
    if (auto* B = dynamic_cast<TBand*>(Source)) {
      Caption = B->Caption;
      Width = B->Width;
      return;
    }
    inherited::Assign(Source);
  }
  static void Publish(TPropertyList& L) { L.Property("Caption", &TBand::Caption); }
};

// Writes each notification as "A<index>:<width>", "D<index>" or "U*" / "U<index>".
class TBands : public TCollection {
  ZV_CLASS(TBands, TCollection)
  TBands() : TCollection(TBand::StaticClass()) {}
  std::vector<std::string> Log;

 protected:
  void Added(TCollectionItem* Item) override {
    Log.push_back("A" + std::to_string(Item->Index()) + ":" + std::to_string(static_cast<TBand*>(Item)->Width));
  }
  void Deleting(TCollectionItem* Item) override {
    // Still whole and still listed.
    Log.push_back("D" + std::to_string(Item->Index()) + ":" + std::to_string(static_cast<TBand*>(Item)->Width));
  }
  void Update(TCollectionItem* Item) override {
    if (Item) {
      Log.push_back("U" + std::to_string(Item->Index()));
      return;
    }
    std::string Widths;
    for (int I = 0; I < Count(); ++I) Widths += std::to_string(static_cast<TBand*>(Items(I))->Width) + ",";
    Log.push_back("U*" + Widths);
  }
};

class TBandHolder : public TComponent {
  ZV_CLASS(TBandHolder, TComponent)
  explicit TBandHolder(TComponent* AOwner) : TComponent(AOwner) { FBands = New<TBands>(); }
  ~TBandHolder() override { FBands->Free(); }
  TBands* Bands() const { return FBands; }
  static void Publish(TPropertyList& L) { L.Property("Bands", &TBandHolder::Bands); }

 private:
  TBands* FBands = nullptr;
};

using TLog = std::vector<std::string>;

class TWatch : public TBands {
  ZV_CLASS(TWatch, TBands)
  TLog* Into = nullptr;

 protected:
  void Deleting(TCollectionItem* Item) override { Into->push_back("D" + std::to_string(Item->Index())); }
  void Update(TCollectionItem*) override { Into->push_back("U"); }
};

}  // namespace

TEST(CollectionNotify, ItemJoinsOnlyAfterItsConstructor) {
  TOwned<TBands> Bands = MakeOwned<TBands>();
  // Outside the object model's construction the item only knows its collection.
  {
    TBand Loose(Bands.get());
    EXPECT_EQ(Loose.Collection(), Bands.get());
    EXPECT_EQ(Loose.Index(), -1);
    EXPECT_EQ(Bands->Count(), 0);
  }
  EXPECT_TRUE(Bands->Log.empty());
  EXPECT_EQ(Bands->Count(), 0);

  auto* B = New<TBand>(Bands.get());
  EXPECT_EQ(B->Index(), 0);
  EXPECT_EQ(Bands->Log, (TLog{"A0:250", "U*250,"}));
}

TEST(CollectionNotify, OrderPerOperation) {
  struct TCase {
    const char* Name;
    void (*Run)(TBands& Bands);
    TLog Expected;
  };
  // Each case starts from two bands of widths 1 and 2, the log cleared.
  const TCase Cases[] = {
      {"Add", [](TBands& B) { B.Add(); }, {"A2:250", "U*1,2,250,"}},
      {"Insert", [](TBands& B) { B.Insert(0); }, {"A2:250", "U*250,1,2,"}},
      {"Delete", [](TBands& B) { B.Delete(0); }, {"D0:1", "U*2,"}},
      {"Free", [](TBands& B) { B.Items(1)->Free(); }, {"D1:2", "U*1,"}},
      {"Clear", [](TBands& B) { B.Clear(); }, {"D1:2", "D0:1", "U*"}},
      {"Change", [](TBands& B) { B.Items(1)->SetDisplayName("x"); }, {"U1"}},
      {"Move away",
       [](TBands& B) {
         TOwned<TBands> Other = MakeOwned<TBands>();
         B.Items(0)->SetCollection(Other.get());
         EXPECT_EQ(Other->Log, (TLog{"A0:1", "U*1,"}));
       },
       {"D0:1", "U*2,"}},
      {"Assign",
       [](TBands& B) {
         TOwned<TBands> Source = MakeOwned<TBands>();
         static_cast<TBand*>(Source->Add())->Width = 7;
         B.Assign(Source.get());
       },
       {"D1:2", "D0:1", "A0:250", "U*7,"}},
      {"Updating", [](TBands& B) {
         B.BeginUpdate();
         B.Add();
         B.Delete(0);
         B.EndUpdate();
       },
       {"A2:250", "D0:1", "U*2,250,"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOwned<TBands> Bands = MakeOwned<TBands>();
    static_cast<TBand*>(Bands->Add())->Width = 1;
    static_cast<TBand*>(Bands->Add())->Width = 2;
    Bands->Log.clear();
    C.Run(*Bands);
    EXPECT_EQ(Bands->Log, C.Expected);
  }
}

TEST(CollectionNotify, StreamedItemsAndFreeingTheCollection) {
  TOwned<TBandHolder> Holder = MakeOwned<TBandHolder>(nullptr);
  ReadComponent(
      "object Holder: TBandHolder\n"
      "  Bands = <\n"
      "    item\n"
      "      Caption = 'a'\n"
      "    end\n"
      "    item\n"
      "      Caption = 'b'\n"
      "    end>\n"
      "end\n",
      Holder.get());
  TBands* Bands = Holder->Bands();
  ASSERT_EQ(Bands->Count(), 2);
  EXPECT_EQ(static_cast<TBand*>(Bands->Items(1))->Caption, "b");
  // Items join one by one; the collection hears one Update when reading ends.
  EXPECT_EQ(Bands->Log, (TLog{"A0:250", "A1:250", "U*250,250,"}));

  // Freeing the collection tells the derived class of each item leaving, and no Update.
  TLog Seen;
  auto* Watched = New<TWatch>();
  Watched->Into = &Seen;
  Watched->Add();
  Watched->Add();
  Seen.clear();
  Watched->Free();
  EXPECT_EQ(Seen, (TLog{"D1", "D0"}));
}
