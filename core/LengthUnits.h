#pragma once
// WordPerfect measures lengths in 1/1200 inch. Pass 1 has always counted 470 of them to the
// centimetre and 47 to the millimetre (not 472.44 and 47.24), as the converted documents were laid
// out; pass 2 converts indents and tab stops through the inch. Every spelling of the unit is here.
constexpr double WpUnitsPerInch = 1200.0;
constexpr double WpUnitsPerCm = 470.0;
constexpr double WpUnitsPerMm = 47.0;

// Centimetres of a length, through the inch.
inline double WpUnitsToCmByInch(double units) { return units / WpUnitsPerInch * 2.54; }
