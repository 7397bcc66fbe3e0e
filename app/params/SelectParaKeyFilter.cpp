/*
 * Judges a parameter's text in one pass over its characters and hands the answer to the edit box
 * as a validator state.
 */
#include "SelectParaKeyFilter.h"

bool CSelectParaKeyFilter::Accepts(int scale, const QString& text)
{
    const bool isSigned = scale < 0;
    // Scales 10 and -100 have decimals; 1, -1 and 0 do not.
    const bool hasDecimals = scale > 1 || scale < -1;
    bool point = false;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (c == QLatin1Char('-') && k == 0 && isSigned)
            continue;
        // A point needs a digit before it: not first, not right after a lone "-".
        if (c == QLatin1Char('.') && hasDecimals && !point && k > 0 && !(k == 1 && text.at(0) == QLatin1Char('-'))) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

QValidator::State CSelectParaKeyFilter::validate(QString& input, int& pos) const
{
    (void)pos;
    // An empty text and a signed parameter's lone "-" also count as Acceptable.
    return Accepts(scale_, input) ? Acceptable : Invalid;
}
