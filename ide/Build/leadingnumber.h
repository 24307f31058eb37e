#pragma once
// The numeric value of a text as a number box or label reads it: blanks
// skipped, then an optional sign and the digits that follow; 0 when the
// text does not start with a number ("12abc" gives 12, "word" gives 0).
#include <QString>

int leadingNumber(const QString& text);
