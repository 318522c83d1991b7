#pragma once
// The in-place editing contract: the host base TCustomzvContainer answers an editor's questions about
// its cell; the editor base TzvInplaceEdit is a child window the host lays over a cell and hands
// navigation keys, clicks and focus changes back to it.

// Registers the editors' units (zvHalftone, zvCntner, zvEditor) for InitializeUnits.
void RegisterEditorUnits();
