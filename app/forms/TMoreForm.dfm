object MoreForm: TMoreForm
  Left = 463
  Top = 233
  BorderIcons = [biSystemMenu]
  Caption = 'Additional Components...'
  Width = 261
  Height = 209
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnClose = FormClose
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 4
    Top = 4
    Height = 13
    Caption = 'zvTreeViewEdit'
  end
  object Label2: TLabel
    Left = 4
    Top = 48
    Height = 13
    Caption = 'zvDBTreeViewEdit'
  end
  object Label3: TLabel
    Left = 4
    Top = 92
    Height = 13
    Caption = 'zvLookupTreeView'
  end
  object Label4: TLabel
    Left = 4
    Top = 136
    Height = 13
    Caption = 'zvDBLookupTreeView'
  end
  object zvTreeViewEdit1: TzvTreeViewEdit
    Left = 4
    Top = 20
    Width = 245
    Height = 21
    CanSelectParents = True
    ParentColor = False
    TabOrder = 0
    TreeViewColor = clWindow
    TreeViewCursor = crDefault
    TreeViewFont.Charset = DEFAULT_CHARSET
    TreeViewFont.Color = clWindowText
    TreeViewFont.Height = -11
    TreeViewFont.Name = 'MS Sans Serif'
    TreeViewFont.Style = []
    TreeViewImages = MainForm.ImageList
    TreeViewIndent = 19
    TreeViewReadOnly = False
    TreeViewShowButtons = True
    TreeViewShowHint = False
    TreeViewShowLines = True
    TreeViewShowRoot = True
    TreeViewSortType = stNone
    Alignment = taLeftJustify
    DividedChar = '.'
    TextStyle = tvtsShort
    OnGetSelectedIndex = zvTreeViewEdit1GetSelectedIndex
    Items.Data = {
        090000000000000000000000FFFFFFFFFFFFFFFF03000000060000004974656D
        20310100000001000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E310100000001000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E320100000001000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E330000000000000000FFFFFFFFFFFFFFFF02000000060000004974656D2032
        0200000003000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E31
        0200000003000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E32
        0000000000000000FFFFFFFFFFFFFFFF00000000060000004974656D20330000
        000000000000FFFFFFFFFFFFFFFF00000000060000004974656D2034}
  end
  object zvDBTreeViewEdit1: TzvDBTreeViewEdit
    Left = 4
    Top = 64
    Width = 245
    Height = 21
    CanSelectParents = True
    ParentColor = False
    TabOrder = 1
    TreeViewColor = clWindow
    TreeViewCursor = crDefault
    TreeViewFont.Charset = DEFAULT_CHARSET
    TreeViewFont.Color = clWindowText
    TreeViewFont.Height = -11
    TreeViewFont.Name = 'MS Sans Serif'
    TreeViewFont.Style = []
    TreeViewImages = MainForm.ImageList
    TreeViewIndent = 19
    TreeViewReadOnly = False
    TreeViewShowButtons = True
    TreeViewShowHint = False
    TreeViewShowLines = True
    TreeViewShowRoot = True
    TreeViewSortType = stNone
    DividedChar = '.'
    TextStyle = tvtsShort
    OnCloseUp = zvDBTreeViewEdit1CloseUp
    OnGetSelectedIndex = zvDBTreeViewEdit1GetSelectedIndex
    DataSource = MainForm.DS1
    DataField = 'Pr_name'
    Items.Data = {
        0A0000000000000000000000FFFFFFFFFFFFFFFF03000000060000004974656D
        20310100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E310100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E320100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D2031
        2E330000000000000000FFFFFFFFFFFFFFFF04000000060000004974656D2032
        0100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E31
        0100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E32
        0100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E33
        0100000000000000FFFFFFFFFFFFFFFF00000000080000004974656D20322E34
        0200000000000000FFFFFFFFFFFFFFFF00000000060000004974656D2033}
  end
  object zvLookupTreeView: TzvLookupTreeView
    Left = 4
    Top = 108
    Width = 245
    Height = 21
    CanSelectParents = True
    ParentColor = False
    TabOrder = 2
    TreeViewColor = clWindow
    TreeViewCursor = crDefault
    TreeViewFont.Charset = DEFAULT_CHARSET
    TreeViewFont.Color = clWindowText
    TreeViewFont.Height = -11
    TreeViewFont.Name = 'MS Sans Serif'
    TreeViewFont.Style = []
    TreeViewImages = MainForm.ImageList
    TreeViewIndent = 19
    TreeViewReadOnly = False
    TreeViewShowButtons = True
    TreeViewShowHint = False
    TreeViewShowLines = True
    TreeViewShowRoot = True
    TreeViewSortType = stNone
    Alignment = taLeftJustify
    OnGetSelectedIndex = zvLookupTreeViewGetSelectedIndex
    DividedChar = '.'
    ImageIndexField = 'Image'
    ListSource = MainForm.DS2
    KeyField = 'Pr_id'
    ListField = 'Pr_name'
    Options = [trDBCanDelete, trDBConfirmDelete, trCanDBNavigate, trSmartRecordCopy, trCheckHasChildren]
    ParentField = 'Pr_parent'
    TextStyle = tvtsShort
  end
  object zvDBLookupTreeView: TzvDBLookupTreeView
    Left = 4
    Top = 152
    Width = 245
    Height = 21
    CanSelectParents = True
    ParentColor = False
    TabOrder = 3
    TreeViewColor = clWindow
    TreeViewCursor = crDefault
    TreeViewFont.Charset = DEFAULT_CHARSET
    TreeViewFont.Color = clWindowText
    TreeViewFont.Height = -11
    TreeViewFont.Name = 'MS Sans Serif'
    TreeViewFont.Style = []
    TreeViewImages = MainForm.ImageList
    TreeViewIndent = 19
    TreeViewReadOnly = False
    TreeViewShowButtons = True
    TreeViewShowHint = False
    TreeViewShowLines = True
    TreeViewShowRoot = True
    TreeViewSortType = stNone
    Text = 'zvDBLookupTreeView'
    OnGetSelectedIndex = zvDBLookupTreeViewGetSelectedIndex
    DividedChar = '.'
    ImageIndexField = 'Image'
    ListSource = MainForm.DS2
    KeyField = 'Pr_id'
    ListField = 'Pr_name'
    Options = [trDBCanDelete, trDBConfirmDelete, trCanDBNavigate, trSmartRecordCopy, trCheckHasChildren]
    ParentField = 'Pr_parent'
    TextStyle = tvtsShort
    AssignField = 'Pr_name'
    DataSource = MainForm.DS1
    DataField = 'Pr_name'
  end
end
