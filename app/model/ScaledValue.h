// The register word of a value typed in display units. A parameter's scale is a signed power of
// ten: its magnitude gives the decimals, a negative sign marks a signed value. Every path that
// writes a typed value (the parameter views, the control panel's communication parameters and
// references) converts through here, so that a typed 0.29 at scale 100 is 29 and not 28.
#pragma once

#include <cstdint>

// |scale|, with 0 taken as 1 (a table without a scale means "no decimals").
int ScaleMagnitude(int scale);

// |scale| × value rounded to the nearest integer. A negative scale stores a signed 16-bit value
// (so -1.5 at scale -10 is 0xFFF1), any other scale an unsigned one; a result outside that range
// is held at its nearer end.
std::uint16_t ScaledRawValue(double value, int scale);
