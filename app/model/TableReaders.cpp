/*
 * Converts the text cells of loaded database tables into parameter groups, status items, alarms,
 * signals and model rows. Each table reader walks its grid downwards, turns cells into numbers and
 * codes through the shared text helpers, and writes straight into the caller's object. The first
 * cell that a check refuses ends the reader with -1 and a fault, which FormatFault can later word
 * for the user. What was stored before that cell stays in the object, and the fixed-size tables
 * get their count only after the last row, so a target must not be used as complete after -1.
 */
#include "TableReaders.h"

#include "CrtText.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace TableRows {
namespace {

constexpr char16_t kFullWidthColon = 0xFF1A;

// Returns false in every case, so that the readers can write "return Fail(...), -1" and have the
// comma drop it. Rows are stored counted from 1 and columns from 0: grid row 4, column 9 is
// reported as 5 and 9. A row index of -1 gives row 0, for faults of the table as a whole. A null
// fault is allowed.
bool Fail(tagReadFault* fault, const char* key, int rowIndex, int col, tagReadFault::Args args = tagReadFault::RowCol)
{
    if (fault) {
        fault->key = QString::fromLatin1(key);
        fault->row = rowIndex + 1;
        fault->col = col;
        fault->args = args;
    }
    return false;
}

// One or two decimal digits at text[pos...], value 0 to 99; advances pos.
bool TakeTwoDigits(const QString& text, int& pos, int& value)
{
    int digits = 0;
    value = 0;
    // A third digit is consumed only to be refused: "100" ends with digits = 3 and false.
    // Comparing with '0' to '9' keeps out the other Unicode digits that QChar::isDigit accepts.
    while (pos < text.size() && digits < 3 && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits >= 1 && digits <= 2;
}

// The power of ten of the first significant digit of the decimal number in [b, e) (digits,
// an optional fraction and exponent, as std::from_chars matched them); saturated.
long long DecimalExponent(const char* b, const char* e)
{
    // For "0.00123e5" the two zeros after the point make intDigits -2, and -2 - 1 + 5 gives 2, as
    // the number is 123. For "123e400" it is 3 - 1 + 400 = 402.
    long long intDigits = 0, fracZeros = 0;
    bool seenNonZero = false, inFraction = false;
    const char* p = b;
    for (; p < e && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
        } else if (!seenNonZero && *p == '0') {
            if (inFraction)
                ++fracZeros;
        } else if (*p >= '0' && *p <= '9') {
            if (!seenNonZero && inFraction)
                intDigits = -fracZeros;
            seenNonZero = true;
            if (!inFraction && intDigits < 100000)
                ++intDigits;
        }
    }
    long long exponent = 0;
    if (p < e) {
        ++p;
        bool negative = false;
        if (p < e && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        // The cap keeps a very long exponent from overflowing the accumulator; the sign of the
        // result is all LeadingDouble needs.
        for (; p < e && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min<long long>(exponent * 10 + (*p - '0'), 100000000);
        if (negative)
            exponent = -exponent;
    }
    return intDigits - 1 + exponent;
}

// The number at the start of the text (C locale): optional sign, digits, fraction, exponent.
double LeadingDouble(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    const char* b = s.c_str();
    const char* e = b + s.size();
    bool negative = false;
    // std::from_chars does not accept a leading plus, so the sign is taken off here and put back
    // at the end.
    if (b < e && (*b == '+' || *b == '-')) {
        negative = *b == '-';
        ++b;
    }
    double v = 0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    // from_chars leaves v unchanged on a range error and does not tell overflow from underflow, so
    // the text decides: 1e400 has exponent 400 and becomes HUGE_VAL, 1e-400 has -400 and becomes
    // 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: an overflow must stay out of range for the limit checks
        // (read as 0 it would pass them), an underflow is 0.
        v = DecimalExponent(b, res.ptr) > 0 ? HUGE_VAL : 0.0;
    } else if (res.ec != std::errc()) {
        // Text that does not begin with a number, an empty cell included, reads as 0; callers that
        // must refuse it have to check the text themselves.
        return 0;
    }
    return negative ? -v : v;
}

float ToFloat(double v) { return static_cast<float>(v); }

int32_t FloatBits(float f)
{
    int32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Replaces the placeholder (%1 or %2) by the number; false when the text has none.
bool FillOne(QString& text, const char* placeholder, int value)
{
    const QLatin1String ph(placeholder);
    if (!text.contains(ph))
        return false;
    text.replace(ph, QString::number(value));
    return true;
}

} // namespace

// A key without a text is shown itself, and a position that the text has no placeholder for is
// appended, so the user still learns where the fault is. With row 5 and column 9, a text that
// lacks %1 or %2 gets " (5, 9)" at its end.
QString FormatFault(const tagReadFault& fault, const IModelTexts& texts)
{
    QString text = texts.LoadIniString(fault.key);
    if (text.isEmpty())
        text = fault.key;
    if (fault.args == tagReadFault::None)
        return text;
    const bool hadRow = FillOne(text, "%1", fault.row);
    if (fault.args == tagReadFault::RowCol) {
        const bool hadCol = FillOne(text, "%2", fault.col);
        if (!hadRow || !hadCol)
            text += QStringLiteral(" (%1, %2)").arg(fault.row).arg(fault.col);
    } else if (!hadRow) {
        text += QStringLiteral(" (%1)").arg(fault.row);
    }
    return text;
}

// Reads a whole number the way atoi does: leading blanks, a sign, then digits up to the first
// other character. "12abc" gives 12, while an empty or non-numeric cell gives 0, so a caller
// cannot tell these from a real 0. Values beyond the int range are held at its ends.
int CellToInt(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text.at(i).isSpace()))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    for (; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
        v = v * 10 + (text.at(i).unicode() - '0');
        // The cap is one above the int maximum, so that -2147483648 can still be reached after the
        // sign is applied; a positive value is brought down by one below.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            v = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        v = std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Packs the group into the high 16 bits and the index into the low 16: "P01.02" and "p1.2" both
// give 0x10002. Blanks around the code are ignored, but anything else before or after it, or a
// part with more than two digits, gives -1. Valid codes are never negative.
int ParseCodeText(const QString& text)
{
    const QString t = text.trimmed();
    int pos = 0;
    if (t.isEmpty() || (t.at(0) != QLatin1Char('P') && t.at(0) != QLatin1Char('p')))
        return -1;
    pos = 1;
    int group = 0, index = 0;
    if (!TakeTwoDigits(t, pos, group))
        return -1;
    if (pos >= t.size() || t.at(pos) != QLatin1Char('.'))
        return -1;
    ++pos;
    if (!TakeTwoDigits(t, pos, index) || pos != t.size())
        return -1;
    return group * 0x10000 + index;
}

// Takes a group alone or a full parameter code: "P01" and "P01.05" both give 1. Anything else
// after the group, as in "P01x", fails in ParseCodeText and gives -1.
int ParseGroupCode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (t.at(0) != QLatin1Char('P') && t.at(0) != QLatin1Char('p')))
        return -1;
    int pos = 1, group = 0;
    if (!TakeTwoDigits(t, pos, group))
        return -1;
    if (pos == t.size())
        return group;
    const int code = ParseCodeText(t);
    return code < 0 ? -1 : code >> 16;
}

// Returns the digits before the first colon, whether ASCII or full-width: "12:Run" gives 12. A
// missing colon, a colon in first place, or any other character before it, even a blank, gives -1.
// Large numbers are held at the int maximum.
int ParseOptionNumber(const QString& text)
{
    if (text.isNull())
        return -1;
    int colon = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(':') || text.at(i).unicode() == kFullWidthColon) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return -1;
    long long v = 0;
    for (int i = 0; i < colon; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        v = std::min<long long>(v * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(v);
}

// The markers are searched in the whole path, folder names included, and in exactly this letter
// case.
bool IsExtensionCardFile(const QString& path)
{
    return path.contains(QLatin1String("XB710")) || path.contains(QLatin1String("XB510")) ||
           path.contains(QLatin1String("XB560"));
}

// Returns 0 on success, 1 for a malformed parameter code and 2 for a number outside the 16-bit
// range; ReadFunCodeTable gives each failure its own message. The result is tagged: {1, code}
// refers to another parameter whose value is the limit, {0, raw} is the scaled number itself. On
// failure the limit is left untouched.
int ParseLimit(const QString& cell, int16_t scale, tagFunCodeLimit* limit)
{
    QString t = cell;
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    if (!t.isEmpty() && (t.at(0) == QLatin1Char('P') || t.at(0) == QLatin1Char('p'))) {
        const int code = ParseCodeText(t);
        if (code < 0)
            return 1;
        *limit = {1, code};
        return 0;
    }
    // A scale of 1 takes the whole number the text begins with, as every integer cell.
    if (scale == 1) {
        const int v = CellToInt(t);
        if (v > 65535 || v < -32768)
            return 2;
        *limit = {0, v};
        return 0;
    }
    // The sign of the scale marks a signed value; the magnitude gives the decimals.
    const double magnitude = std::abs(static_cast<double>(scale));
    // Rounding absorbs the binary error of the product: "0.29" at scale 100 is slightly below 29
    // and still gives 29. An empty cell gives 0.
    const double v = std::round(LeadingDouble(t) * magnitude);
    // Written as a negation so that a NaN, for which both comparisons are false, is refused as
    // well. The range spans signed and unsigned words together, whatever the sign of the scale.
    if (!(v <= 65535.0 && v >= -32768.0))
        return 2;
    *limit = {0, static_cast<int32_t>(v)};
    return 0;
}

// Gives the raw word of a default text. The by-model text maps to 0xFFFF without any range check.
// A value that does not fit returns 0, the same as a real zero, so only fits tells the two apart.
uint16_t DefaultRawValue(const QString& text, int16_t scale, const QString& byModel, bool* fits)
{
    if (fits)
        *fits = true;
    if (!byModel.isEmpty() && text == byModel)
        return 0xFFFF;
    const double d = WToF(text);
    const double s = std::abs(static_cast<double>(scale));
    // This amounts to s * d moved 0.2 away from zero and then cut. The nudge repairs binary error
    // without rounding real fractions up: 0.29 at scale 100 becomes about 29.2 and gives 29, while
    // 2.5 at scale 1 becomes 2.7 and gives 2. A scale of 0 yields a NaN, which the check below
    // reports as not fitting.
    const double v = std::trunc(d >= 0 ? s * (d + 0.2 / s) : s * (d - 0.2 / s));
    if (!(v >= -32768.0 && v <= 65535.0)) {
        if (fits)
            *fits = false;
        return 0;
    }
    // The step through int32_t is needed because casting a negative double straight to an unsigned
    // type is undefined; this way -5 becomes 0xFFFB.
    return static_cast<uint16_t>(static_cast<int32_t>(v));
}

// Handles three kinds of rows: a group header, which selects the group for the rows after it; the
// extra header, which switches to the extra group; and a parameter row, which may be followed by
// continuation rows holding more options. The markers come from the language texts, so table and
// language must match. Parameters added before a fault remain in data.
int ReadFunCodeTable(const ITableGrid& grid, CFunCodeData& data, const IModelTexts& texts, tagReadFault* fault)
{
    const QString groupMarker = texts.LoadIniString(QString::fromLatin1(ModelKeys::kGroupMarker));
    const QString extraMarker = texts.LoadIniString(QString::fromLatin1(ModelKeys::kExtraMarker));
    // An empty marker would be found in every row and turn each row into a header.
    if (groupMarker.isEmpty() || extraMarker.isEmpty()) {
        Fail(fault, ModelKeys::kMissingMarker, -1, 0, tagReadFault::None);
        return -1;
    }

    const QString byModel = texts.LoadIniString(QStringLiteral("IDS_TYPE_MACHINE"));
    // Until the first header the group is 0, so parameters placed above it must have P00 codes.
    int group = 0;
    bool extra = false;
    const int rows = grid.GetRow();
    for (int r = 0; r < rows; ++r) {
        const QString c0 = grid.Cell(0, r);
        if (c0.contains(groupMarker)) {
            const QString code = grid.Cell(1, r);
            if (!code.contains(QLatin1Char('P')) && !code.contains(QLatin1Char('p')))
                return Fail(fault, "IDS_CReadExcelConfigure_str13", r, 1), -1;
            const int number = ParseGroupCode(code);
            if (number < 0)
                return Fail(fault, "IDS_CReadExcelConfigure_str14", r, 1), -1;
            // The group name may stand in column 2 or 3; a fault names column 2.
            QString name = grid.Cell(2, r);
            if (name.isEmpty())
                name = grid.Cell(3, r);
            if (name.isEmpty())
                return Fail(fault, "IDS_CReadExcelConfigure_str15", r, 2), -1;
            data.GetGroup(number)->SetName(name);
            group = number;
            continue;
        }
        if (c0.contains(extraMarker)) {
            // Nothing clears this flag: from here on each parameter row goes to the extra group,
            // even below a later group header.
            extra = true;
            data.extraGroup.SetName(c0);
            continue;
        }

        const int ethAddr = CellToInt(c0);
        const int comAddr = CellToInt(grid.Cell(1, r));
        const QString codeText = grid.Cell(2, r);
        if (!codeText.contains(QLatin1Char('.')))
            return Fail(fault, "IDS_CReadExcelConfigure_str17", r, 2), -1;
        const int code = ParseCodeText(codeText);
        // A code must belong to the group of the last header: P02.05 under P01 is refused. The
        // extra group takes codes of any group, and since only the low half is kept as funCode,
        // their group number is not stored there.
        if (code < 0 || (!extra && (code >> 16) != group))
            return Fail(fault, "IDS_CReadExcelConfigure_str17", r, 2), -1;
        const int funCode = code & 0xFFFF;
        const QString name = grid.Cell(3, r);
        if (name.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str18", r, 3), -1;
        const int scaleNum = CellToInt(grid.Cell(5, r));
        // The value must fit int16_t before the cast, and 0 is refused because DefaultRawValue
        // divides by the scale.
        if (scaleNum == 0 || scaleNum > 32767 || scaleNum < -32768)
            return Fail(fault, "IDS_CReadExcelConfigure_str19", r, 5), -1;
        const auto scale = static_cast<int16_t>(scaleNum);
        const QString defaultVal = grid.Cell(4, r);
        // A default that does not fit the drive's 16-bit word would be shown and sent wrapped.
        bool defaultFits = true;
        // Called only for the fit check; the raw word is dropped, as the parameter keeps the
        // default as text.
        DefaultRawValue(defaultVal, scale, byModel, &defaultFits);
        if (!defaultFits)
            return Fail(fault, ModelKeys::kDefaultOutOfRange, r, 4), -1;
        const int writeLevel = CellToInt(grid.Cell(6, r));
        if (writeLevel < 0 || writeLevel > 2)
            return Fail(fault, "IDS_CReadExcelConfigure_str20", r, 6), -1;
        // Both limits lose their blanks: " P01.02" must still name the parameter.
        const QString minVal = grid.Cell(8, r).trimmed();
        const QString maxVal = grid.Cell(9, r).trimmed();
        const int showLevel = CellToInt(grid.Cell(7, r));
        if (showLevel < 0 || showLevel > 3)
            return Fail(fault, "IDS_CReadExcelConfigure_str21", r, 7), -1;
        const int noRead = showLevel == 3 ? 2 : 0;
        tagFunCodeLimit minLimit, maxLimit;
        switch (ParseLimit(minVal, scale, &minLimit)) {
        case 1: return Fail(fault, "IDS_CReadExcelConfigure_str22", r, 8), -1;
        case 2: return Fail(fault, "IDS_CReadExcelConfigure_str23", r, 8), -1;
        default: break;
        }
        switch (ParseLimit(maxVal, scale, &maxLimit)) {
        case 1: return Fail(fault, "IDS_CReadExcelConfigure_str24", r, 9), -1;
        case 2: return Fail(fault, "IDS_CReadExcelConfigure_str25", r, 9), -1;
        default: break;
        }
        if (grid.Cell(11, r).isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str26", r, 11), -1;
        const QString unit = grid.Cell(10, r);

        // Limits and options go to the parameter just added, at the group's end: a position counted
        // from the last header would point at another parameter when a group's header repeats.
        CFunCodeGroup& target = extra ? data.extraGroup : *data.GetGroup(group);
        // Read before AddParameter so that it is the index of the new parameter, for the limits
        // and options below.
        const int position = target.count;
        if (target.AddParameter(comAddr, ethAddr, funCode, name, defaultVal, minVal, maxVal, unit, scale, writeLevel,
                                noRead, showLevel) != 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str27", r, 0, tagReadFault::Row), -1;
        target.SetMinValue(position, &minLimit);
        target.SetMaxValue(position, &maxLimit);

        // Options: column 11 of this row, then of each continuation row ("/" in column 0).
        QString pending;
        // pending and isPending live outside the row loop, so an option cut by a trailing "/" can
        // go on in the next continuation row.
        bool isPending = false;
        int number = 0;
        int optionRow = r;
        for (;;) {
            const QStringList lines = grid.Cell(11, optionRow).split(QLatin1Char('\n'));
            for (QString line : lines) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (line.isEmpty())
                    continue;
                // At showLevel 0 a line that starts an option must begin with its number, and
                // lines without one are skipped. The later pieces of a joined option are not
                // checked, as they carry no number.
                if (!isPending && showLevel == 0) {
                    number = ParseOptionNumber(line);
                    if (number == -1)
                        continue;
                }
                pending += line;
                isPending = true;
                // A trailing "/" joins the next line: "1:For/" followed by "ward" becomes the
                // single option "1:Forward" with number 1.
                if (pending.endsWith(QLatin1Char('/'))) {
                    pending.chop(1);
                    continue;
                }
                target.AddOption(position, pending, static_cast<uint16_t>(number));
                pending.clear();
                isPending = false;
                number = -1;
            }
            if (optionRow + 1 >= rows || !grid.Cell(0, optionRow + 1).contains(QLatin1Char('/')))
                break;
            ++optionRow;
            if (grid.Cell(11, optionRow).isEmpty())
                return Fail(fault, "IDS_CReadExcelConfigure_str26", optionRow, 11), -1;
        }
        // Skips the continuation rows just consumed; otherwise the outer loop would read them as
        // parameters.
        r = optionRow;
    }
    return 0;
}

// Grid rows beyond the capacity are ignored without a fault. An address of 0 is refused, which
// also catches empty and non-numeric cells, because CellToInt turns those into 0.
int ReadStatusTable(const ITableGrid& grid, tagStatusTable& table, tagReadFault* fault)
{
    const int rows = std::min(grid.GetRow(), tagStatusTable::kCapacity);
    int recorded = 0;
    for (int r = 0; r < rows; ++r) {
        tagStatusItem& it = table.items[r];
        it.ethAddr = CellToInt(grid.Cell(1, r));
        if (it.ethAddr == 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str28", r, 1), -1;
        it.comAddr = CellToInt(grid.Cell(2, r));
        if (it.comAddr == 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str29", r, 2), -1;
        it.infoCode = FunCodeText::Bounded(grid.Cell(3, r), 199);
        if (it.infoCode.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str2", r, 3), -1;
        it.name = FunCodeText::Bounded(grid.Cell(4, r), 199);
        if (it.name.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str6", r, 4), -1;
        it.scale = static_cast<int16_t>(CellToInt(grid.Cell(5, r)));
        if (it.scale == 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str19", r, 5), -1;
        // For example 37 passes (tens 3, units 7), while 18 and 80 are refused. Higher digits are
        // not looked at, so 137 passes too.
        it.refreshRate = CellToInt(grid.Cell(6, r));
        // Refresh classes 0 to 7 (tens digit on UDP links, units digit on the others) have a
        // period; 8 and 9 have none.
        if (it.refreshRate < 0 || (it.refreshRate / 10) % 10 > 7 || it.refreshRate % 10 > 7)
            return Fail(fault, ModelKeys::kBadRefreshClass, r, 6), -1;
        it.taskBlock = static_cast<int16_t>(CellToInt(grid.Cell(7, r)));
        // Only the exact value 1 counts towards the recorded limit.
        it.isSave = static_cast<int16_t>(CellToInt(grid.Cell(8, r)));
        // A state record holds 118 recorded items; more would be left out of every record.
        if (it.isSave == 1 && ++recorded > kMaxRecordedStatusItems)
            return Fail(fault, ModelKeys::kTooManyRecorded, r, 8, tagReadFault::Row), -1;
    }
    table.count = rows;
    return 0;
}

// An alarm is one numbered row plus the "/" rows below it, whose reason and solution are appended.
// The target's texts should be empty at the start, since the first row appends to them too.
int ReadAlarmTable(const ITableGrid& grid, tagAlarmTable& table, tagReadFault* fault)
{
    // The limit counts grid rows, continuation rows included, so count cannot pass the capacity.
    const int rows = std::min(grid.GetRow(), tagAlarmTable::kCapacity);
    int count = 0;
    for (int r = 0; r < rows; ++r) {
        const bool continuation = count > 0 && grid.Cell(0, r).contains(QLatin1Char('/'));
        if (!continuation) {
            tagAlarmItem& it = table.items[count];
            // The views find an alarm by its number: a row without a number of its own ("/" before
            // any alarm, a text, 0) is refused rather than loaded as an alarm nobody can name.
            bool whole = false;
            const QString number = grid.Cell(0, r).trimmed();
            const long long n = number.toLongLong(&whole);
            // The order matters: an empty cell already fails the conversion, so at(0) is not
            // reached. The digit test refuses "+5", which toLongLong accepts, and unlike with
            // CellToInt a cell such as "12a" fails.
            if (!whole || n < 1 || n > std::numeric_limits<int>::max() || !number.at(0).isDigit())
                return Fail(fault, ModelKeys::kBadFaultNumber, r, 0), -1;
            it.faultNum = static_cast<int>(n);
            it.faultCode = FunCodeText::Bounded(grid.Cell(1, r), 199);
            if (it.faultCode.isEmpty())
                return Fail(fault, "IDS_CReadExcelConfigure_str2", r, 1), -1;
            it.faultrName = FunCodeText::Bounded(grid.Cell(2, r), 200);
            if (it.faultrName.isEmpty())
                return Fail(fault, "IDS_CReadExcelConfigure_str3", r, 2), -1;
            // Counted before the texts are read, so that count - 1 names the current alarm for
            // numbered and continuation rows alike.
            ++count;
        }
        tagAlarmItem& it = table.items[count - 1];
        const QString reason = grid.Cell(3, r);
        if (reason.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str4", r, 3), -1;
        // The pieces are joined without a separator, so any blank or line break has to be in the
        // cells. Both text columns must be filled in every row, continuation rows included.
        it.faultReason = FunCodeText::Bounded(it.faultReason + reason, 511);
        const QString solution = grid.Cell(4, r);
        if (solution.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str5", r, 4), -1;
        it.solution = FunCodeText::Bounded(it.solution + solution, 511);
    }
    table.count = count;
    return 0;
}

// A cell with exactly "NULL" stands for no unit and shows as "-"; the callers refuse an empty cell
// before this.
static QString UnitText(const QString& cell)
{
    return cell == QLatin1String("NULL") ? QStringLiteral("-") : FunCodeText::Bounded(cell, 7);
}

// sigDataType in column 11 decides how column 12 is read: 0 ignores it, 1 and 3 take one constant,
// and any other value takes a list of parameter terms. typedCount is the number of rows whose
// sigType is not 0.
int ReadSignalTable(const ITableGrid& grid, tagSignalTable& table, tagReadFault* fault)
{
    const int rows = std::min(grid.GetRow(), tagSignalTable::kCapacity);
    int typed = 0;
    for (int r = 0; r < rows; ++r) {
        tagSignalItem& it = table.items[r];
        it.sigCode = CellToInt(grid.Cell(0, r));
        it.sigControlCode = CellToInt(grid.Cell(1, r));
        it.name = FunCodeText::Bounded(grid.Cell(2, r), 99);
        if (it.name.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str6", r, 2), -1;
        it.unitScale = static_cast<int16_t>(CellToInt(grid.Cell(3, r)));
        it.scaleBase = 10;
        it.preUnitScale = static_cast<int16_t>(CellToInt(grid.Cell(4, r)));
        const QString unit = grid.Cell(5, r);
        if (unit.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str7", r, 5), -1;
        it.unit = UnitText(unit);
        it.sigDataType = CellToInt(grid.Cell(11, r));
        it.maxVal = CellToInt(grid.Cell(6, r));
        it.minVal = CellToInt(grid.Cell(7, r));
        it.sigType = CellToInt(grid.Cell(8, r));
        if (it.sigType != 0)
            ++typed;
        const int para = ParseCodeText(grid.Cell(9, r));
        if (para < 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str8", r, 9), -1;
        it.associatedPara = para;
        it.bitIndex = CellToInt(grid.Cell(10, r));
        if (it.sigDataType != 0) {
            const QString terms = grid.Cell(12, r);
            if (terms.isEmpty())
                return Fail(fault, "IDS_CReadExcelConfigure_str9", r, 12), -1;
            if (it.sigDataType == 1 || it.sigDataType == 3) {
                // Tag 0 marks a constant stored as float bits, where tag 1 below marks a parameter
                // code. termCount is not set in this branch.
                it.terms[0] = {0, FloatBits(ToFloat(LeadingDouble(terms)))};
                it.termHasFactor[0] = 0;
            } else {
                if (!terms.startsWith(QLatin1Char('P')))
                    return Fail(fault, "IDS_CReadExcelConfigure_str10", r, 12), -1;
                const QStringList parts = terms.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // Must come before the loop, which writes to terms[k] without a check of its own.
                if (parts.size() > tagSignalItem::kMaxTerms)
                    return Fail(fault, "IDS_CReadExcelConfigure_str10", r, 12), -1;
                int k = 0;
                for (const QString& part : parts) {
                    // "P01.02*0.5 P03.04" gives {1, 0x10002} with factor 0.5 and {1, 0x30004}
                    // without one. Blanks around the "*" would split the term and have it refused.
                    const int star = part.indexOf(QLatin1Char('*'));
                    const int code = ParseCodeText(star < 0 ? part : part.left(star));
                    if (code < 0)
                        return Fail(fault, "IDS_CReadExcelConfigure_str10", r, 12), -1;
                    it.terms[k] = {1, code};
                    // Only a term written with "*" carries a factor; the others use the parameter alone.
                    it.termHasFactor[k] = star < 0 ? 0 : 1;
                    it.termFactor[k] = star < 0 ? 0.0f : ToFloat(LeadingDouble(part.mid(star + 1)));
                    ++k;
                }
                it.termCount = k;
            }
        }
        it.convertEnable = CellToInt(grid.Cell(13, r));
        // Column 14 must be filled, although its text is not stored.
        if (grid.Cell(14, r).isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str11", r, 14), -1;
    }
    table.count = rows;
    table.typedCount = typed;
    return 0;
}

// Works like ReadSignalTable but with its own column order and without terms. Columns 3, 7 and 9
// are kept as plain numbers, and typedCount counts the rows where column 7 is not 0.
int ReadSDSignalTable(const ITableGrid& grid, tagSDSignalTable& table, tagReadFault* fault)
{
    const int rows = std::min(grid.GetRow(), tagSDSignalTable::kCapacity);
    int typed = 0;
    for (int r = 0; r < rows; ++r) {
        tagSDSignalItem& it = table.items[r];
        it.sigCode = CellToInt(grid.Cell(0, r));
        it.name = FunCodeText::Bounded(grid.Cell(1, r), 99);
        if (it.name.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str6", r, 1), -1;
        it.unitScale = static_cast<int16_t>(CellToInt(grid.Cell(2, r)));
        it.scaleBase = 10;
        it.sdColumn3 = CellToInt(grid.Cell(3, r));
        const QString unit = grid.Cell(4, r);
        if (unit.isEmpty())
            return Fail(fault, "IDS_CReadExcelConfigure_str7", r, 4), -1;
        it.unit = UnitText(unit);
        it.sdColumn9 = CellToInt(grid.Cell(9, r));
        it.maxVal = CellToInt(grid.Cell(5, r));
        it.minVal = CellToInt(grid.Cell(6, r));
        it.sdColumn7 = CellToInt(grid.Cell(7, r));
        if (it.sdColumn7 != 0)
            ++typed;
        const int para = ParseCodeText(grid.Cell(8, r));
        if (para < 0)
            return Fail(fault, "IDS_CReadExcelConfigure_str8", r, 8), -1;
        it.associatedPara = para;
    }
    table.count = rows;
    table.typedCount = typed;
    return 0;
}

// Unlike the other readers it treats an empty grid as a fault. Cells are not checked: a number
// cell without digits is stored as 0.
int ReadMachineListTable(const ITableGrid& grid, CMachineConfigList& list, tagReadFault* fault)
{
    const int rows = std::min(grid.GetRow(), CMachineConfigList::kMaxRows);
    if (rows <= 0)
        return Fail(fault, ModelKeys::kEmptyModelList, -1, 0, tagReadFault::None), -1;
    for (int r = 0; r < rows; ++r) {
        auto item = std::make_unique<tagMachineListItem>();
        item->machineName = grid.Cell(0, r);
        // The order here is the column order: fields[0] takes column 1 and fields[11], controlID,
        // takes column 12. Adding or moving an entry shifts the cells behind it, and the loop
        // bound and column 15 below must follow.
        int32_t* fields[] = {&item->ethAddr,       &item->comAddr,        &item->controlAddr, &item->faultType,
                             &item->statusType,    &item->factoryGroup,   &item->pswAddr,     &item->pswFaultCode,
                             &item->faultPosition, &item->faultStartAddr, &item->faultCount,  &item->controlID,
                             &item->machineCode,   &item->pswInput};
        for (int c = 0; c < 14; ++c)
            *fields[c] = CellToInt(grid.Cell(c + 1, r));
        item->unsupportLan = grid.Cell(15, r);
        // Ownership passes to the list, so item must not be used after this.
        list.SetRow(std::move(item), r);
    }
    return 0;
}

} // namespace TableRows
