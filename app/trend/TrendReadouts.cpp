// The read-outs of a channel (values under the cursors, their difference, the last value, the
// maximum and minimum, the time between the cursors, unit, name and its drive's states) and the
// rule that turns a plot column into a ring index.
//
// Each read-out copies what it needs under the trend lock (a sample and the channel's conversion
// fields, so that a text never mixes two packets) and formats without it; drive parameters and
// drive texts are read on the user interface thread under the drive's own lock only.
#include "Trend.h"

#include "CrtText.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "TrendShared.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using trend_shared::N;

// The conversion fields of a channel that a value text needs.
struct ValueFormat {
    short sScale = 0;
    int nConvert = 0;
    float fRated = 0.0f;
    int nFullScale = 0;
    int nRatedScale = 0;
    tagOsciTermRef term;
    int nTermScale = 0;
    int bTermFactor = 0;
    float fTermFactor = 0.0f;
};

ValueFormat FormatOf(const tagOsciChannel& c)
{
    ValueFormat f;
    f.sScale = c.sScale;
    f.nConvert = c.nConvert;
    f.fRated = c.fRated;
    f.nFullScale = c.nFullScale;
    f.nRatedScale = c.nRatedScale;
    f.term = c.pTermValue[0];
    f.nTermScale = c.nTermScale[0];
    f.bTermFactor = c.bTermFactor[0];
    f.fTermFactor = c.fTermFactor[0];
    return f;
}

// Which read-out asks: the bits of a sample they take differ (see Bits).
enum class Readout { Value, Difference, MaxMin };

bool IsLiveConverted(int kind) { return kind >= 1 && kind <= 6; }

// Some read-outs take only the low 16 bits of a value. They are a signed number only for a
// signal with signed samples (negative scale); an unsigned sample keeps its value (40,000 stays
// 40,000).
int Low16(int v, short sScale)
{
    return sScale < 0 ? static_cast<int>(static_cast<std::int16_t>(v))
                      : static_cast<int>(static_cast<std::uint16_t>(v));
}

bool TakesLow16(Readout readout, const ValueFormat& f, bool fileView)
{
    if (!fileView) {
        if (IsLiveConverted(f.nConvert) || f.sScale == 1)
            return false;
        return readout == Readout::MaxMin;
    }
    if (f.nConvert == 0) {
        if (f.sScale == 1)
            return false;
        return readout == Readout::Value || f.sScale < 0;
    }
    return readout != Readout::Value && f.sScale != 1;
}

int Bits(int v, Readout readout, const ValueFormat& f, bool fileView)
{
    return TakesLow16(readout, f, fileView) ? Low16(v, f.sScale) : v;
}

using trend_shared::DigitsOf;
int PlainDecimals(short sScale) { return std::max(0, DigitsOf(sScale) - (sScale < 0 ? 1 : 0)); }

QString PlainValue(int v, short sScale)
{
    if (sScale == 1)
        return QString::number(v);
    if (sScale == 0)
        return QString();
    const float x = static_cast<float>(v) / static_cast<float>(std::abs(static_cast<int>(sScale)));
    return FormatFixed(static_cast<double>(x), PlainDecimals(sScale));
}

QString RatedValue(int v, const ValueFormat& f)
{
    if (f.nFullScale == 0)
        return QString();
    const float x = static_cast<float>(v) * f.fRated / static_cast<float>(f.nFullScale);
    return FormatFixed(static_cast<double>(x), DigitsOf(f.nRatedScale));
}

// The value text of v (the sample, or the difference of two, with the bits already chosen).
QString ValueText(int v, const ValueFormat& f, bool fileView)
{
    if (fileView)
        return f.nConvert != 0 ? RatedValue(v, f) : PlainValue(v, f.sScale);
    switch (f.nConvert) {
    case 1:
    case 3: return RatedValue(v, f);
    case 2:
    case 4:
    case 5:
    case 6: {
        std::uint16_t p = 0;
        if (!ReadOsciTermValue(f.term, &p))
            return QString();
        const float divisor = static_cast<float>(f.nFullScale) * static_cast<float>(std::abs(f.nTermScale));
        if (divisor == 0.0f)
            return QString();
        const int parameter = f.nConvert == 5 ? static_cast<int>(p) + 2000 : static_cast<int>(p);
        float x = static_cast<float>(v) * static_cast<float>(parameter);
        if (f.bTermFactor)
            x = x * f.fTermFactor;
        return FormatFixed(static_cast<double>(x / divisor), DigitsOf(f.nRatedScale));
    }
    default: return PlainValue(v, f.sScale);
    }
}

// A difference too small for the decimals shown is no difference: printf keeps its sign ("-0",
// "-0.00"), which reads as if B lay below A.
QString WithoutNegativeZero(QString text)
{
    if (text.startsWith(QLatin1Char('-')) &&
        std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    return text;
}

// The value text of one sample; empty for a missing sample.
QString SampleText(int s, const ValueFormat& f, bool fileView)
{
    if (s == OSCI_NO_SAMPLE)
        return QString();
    return ValueText(Bits(s, Readout::Value, f, fileView), f, fileView);
}

CMachine* DriveOf(int nDrive)
{
    CMachineManager* list = GetMachineManager();
    const int d = nDrive - 1;
    return d >= 0 && d < list->GetMachineCount() ? list->GetMachine(d) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Plot column to ring index

int CTrend::SampleAtColumnLocked(long long p) const
{
    const long long w = static_cast<long long>(m_rcPlot.right) - m_rcPlot.left;
    const long long v = m_nViewPos;
    if (w <= 0 || v < 0 || v >= N)
        return -1;
    // 64 bits: 600 s across a plot of a few thousand pixels overflows 32.
    const long long i = v - static_cast<long long>(m_nSamplesPerScreen) * p / w;
    if (m_nFillCount == N) {
        if (i >= 0)
            return i < N ? static_cast<int>(i) : -1;
        // Before the ring's physical start while running: the oldest samples follow the newest.
        if (m_bContinuous && -i <= N - v - 1)
            return static_cast<int>(i + N);
        return -1;
    }
    if (v == 0)
        return -1;
    return i >= 0 && i < N ? static_cast<int>(i) : -1;
}

int CTrend::SampleAtColumn(int p) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return SampleAtColumnLocked(p);
}

int CTrend::GetCursorASample() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return SampleAtColumnLocked(static_cast<long long>(m_rcPlot.right) - m_rcPlot.left - m_nCursorA);
}

int CTrend::GetCursorBSample() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return SampleAtColumnLocked(m_nCursorB);
}

// The ring index of the left (or right) cursor. Crossed cursors swap sides. While printing the
// stored indexes stand; otherwise the index is computed and stored for a later printout.
int CTrend::LeftRightIndex(bool left)
{
    const long long w = static_cast<long long>(m_rcPlot.right) - m_rcPlot.left;
    const bool crossed = static_cast<long long>(m_nCursorA) + m_nCursorB > w;
    const bool useA = left != crossed;
    if (m_bPrinting)
        return useA ? m_nCursorASample : m_nCursorBSample;
    if (useA)
        return m_nCursorASample = SampleAtColumnLocked(w - m_nCursorA);
    return m_nCursorBSample = SampleAtColumnLocked(m_nCursorB);
}

// ---------------------------------------------------------------------------------------------
// Values

QString CTrend::FormatCursorAValue(int i) { return FormatCursorValue(i, true); }

QString CTrend::FormatCursorBValue(int i) { return FormatCursorValue(i, false); }

QString CTrend::FormatCursorValue(int i, bool left)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    const bool fileView = IsOsciFileView();
    int s = 0;
    ValueFormat f;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int index = LeftRightIndex(left);
        if (index < 0 || index >= N)
            return QString();
        s = GetOsciSampleBuffers()[i][index];
        f = FormatOf(GetOsciChannelSet()->aChannel[i]);
    }
    return SampleText(s, f, fileView);
}

QString CTrend::FormatSampleValue(int i, int s)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || s == OSCI_NO_SAMPLE)
        return QString();
    const bool fileView = IsOsciFileView();
    ValueFormat f;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        f = FormatOf(GetOsciChannelSet()->aChannel[i]);
    }
    return SampleText(s, f, fileView);
}

QString CTrend::FormatCursorDelta(int i)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    const bool fileView = IsOsciFileView();
    int left = 0;
    int right = 0;
    ValueFormat f;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int l = LeftRightIndex(true);
        const int r = LeftRightIndex(false);
        if (l < 0 || l >= N || r < 0 || r >= N)
            return QString();
        left = GetOsciSampleBuffers()[i][l];
        right = GetOsciSampleBuffers()[i][r];
        f = FormatOf(GetOsciChannelSet()->aChannel[i]);
    }
    if (left == OSCI_NO_SAMPLE || right == OSCI_NO_SAMPLE)
        return QString();
    const int difference = Bits(right, Readout::Difference, f, fileView) - Bits(left, Readout::Difference, f, fileView);
    return WithoutNegativeZero(ValueText(difference, f, fileView));
}

QString CTrend::FormatLastValue(int i)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    const bool fileView = IsOsciFileView();
    int s = 0;
    ValueFormat f;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int v = m_nViewPos;
        if ((!fileView && (v == 0 || v == -1)) || v < 0 || v >= N)
            return QString();
        s = GetOsciSampleBuffers()[i][v];
        f = FormatOf(GetOsciChannelSet()->aChannel[i]);
    }
    return SampleText(s, f, fileView);
}

QString CTrend::FormatMaxValue(int i) { return FormatExtremeValue(i, &tagOsciChannel::nMax); }

QString CTrend::FormatMinValue(int i) { return FormatExtremeValue(i, &tagOsciChannel::nMin); }

QString CTrend::FormatExtremeValue(int i, int tagOsciChannel::*extreme)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    const bool fileView = IsOsciFileView();
    int v = 0;
    ValueFormat f;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const tagOsciChannel& c = GetOsciChannelSet()->aChannel[i];
        v = c.*extreme;
        f = FormatOf(c);
    }
    return ValueText(Bits(v, Readout::MaxMin, f, fileView), f, fileView);
}

QString CTrend::FormatCursorTimeDelta() const
{
    if (m_rcPlot.right - m_rcPlot.left <= 0)
        return QString();
    int samples = 0;
    int period = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        samples = m_nSamplesPerScreen;
        period = m_nPacketPeriod;
    }
    const float t = static_cast<float>(period) *
                    (static_cast<float>(samples) / static_cast<float>(OSCI_PACKET_SAMPLES)) *
                    ((1.0f - m_fCursorA) - m_fCursorB);
    // Crossed cursors give a negative factor and the same time.
    const double ms = std::min(std::fabs(static_cast<double>(t)), 2147483647.0);
    const int total = static_cast<int>(ms);
    return QString::asprintf("%02d:%02d:%03d", total / 60000, (total % 60000) / 1000, total % 1000);
}

// ---------------------------------------------------------------------------------------------
// Texts of the channel and its drive

QString CTrend::FormatChannelUnit(int i) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return GetOsciChannelSet()->aChannel[i].szUnit;
}

QString CTrend::FormatChannelName(int i)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    QString stored;
    int drive = 0;
    int row = 0;
    int kind = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const tagOsciChannel& c = GetOsciChannelSet()->aChannel[i];
        stored = c.szName;
        drive = c.nDrive;
        row = c.nRow;
        kind = c.nKind;
    }
    if (IsOsciFileView())
        return stored;
    CMachine* machine = DriveOf(drive);
    if (!machine)
        return QString();
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    if (!table || row < 0 || row >= std::clamp(table->count, 0, tagSignalTable::kCapacity))
        return QString();
    const tagSignalItem& signal = table->items[row];
    QString name = OsciDriveName(machine) + QLatin1Char('\\') + signal.name;
    if (!IsOsciFaultWaveMode() && kind == 1) {
        // The bit's text: the option of the signal's parameter for its current value.
        const int group = (signal.associatedPara >> 16) & 0xFFFF;
        const int index = signal.associatedPara & 0xFFFF;
        name += QLatin1Char('\\') +
                machine->OptionTextByAddress(machine->IndexToAddress(group, index), machine->GetValue(group, index));
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        GetOsciChannelSet()->aChannel[i].szName = name.left(OSCI_NAME_CHARS);
    }
    return name;
}

QString CTrend::FormatDriveConnState(int i) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    int drive = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        drive = GetOsciChannelSet()->aChannel[i].nDrive;
    }
    const CMachine* machine = DriveOf(drive);
    if (!machine)
        return ModelText(QStringLiteral("IDS_CFormviewStatus_str2"));
    switch (machine->GetConnState()) {
    case MACHINE_STATE_CONNECTED: return ModelText(QStringLiteral("IDS_CFormviewStatus_str3"));
    case MACHINE_STATE_DISCONNECTED: return ModelText(QStringLiteral("IDS_CFormviewStatus_str2"));
    default: return ModelText(QStringLiteral("IDS_CFormviewAlarm_str6"));
    }
}

QString CTrend::FormatDriveRunState(int i) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || IsOsciFileView())
        return QString();
    int drive = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        drive = GetOsciChannelSet()->aChannel[i].nDrive;
    }
    const CMachine* machine = DriveOf(drive);
    return machine ? machine->RunStateText() : QString();
}
