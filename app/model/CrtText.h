// Numbers read and written the way the drive-type tables and the drives' texts expect them: the
// reading rules of the C run time's atoi / atof, always in the C locale, whatever the user's.
#pragma once

#include <QString>

// Leading blanks, an optional sign and decimal digits; 0 without digits; saturated at the int
// range.
int WToI(const QString& text);
// Leading blanks, an optional sign, then a decimal number with fraction and exponent or a
// hexadecimal number after "0x" (as C99 strtod reads it); 0 without a number.
double WToF(const QString& text);
// printf's "%0.*f": decimals digits after the point, C locale.
QString FormatFixed(double value, int decimals);
