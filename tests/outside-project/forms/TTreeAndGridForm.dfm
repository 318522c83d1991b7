object TreeAndGridForm: TTreeAndGridForm
  Left = 100
  Top = 100
  Width = 640
  Height = 400
  Caption = 'Grid and tree'
  object Table: TTable
    TableName = 'Data.db'
  end
  object Source: TDataSource
    DataSet = Table
  end
  object Tree: TzvDBTreeView
    Align = alLeft
    Width = 220
    KeyField = 'Pr_id'
    ParentField = 'Pr_parent'
    ListField = 'Pr_name'
    DataSource = Source
  end
  object Grid: TzvDBGrid
    Align = alClient
    KeyField = 'Pr_id'
    Options = [egoLoadAllRecords]
    DefaultFields = True
    DataSource = Source
  end
  object BarManager: TzvBarManager
    Bars = <
      item
        Caption = 'Toolbar'
        DockingStyle = dsTop
        ItemLinks = <
          item
            Item = ExpandButton
          end
          item
            Item = CollapseButton
          end>
        Visible = True
      end>
    object ExpandButton: TzvBarButton
      Caption = 'Expand'
      PaintStyle = psCaption
      OnClick = ExpandButtonClick
    end
    object CollapseButton: TzvBarButton
      Caption = 'Collapse'
      PaintStyle = psCaption
      OnClick = CollapseButtonClick
    end
  end
end
