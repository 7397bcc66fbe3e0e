/*
 * Decides whether a typed text is acceptable for a parameter, judging it by the parameter's
 * display kind and its limit texts. CheckParameterValue finds the parameter in the loaded model,
 * reads the text as an option, a hexadecimal or a decimal number, and compares it with each limit
 * that is a number. A limit that names another parameter is only flagged, so a valid result with
 * limitIsParam set is still provisional. Whenever the check stops early, valid stays false.
 */
#include "LimitCheck.h"

#include "CrtText.h"
#include "MachineConfigList.h"

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

int CountChar(const QString& text, QChar c)
{
    if (text.isEmpty())
        return -1;
    return static_cast<int>(text.count(c));
}

int ParseHexText(const QString& text)
{
    if (text.size() <= 2)
        return 0;
    uint32_t v = 0;
    for (int i = 2; i < text.size(); ++i) {
        const int d = HexDigitValue(text.at(i));
        if (d < 0)
            return -1;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. Beyond eight digits the leading ones are shifted
        // out of the 32 bits.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int>(v);
}

namespace {

bool NamesParameter(const QString& limit) { return limit.startsWith(QLatin1Char('P')); }

} // namespace

tagLimitValue CheckParameterValue(int group, int index, const QString& text, const QString& model,
                                  const QString& version, int address)
{
    tagLimitValue r;
    r.newText = text;
    r.address = address;
    const CFunCodeData* data = GetMachineConfigList()->Find(model, version);
    if (!data)
        return r;
    const tagFunCodeParam* p = nullptr;
    if (address < 0) {
        if (group < 0 || group > 99)
            return r;
        const CFunCodeGroup* g = data->GetGroup(group);
        if (!g || index < 0 || index >= g->count)
            return r;
    }
    // A negative group or index gets this far only with address >= 0, because the test above has
    // turned away the rest. The result then keeps that negative group or index.
    if (group < 0 || index < 0) {
        for (int i = 0; i < data->extraGroup.count && !p; ++i) {
            const tagFunCodeParam* q = data->extraGroup.GetParam(i);
            if (q && q->comAddr == address)
                p = q;
        }
    } else {
        p = data->GetParam(group, index);
    }
    if (!p)
        return r;
    r.group = group;
    r.index = index;

    switch (p->showLevel) {
    // An option parameter accepts any text here; its limits are not looked at and both limit texts
    // stay empty.
    case 0: r.valid = true; return r;
    case 2: {
        const QString upper = text.toUpper();
        if (!upper.startsWith(QLatin1String("0X")))
            return r;
        QString digits = upper.mid(2);
        int lead = 0;
        while (lead < digits.size() && digits.at(lead) == QLatin1Char(' '))
            ++lead;
        // Blanks between the prefix and the digits are allowed, so "0x 1F" reads as 31; a blank
        // further on is refused as no digit.
        digits = digits.mid(lead);
        long long v = 0;
        for (QChar c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return r;
            // Capped at every digit, so a very long text cannot overflow v and still compares as a
            // large number.
            v = std::min<long long>(v * 16 + d, 0xFFFFFFFFLL);
        }
        r.minText = p->minVal;
        if (NamesParameter(p->minVal))
            r.limitIsParam = true;
        else if (v < WToI(p->minVal))
            return r;
        r.maxText = p->maxVal;
        if (NamesParameter(p->maxVal))
            r.limitIsParam = true;
        else if (v > WToI(p->maxVal))
            return r;
        r.valid = true;
        return r;
    }
    default: {
        if (CountChar(text, QLatin1Char('-')) > 1 || CountChar(text, QLatin1Char('.')) > 1)
            return r;
        if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1String("-.")))
            return r;
        const double v = WToF(text);
        // Stored before the comparison: a value refused by the lower limit comes back with minText
        // filled and maxText empty, one refused by the upper limit with both.
        r.minText = p->minVal;
        if (NamesParameter(p->minVal))
            r.limitIsParam = true;
        else if (WToF(p->minVal) > v)
            return r;
        r.maxText = p->maxVal;
        if (NamesParameter(p->maxVal))
            r.limitIsParam = true;
        else if (WToF(p->maxVal) < v)
            return r;
        r.valid = true;
        return r;
    }
    }
}
