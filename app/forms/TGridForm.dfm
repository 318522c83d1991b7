object GridForm: TGridForm
  Left = 427
  Top = 215
  Caption = 'VarnekGrid by Quendral'
  Width = 336
  Height = 303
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
  object zvDBGrid1: TzvDBGrid
    Left = 0
    Top = 0
    Width = 328
    Height = 276
    Align = alClient
    TabOrder = 0
    Bands = <
      item
      end>
    DefaultLayout = True
    HeaderPanelRowCount = 1
    KeyField = 'Pr_id'
    SummaryGroups = <>
    SummarySeparator = ', '
    DataSource = MainForm.DS1
    LookAndFeel = lfFlat
    Options = [egoColumnSizing, egoColumnMoving, egoEditing, egoTabThrough, egoCanDelete, egoConfirmDelete, egoCanNavigation, egoCancelOnExit, egoCanInsert, egoLoadAllRecords, egoAutoWidth, egoIndicator]
    object colID: TzvDBGridColumn
      Caption = 'ID'
      Width = 32
      BandIndex = 0
      RowIndex = 0
      FieldName = 'Pr_id'
    end
    object colParent: TzvDBGridColumn
      Caption = 'Parent'
      Width = 39
      BandIndex = 0
      RowIndex = 0
      FieldName = 'Pr_parent'
    end
    object colName: TzvDBGridColumn
      Caption = 'Name'
      Width = 177
      BandIndex = 0
      RowIndex = 0
      FieldName = 'Pr_name'
    end
    object colImage: TzvDBGridImageColumn
      Alignment = taLeftJustify
      MinWidth = 16
      Width = 52
      BandIndex = 0
      RowIndex = 0
      FieldName = 'Image'
      Images = MainForm.ImageList
      ImageIndexes.Strings = (
        '0'
        '1'
        '2')
      Values.Strings = (
        '0'
        '1'
        '2')
      Descriptions.Strings = (
        '1'
        '2'
        '3')
    end
  end
end
