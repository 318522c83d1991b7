#pragma once
// The program's main block: tallowin [--headless] [--screenshot FILE]. Answers the exit code.

int RunTallowin(int argc, char** argv);

// Registers the units the program uses (call before InitializeUnits).
void RegisterProgramUnits();

// Makes the program's four windows in the main block's order; the first made is the main form.
void CreateProgramForms();
