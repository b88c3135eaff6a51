// Sine and cosine of a float argument, computed by the program itself so that every build on
// every system gets the same bits: the C libraries do not agree (the x87 routines of the
// Windows runtime reduce large arguments with a short pi and differ in the last bit from the
// correctly rounded results of glibc for some arguments).
#pragma once

// The exact sine and cosine of the float a, rounded to the nearest double (for the program's
// arguments the same doubles as the correctly rounded C library routines). Every finite float
// is reduced exactly; NaN and infinities give NaN.
double sinOfFloat(float a);
double cosOfFloat(float a);
