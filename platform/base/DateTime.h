#pragma once
// Dates and times as TDateTime: days since 1899-12-30 in the whole part, the time of day in the fraction.

using TDateTime = double;
