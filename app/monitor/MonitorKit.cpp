/*
 * Turns a drive's raw words into texts and ALARM row numbers, and measures headings and columns
 * for the monitoring views. The fault-bit functions yield row numbers that AlarmRow can resolve to
 * texts, while InsertSharedColumns breaks each heading with WrapHeading and then measures the
 * result with HeadingFloor. The functions keep no state of their own; drive data is read through
 * the machine passed in.
 */
#include "MonitorKit.h"

#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <mutex>

namespace monitorkit {

QString Text(const char* key) { return ShellText(key); }

QString DialogText(int dialog, int id)
{
    const CKivoraApp* app = GetKivoraApp();
    if (!app || !app->GetLanHandle())
        return QString();
    return app->GetLanHandle()->LoadIniString(QStringLiteral("IDD%1_%2").arg(dialog).arg(id));
}

QString Vq7400UnitStateText(const CMachine& machine)
{
    // The last cell record of a drive that is not on line says nothing of its cells now.
    if (machine.GetConnState() != MACHINE_STATE_CONNECTED)
        return Text("IDS_CFormviewUnit_str9");
    int state = 0;
    {
        // The lock covers only the copy of the word; the text is looked up after it is released.
        std::lock_guard<std::recursive_mutex> guard(machine.Lock());
        // -1 until the cell record is answered; the word it holds is never taken for state 0.
        state = machine.unitHead;
    }
    return Text(state == 0   ? "IDS_CFormviewUnit_str7"
                : state == 1 ? "IDS_CFormviewUnit_str8"
                             : "IDS_CFormviewUnit_str9");
}

AlarmTexts AlarmRow(const CMachine* machine, int row)
{
    AlarmTexts out;
    const CFunCodeData* data = machine ? machine->GetFunCodeData() : nullptr;
    const tagAlarmTable* table = data ? data->alarmTable.get() : nullptr;
    // The row is checked against the capacity as well as the count, so a count above the capacity
    // cannot lead the lookup past it.
    if (!table || row < 0 || row >= table->count || row >= tagAlarmTable::kCapacity)
        return out;
    const tagAlarmItem& item = table->items[row];
    out.code = item.faultCode;
    out.name = item.faultrName;
    out.reason = item.faultReason;
    out.solution = item.solution;
    return out;
}

std::vector<FaultBit> Vq7400FaultBits(const std::array<std::uint32_t, 3>& words, FaultMap map)
{
    std::vector<FaultBit> out;
    const bool tree = map == FaultMap::StatusTree;
    // The map decides both how many bits of a word count and where its rows start: bit 3 of word 2
    // is row 47 for StatusTree and row 57 for CurrentFaults. Row ranges overlap, so two bits can
    // name one row (CurrentFaults: word 0 bit 24 and word 1 bit 0 both give 24), and both entries
    // are kept.
    const int bits[3] = {tree ? 16 : 32, 32, tree ? 16 : 32};
    const int first[3] = {0, tree ? 16 : 24, tree ? 44 : 54};
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < bits[k]; ++b)
            if ((words[k] >> b) & 1u)
                out.push_back({k, b, first[k] + b});
    return out;
}

std::vector<FaultBit> MpxFaultBits(const std::array<std::uint16_t, 4>& words)
{
    std::vector<FaultBit> out;
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 16; ++b)
            if ((words[k] >> b) & 1u)
                out.push_back({k, b, 16 * k + b});
    return out;
}

int ComboWidthForEntries(const QComboBox* list)
{
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    // The style adds the frame and arrow around the widest text; an empty list gets the width of
    // an empty entry.
    QStyleOptionComboBox option;
    option.initFrom(list);
    return list->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, list->fontMetrics().height()), list)
        .width();
}

namespace {

// Chinese, Japanese and Korean characters may start a new line of a heading anywhere.
bool IsCjk(QChar c) { return c.unicode() >= 0x2E80; }

} // namespace

QString WrapHeading(const QString& text, const QFontMetrics& fm, int room)
{
    // Runs of white space, line breaks included, become single blanks and the ends are trimmed. So
    // after one blank is skipped a character always follows, and each pass moves forward.
    const QString t = text.simplified();
    QStringList lines;
    QString line;
    int i = 0;
    while (i < t.size()) {
        const bool blank = t[i] == u' ';
        if (blank)
            ++i;
        int end = i;
        if (end < t.size() && IsCjk(t[end]))
            ++end;
        else
            while (end < t.size() && t[end] != u' ' && !IsCjk(t[end]))
                ++end;
        const QString word = t.mid(i, end - i);
        i = end;
        // The blank is put back only when the word joins the current line; at a break it is
        // dropped.
        const QString longer = line.isEmpty() ? word : line + (blank ? QStringLiteral(" ") : QString()) + word;
        if (line.isEmpty() || fm.horizontalAdvance(longer) <= room) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

int HeadingFloor(const QWidget* list, const QString& text)
{
    const QFontMetrics fm = list->fontMetrics();
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // With an empty text only the margins remain, which is how InsertSharedColumns obtains them.
    return widest + 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
}

void InsertSharedColumns(CTreeListCtrl* list, const std::vector<SharedColumn>& columns, int width)
{
    if (columns.empty())
        return;
    const QFontMetrics fm = list->fontMetrics();
    const int margins = HeadingFloor(list, QString());
    // With 7 columns, 700 pixels and margins of 12, each heading has 88 pixels for its text. A
    // width too small for the margins gives zero or less, and the room then becomes half the
    // heading's own width.
    const int share = width / static_cast<int>(columns.size()) - margins;
    for (const SharedColumn& c : columns) {
        const QString heading =
            WrapHeading(c.heading, fm, share > 0 ? share : fm.horizontalAdvance(c.heading.simplified()) / 2);
        const int floor = HeadingFloor(list, heading);
        // A weight in proportion to the heading's width: while the list is at least as wide as all
        // the headings, every column gets at least its heading's width.
        LVCOLUMNW col;
        col.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM | LVCF_ORDER;
        col.pszText = heading;
        col.fmt = c.format;
        // The weight is held to 1..255 while iOrder carries the full floor: a floor of 300 gives
        // weight 255 and order 300.
        col.cx = std::clamp(floor, 1, 255);
        col.iOrder = floor;
        list->InsertColumn(std::min(c.position, list->GetColumnCount()), col);
    }
}

} // namespace monitorkit
