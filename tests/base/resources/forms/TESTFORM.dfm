object TestForm: TForm
  Caption = 'Embedded'
end
