#pragma once
// Grids read from one small form text (two bands, six columns over the in-memory dataset, multi-sorting),
// a settings folder of the test's own, and the helpers that drive the grids' headers with the mouse and
// read their layouts back.

#include <string>

#include "GridFixture.h"
#include "grid/zvDBGridLayout.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"

class LayoutStoreTest : public GridTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The form text with its form and grid names, and the grid's options and properties put in.
  static std::string GridFormText(const std::string& FormName = "Form1", const std::string& GridName = "DBGrid1",
                                  const std::string& Extra = "", const std::string& GridClass = "TTestGrid");
  // A form read from the text at (Left, 20), shown; owned by nobody (and freed by the fixture unless the test
  // frees it and clears Loose) when Owned is false.
  TTestGridForm* ReadForm(const std::string& Text, int Left, bool Owned = true);
  static TTestGrid* GridOf(TComponent* Form, const std::string& Name = "DBGrid1");
  // Bands, columns and switches as the properties tell them, one line each.
  static std::string LayoutOf(TCustomzvDBGrid* G);
  // The file's or the store's text.
  std::string IniText(const std::string& Name = "layout.ini") const;
  std::string RegistryText() const;
  std::string IniPath(const std::string& Name = "layout.ini") const { return Folder + "/" + Name; }

  // Input on a grid's headers, in its client coordinates.
  void Press(TCustomzvDBGrid* G, TPoint P);
  void MoveTo(TCustomzvDBGrid* G, TPoint P);
  void Release();
  void Click(TCustomzvDBGrid* G, TPoint P, UINT Modifiers = 0);
  // Pressed at From, moved past the drag threshold, then to To and released.
  void Drag(TCustomzvDBGrid* G, TPoint From, TPoint To);
  TRect HeaderRect(TCustomzvDBGrid* G, const std::string& ColumnName);
  TRect BandRect(TCustomzvDBGrid* G, int VisibleBand);
  static TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

  std::string Folder;
  TTestGridForm* DataForm = nullptr;
  TTestGridForm* Loose = nullptr;  // the form owned by nobody, freed by the fixture
};
