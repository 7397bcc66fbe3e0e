// What the marked list's edit box accepts for a decimal parameter: digits; a "-" only as the first
// character and only for a signed parameter (negative scale); one "." only for a parameter with
// decimals, never first and never right after a lone "-". It judges the text a key or a paste
// would leave, so pasted text meets the same rules as typed characters; keys that produce no
// character (Escape, the arrows, Tab) never reach it and go on to the edit box.
#pragma once

#include <QValidator>

class CSelectParaKeyFilter : public QValidator {
public:
    explicit CSelectParaKeyFilter(int scale, QObject* parent = nullptr) : QValidator(parent), scale_(scale) {}

    // True when the text keeps to the rules for a parameter of that scale.
    static bool Accepts(int scale, const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    int scale_;
};
