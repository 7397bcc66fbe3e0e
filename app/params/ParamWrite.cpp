/*
 * Turns a checked text into a register word and hands it to the drive: ApplyCheckedText looks up
 * the parameter, normalises the text, stops if it equals the old one, then stores the word before
 * writing it. Limits are not tested here, so the caller must have done that.
 */
#include "ParamWrite.h"

#include "CrtText.h"
#include "FunCodeData.h"
#include "LimitCheck.h"
#include "Machine.h"
#include "ScaledValue.h"

#include <cstdlib>

namespace pagewrite {

namespace {

int DecimalsOf(int scale)
{
    // A scale of 100 gives 2 (100, 10, then 1 ends the loop); 0 and 1 give 0, and the sign does
    // not count.
    int n = 0;
    for (int m = std::abs(scale); m > 1; m /= 10)
        ++n;
    return n;
}

} // namespace

QString NormalisedText(const tagFunCodeParam& param, const QString& typed)
{
    if (param.showLevel == 1 || param.showLevel == 3)
        return FormatFixed(WToF(typed), DecimalsOf(param.scale));
    return typed;
}

std::uint16_t RawValueOf(const tagFunCodeParam& param, const QString& normalised)
{
    switch (param.showLevel) {
    case 0: return static_cast<std::uint16_t>(WToI(normalised));
    case 2: {
        // The text passed the hexadecimal check: "0X", blanks, digits.
        QString digits = normalised.mid(2).trimmed();
        unsigned value = 0;
        for (QChar c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0)
                break;
            value = value * 16 + static_cast<unsigned>(d);
        }
        return static_cast<std::uint16_t>(value);
    }
    default: return ScaledRawValue(WToF(normalised), param.scale);
    }
}

bool ApplyCheckedText(CMachine* drive, int group, int index, const QString& oldText, const QString& typed,
                      const QString&)
{
    if (!drive)
        return false;
    const CFunCodeData* data = drive->GetFunCodeData();
    const tagFunCodeParam* p = data ? data->GetParam(group, index) : nullptr;
    if (!p)
        return false;
    const QString text = NormalisedText(*p, typed);
    // Compared after normalising, so with two decimals a typed "5" equals a shown "5.00" and
    // nothing is written.
    if (text == oldText)
        return false;
    const std::uint16_t raw = RawValueOf(*p, text);
    drive->SetValue(group, index, raw);
    drive->WriteValue(drive->IndexToAddress(group, index), raw);
    return true;
}

} // namespace pagewrite
