#pragma once
// The data-access units: "DB" (datasets, fields, data sources, the in-memory dataset) and "DBTables"
// (TTable). Registering them makes their classes known to form definitions once the program runs
// InitializeUnits.

void RegisterDbUnits();
