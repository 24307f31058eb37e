/*
 * Scans the text once from left to right and answers for whatever it finds, so a caller gets no
 * sign that the text held no number.
 */
#include "Build/leadingnumber.h"

int leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        // The product is held in 64 bits, so the digit after a full 0x7fffffff cannot overflow
        // before the clamp.
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 0x7fffffff)
            value = 0x7fffffff; // stays a valid int; no line or tool is that far
        ++i;
    }
    return int(negative ? -value : value);
}
