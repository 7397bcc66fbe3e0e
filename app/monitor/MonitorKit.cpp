#include "MonitorKit.h"

#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"

#include <QComboBox>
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
    int state = 0;
    {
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
    QStyleOptionComboBox option;
    option.initFrom(list);
    return list->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, list->fontMetrics().height()), list)
        .width();
}

} // namespace monitorkit
