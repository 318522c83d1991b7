// TStatusBar and its panels.

#include "platform/vcl/StatusBar.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

// ---- panels ----

void TStatusPanel::Publish(TPropertyList& L) {
  L.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, taLeftJustify);
  L.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, pbLowered);
  L.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, psText);
  L.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  L.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
}

void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TStatusPanel*>(Source)) {
    FText = P->FText;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    FAlignment = P->FAlignment;
    FBevel = P->FBevel;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TStatusPanel::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

void TStatusPanel::SetWidth(int Value) {
  Value = std::max(0, Value);
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(true);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* StatusBar)
    : TCollection(TStatusPanel::StaticClass()), FStatusBar(StatusBar) {}

TPersistent* TStatusPanels::GetOwner() { return FStatusBar; }

void TStatusPanels::Update(TCollectionItem*) { FStatusBar->Invalidate(); }

// ---- the bar ----

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 150;
  FHeight = 19;
  FAlign = alBottom;
  SetParentColor(false);
  FColor = clBtnFace;
  Brush()->SetColor(clBtnFace);
  FPanels = New<TStatusPanels>(this);
}

TStatusBar::~TStatusBar() { FPanels->Free(); }

void TStatusBar::SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }

void TStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  if (FSimplePanel) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  Invalidate();
}

bool TStatusBar::GripShown() {
  if (!FSizeGrip) return false;
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return true;
  return (Form->BorderStyle() == bsSizeable || Form->BorderStyle() == bsSizeToolWin) &&
         Form->WindowState() != wsMaximized;
}

TRect TStatusBar::GripRect() {
  const TRect Client = ClientRect();
  const int Size = GetSystemMetrics(SM_CXVSCROLL);
  return {Client.Right - Size, Client.Bottom - Size, Client.Right, Client.Bottom};
}

TRect TStatusBar::PanelRect(int Index) {
  const TRect Client = ClientRect();
  int X = 0;
  for (int I = 0; I < FPanels->Count(); ++I) {
    const bool Last = I == FPanels->Count() - 1;
    const int Right = Last ? std::max(X, Client.Right) : X + FPanels->Items(I)->Width();
    if (I == Index) return {X, Client.Top + 2, Right, Client.Bottom};
    X = Right + 2;
  }
  return {};
}

void TStatusBar::DrawText(const std::string& Text, TRect R, TAlignment Alignment) {
  HDC DC = Canvas()->Handle();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(Font()->Color()));
  UINT Format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (Alignment == taCenter) Format |= DT_CENTER;
  if (Alignment == taRightJustify) Format |= DT_RIGHT;
  InflateRect(&R, -2, 0);
  ::DrawText(DC, Text.c_str(), int(Text.size()), &R, Format);
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  if (OnDrawPanel) {
    OnDrawPanel(this, Panel, Rect);
    return;
  }
  Canvas()->FillRect(Rect);
}

void TStatusBar::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(Client);
  C->SetFont(Font());
  HDC DC = C->Handle();
  const bool Grip = GripShown();
  const int GripSize = GetSystemMetrics(SM_CXVSCROLL);
  if (FSimplePanel) {
    TRect R{Client.Left, Client.Top + 2, Client.Right, Client.Bottom};
    DrawText(FSimpleText, R, taLeftJustify);
  } else {
    for (int I = 0; I < FPanels->Count(); ++I) {
      TStatusPanel* P = FPanels->Items(I);
      TRect R = PanelRect(I);
      if (Grip && I == FPanels->Count() - 1) R.Right = std::max(R.Left, R.Right - GripSize + 2);
      if (P->Bevel() != pbNone) {
        TRect Edge = R;
        DrawEdge(DC, &Edge, P->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      TRect Inner = R;
      InflateRect(&Inner, -1, -1);
      if (P->Style() == psOwnerDraw) {
        const int Saved = SaveDC(DC);
        IntersectClipRect(DC, Inner.Left, Inner.Top, Inner.Right, Inner.Bottom);
        DrawPanel(P, Inner);
        RestoreDC(DC, Saved);
      } else {
        DrawText(P->Text(), Inner, P->Alignment());
      }
    }
  }
  if (Grip) {
    TRect G = GripRect();
    DrawFrameControl(DC, &G, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

void TStatusBar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SIZE:
      inherited::Dispatch(M);
      Invalidate();
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      inherited::Dispatch(M);
      Invalidate();
      return;
    // The grip is the form's bottom-right corner: a press there runs the form's own sizing loop.
    case WM_NCHITTEST: {
      inherited::Dispatch(M);
      const TRect Grip = GripRect();
      if (M.Result == HTCLIENT && !ComponentState().Contains(csDesigning) && GripShown() &&
          PtInRect(&Grip, ScreenToClient(LParamToPoint(M.LParam))))
        M.Result = HTBOTTOMRIGHT;
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (M.WParam == HTBOTTOMRIGHT) {
        if (TCustomForm* Form = GetParentForm(this); Form && Form->HandleAllocated())
          SendMessage(Form->Handle(), WM_NCLBUTTONDOWN, M.WParam, M.LParam);
        return;
      }
      inherited::Dispatch(M);
      return;
    default: inherited::Dispatch(M);
  }
}

void TStatusBar::Publish(TPropertyList& L) {
  L.Property("Align", &TStatusBar::Align, &TStatusBar::SetAlign, alBottom);
  L.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  L.Property("ParentColor", &TStatusBar::ParentColor, &TStatusBar::SetParentColor, false);
  L.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false);
  L.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  L.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true);
  L.Property("OnDrawPanel", &TStatusBar::OnDrawPanel);
}
