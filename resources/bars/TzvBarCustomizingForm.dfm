object zvBarCustomizingForm: TzvBarCustomizingForm
  Left = 200
  Top = 150
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Customize'
  ClientHeight = 318
  ClientWidth = 366
  Position = poScreenCenter
  OnClose = FormClose
  object Panel1: TPanel
    Left = 0
    Top = 283
    Width = 366
    Height = 35
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Panel2: TPanel
      Left = 358
      Top = 0
      Width = 8
      Height = 35
      Align = alRight
      BevelOuter = bvNone
      TabOrder = 0
    end
    object BClose: TButton
      Left = 283
      Top = 6
      Width = 75
      Height = 23
      Caption = 'Close'
      TabOrder = 1
      OnClick = BCloseClick
    end
    object BHelp: TBitBtn
      Left = 8
      Top = 6
      Width = 23
      Height = 23
      TabOrder = 2
      OnClick = BHelpClick
    end
  end
  object Panel3: TPanel
    Left = 0
    Top = 0
    Width = 366
    Height = 283
    Align = alClient
    BevelOuter = bvNone
    BorderWidth = 6
    TabOrder = 0
    object PageControl: TPageControl
      Left = 6
      Top = 6
      Width = 354
      Height = 271
      Align = alClient
      TabOrder = 0
      OnChange = PageControlChange
      object TabSheet1: TTabSheet
        Caption = ' Toolbars '
        object Panel4: TPanel
          Left = 0
          Top = 0
          Width = 346
          Height = 243
          Align = alClient
          BevelOuter = bvNone
          TabOrder = 0
          object LabelToobars: TLabel
            Left = 8
            Top = 6
            Width = 44
            Height = 13
            Caption = 'Toolbars:'
          end
          object BarsListBoxPlace: TPanel
            Left = 8
            Top = 22
            Width = 224
            Height = 212
            BevelOuter = bvNone
            TabOrder = 0
          end
          object BBarNew: TButton
            Left = 242
            Top = 22
            Width = 96
            Height = 23
            Caption = 'New...'
            TabOrder = 1
            OnClick = BBarNewClick
          end
          object BBarRename: TButton
            Left = 242
            Top = 51
            Width = 96
            Height = 23
            Caption = 'Rename...'
            TabOrder = 2
            OnClick = BBarRenameClick
          end
          object BBarDelete: TButton
            Left = 242
            Top = 80
            Width = 96
            Height = 23
            Caption = 'Delete'
            TabOrder = 3
            OnClick = BBarDeleteClick
          end
          object BBarReset: TButton
            Left = 242
            Top = 109
            Width = 96
            Height = 23
            Caption = 'Reset...'
            TabOrder = 4
            OnClick = BBarResetClick
          end
        end
      end
      object TabSheet2: TTabSheet
        Caption = ' Commands '
        object Panel5: TPanel
          Left = 0
          Top = 0
          Width = 346
          Height = 243
          Align = alClient
          BevelOuter = bvNone
          TabOrder = 0
          object LabelCategories: TLabel
            Left = 8
            Top = 6
            Width = 53
            Height = 13
            Caption = 'Categories:'
          end
          object LabelCommands: TLabel
            Left = 128
            Top = 6
            Width = 53
            Height = 13
            Caption = 'Commands:'
          end
          object LabelDescription: TLabel
            Left = 8
            Top = 196
            Width = 60
            Height = 13
            Caption = 'Description  '
          end
          object DescriptionLabel: TLabel
            Left = 8
            Top = 214
            Width = 330
            Height = 26
            AutoSize = False
            WordWrap = True
          end
          object Bevel1: TBevel
            Left = 72
            Top = 203
            Width = 266
            Height = 2
            Shape = bsTopLine
          end
          object LCategories: TListBox
            Left = 8
            Top = 22
            Width = 112
            Height = 168
            TabOrder = 0
            OnClick = LCategoriesClick
            OnKeyDown = LCategoriesKeyDown
            OnMouseDown = LCategoriesMouseDown
            OnDragOver = LCategoriesDragOver
            OnEndDrag = LCategoriesEndDrag
          end
          object LCommandsPlace: TPanel
            Left = 128
            Top = 22
            Width = 210
            Height = 168
            BevelOuter = bvNone
            TabOrder = 1
          end
          object CategoriesPopupButtonPlace: TPanel
            Left = 64
            Top = 2
            Width = 56
            Height = 18
            BevelOuter = bvNone
            TabOrder = 2
          end
          object CommandsPopupButtonPlace: TPanel
            Left = 282
            Top = 2
            Width = 56
            Height = 18
            BevelOuter = bvNone
            TabOrder = 3
          end
        end
      end
      object TabSheet3: TTabSheet
        Caption = ' Options '
        object Panel6: TPanel
          Left = 0
          Top = 0
          Width = 346
          Height = 243
          Align = alClient
          BevelOuter = bvNone
          TabOrder = 0
          object StandardOptionsPanel: TPanel
            Left = 0
            Top = 0
            Width = 346
            Height = 243
            Align = alClient
            BevelOuter = bvNone
            TabOrder = 0
            object LabelMenuAnimations: TLabel
              Left = 8
              Top = 84
              Width = 84
              Height = 13
              Caption = 'Menu animations:'
            end
            object CBLargeIcons: TCheckBox
              Left = 8
              Top = 8
              Width = 330
              Height = 17
              Caption = 'Large icons'
              TabOrder = 0
              OnClick = CBLargeIconsClick
            end
            object CBHint1: TCheckBox
              Left = 8
              Top = 30
              Width = 330
              Height = 17
              Caption = 'Show ToolTips on toolbars'
              TabOrder = 1
              OnClick = CBHint1Click
            end
            object CBHint2: TCheckBox
              Left = 8
              Top = 52
              Width = 330
              Height = 17
              Caption = 'Show shortcut keys in ToolTips'
              TabOrder = 2
              OnClick = CBHint2Click
            end
            object ComboBoxMenuAnimations: TComboBox
              Left = 100
              Top = 80
              Width = 100
              Height = 21
              Style = csDropDownList
              TabOrder = 3
              OnClick = ComboBoxMenuAnimationsClick
            end
          end
          object EnhancedOptionsPanel: TPanel
            Left = 0
            Top = 0
            Width = 346
            Height = 243
            Align = alClient
            BevelOuter = bvNone
            TabOrder = 1
            object Label3: TLabel
              Left = 8
              Top = 6
              Width = 160
              Height = 13
              Caption = 'Personalized Menus and Toolbars  '
            end
            object Bevel3: TBevel
              Left = 176
              Top = 13
              Width = 162
              Height = 2
              Shape = bsTopLine
            end
            object CBMenusShowRecentItemsFirst: TCheckBox
              Left = 16
              Top = 24
              Width = 322
              Height = 17
              Caption = 'Menus show recently used commands first'
              TabOrder = 0
              OnClick = CBMenusShowRecentItemsFirstClick
            end
            object CBShowFullMenusAfterDelay: TCheckBox
              Left = 32
              Top = 46
              Width = 306
              Height = 17
              Caption = 'Show full menus after a short delay'
              TabOrder = 1
              OnClick = CBShowFullMenusAfterDelayClick
            end
            object BResetUsageData: TButton
              Left = 16
              Top = 70
              Width = 130
              Height = 23
              Caption = 'Reset my usage data'
              TabOrder = 2
              OnClick = BResetUsageDataClick
            end
            object Label2: TLabel
              Left = 8
              Top = 104
              Width = 30
              Height = 13
              Caption = 'Other  '
            end
            object Bevel2: TBevel
              Left = 44
              Top = 111
              Width = 294
              Height = 2
              Shape = bsTopLine
            end
            object CBLargeIconsEx: TCheckBox
              Left = 16
              Top = 122
              Width = 322
              Height = 17
              Caption = 'Large icons'
              TabOrder = 3
              OnClick = CBLargeIconsClick
            end
            object CBHint1Ex: TCheckBox
              Left = 16
              Top = 144
              Width = 322
              Height = 17
              Caption = 'Show ToolTips on toolbars'
              TabOrder = 4
              OnClick = CBHint1ExClick
            end
            object CBHint2Ex: TCheckBox
              Left = 32
              Top = 166
              Width = 306
              Height = 17
              Caption = 'Show shortcut keys in ToolTips'
              TabOrder = 5
              OnClick = CBHint2Click
            end
            object Label1: TLabel
              Left = 16
              Top = 194
              Width = 84
              Height = 13
              Caption = 'Menu animations:'
            end
            object ComboBoxMenuAnimationsEx: TComboBox
              Left = 108
              Top = 190
              Width = 100
              Height = 21
              Style = csDropDownList
              TabOrder = 6
              OnClick = ComboBoxMenuAnimationsClick
            end
          end
        end
      end
      object TabSheet4: TTabSheet
        Caption = ' All commands '
        object Panel7: TPanel
          Left = 0
          Top = 0
          Width = 346
          Height = 243
          Align = alClient
          BevelOuter = bvNone
          TabOrder = 0
          object LAllCommands: TListBox
            Left = 8
            Top = 8
            Width = 330
            Height = 204
            Style = lbOwnerDrawFixed
            TabOrder = 0
            OnClick = LAllCommandsClick
            OnDrawItem = LAllCommandsDrawItem
          end
          object CBShowCommandsWithShortCut: TCheckBox
            Left = 8
            Top = 218
            Width = 330
            Height = 17
            Caption = 'Show commands with shortcuts only'
            TabOrder = 1
            OnClick = CBShowCommandsWithShortCutClick
          end
        end
      end
    end
  end
  object CategoriesPopupMenu: TPopupMenu
    OnPopup = CategoriesPopupMenuPopup
    object CategoriesAdd: TMenuItem
      Caption = 'Add...'
      OnClick = CategoriesAddClick
    end
    object CategoriesInsert: TMenuItem
      Caption = 'Insert...'
      OnClick = CategoriesInsertClick
    end
    object CategoriesRename: TMenuItem
      Caption = 'Rename...'
      OnClick = CategoriesRenameClick
    end
    object CategoriesVisible: TMenuItem
      Caption = 'Visible'
      OnClick = CategoriesVisibleClick
    end
    object CategoriesLine: TMenuItem
      Caption = '-'
    end
    object CategoriesDelete: TMenuItem
      Caption = 'Delete'
      OnClick = CategoriesDeleteClick
    end
  end
  object CommandsPopupMenu: TPopupMenu
    OnPopup = CommandsPopupMenuPopup
    object CommandsAdd: TMenuItem
      Caption = 'Add...'
      OnClick = CommandsAddClick
    end
    object CommandsDelete: TMenuItem
      Caption = 'Delete'
      OnClick = CommandsDeleteClick
    end
    object CommandsClear: TMenuItem
      Caption = 'Clear'
      OnClick = CommandsClearClick
    end
    object CommandsLine1: TMenuItem
      Caption = '-'
    end
    object CommandsMoveUp: TMenuItem
      Caption = 'Move Up'
      OnClick = CommandsMoveUpClick
    end
    object CommandsMoveDown: TMenuItem
      Caption = 'Move Down'
      OnClick = CommandsMoveDownClick
    end
    object CommandsLine2: TMenuItem
      Caption = '-'
    end
    object CommandsSubMenuEditor: TMenuItem
      Caption = 'SubMenu Editor...'
      OnClick = CommandsSubMenuEditorClick
    end
  end
end
