object zvBarNameEd: TzvBarNameEd
  Left = 300
  Top = 250
  BorderStyle = bsDialog
  Caption = 'New Toolbar'
  ClientHeight = 82
  ClientWidth = 292
  FormStyle = fsStayOnTop
  Position = poScreenCenter
  object LName: TLabel
    Left = 8
    Top = 8
    Width = 70
    Height = 13
    Caption = '&Toolbar name:'
    FocusControl = EName
  end
  object EName: TEdit
    Left = 8
    Top = 24
    Width = 276
    Height = 21
    TabOrder = 0
    OnChange = ENameChange
  end
  object BOK: TButton
    Left = 128
    Top = 52
    Width = 75
    Height = 23
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object BCancel: TButton
    Left = 209
    Top = 52
    Width = 75
    Height = 23
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
