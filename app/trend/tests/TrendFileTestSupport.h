// What the trend-file tests share: the shipped drive models and a small VQ610 model of the tests'
// own, loaded once; channels prepared field by field; the bytes a record or snapshot must have,
// built from the format's tables (independently of the writer); and the conditions a write must
// survive: a folder the process may not write to and a file-size limit that stands for a full disk.
#pragma once

#include "MachineTestSupport.h"
#include "TestModels.h"
#include "TrendTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trendfiletest {

using trendtest::N;

inline std::string Bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// --- models ---

// The shipped models (KV300, VQ7400, uMPX) loaded, and the tests' VQ610 model made known to the
// model list; the VQ610 model itself is loaded only when a file asks for it.
inline void LoadTestModels()
{
    machinetest::LoadTestModels({{"'VQ610', '12312', '12312', '8192', '1', '1', '99', '1028', '5', '12304', '2304', "
                                  "'6', '63', '610', '1028', ''",
                                  QStringLiteral(KIVORA_TEST_VQ610_SQL)}});
}

inline const CFunCodeData* Model(const char* model, const char* version)
{
    return GetMachineConfigList()->Find(QString::fromLatin1(model), QString::fromLatin1(version));
}

// --- channels ---

// Channel c used, at display position `order`, as a channel of the row of the model's table.
inline tagOsciChannel& UseRow(int c, int order, const char* model, const char* version, int commType, int row,
                              const QString& driveName = QStringLiteral("Pump"))
{
    COsciChannelSet* set = GetOsciChannelSet();
    tagOsciChannel& ch = set->aChannel[c];
    const CFunCodeData* data = Model(model, version);
    EXPECT_TRUE(data) << model << " " << version;
    const tagSignalTable* table = commType == COMM_TYPE_ETHERNET_UDP ? data->ethSignals.get() : data->comSignals.get();
    const tagSignalItem& s = table->items[row];
    ch.bUsed = 1;
    ch.bShown = 1;
    ch.nOrder = order;
    ch.szModel = QString::fromLatin1(model);
    ch.szVersion = QString::fromLatin1(version);
    ch.szName = driveName + QLatin1Char('\\') + s.name;
    ch.nDrive = 0;
    ch.nCommType = commType;
    ch.nRow = row;
    ch.nRegister = s.sigCode;
    ch.nBit = s.bitIndex;
    ch.nKind = s.sigType;
    ch.nRangeMin = s.minVal;
    ch.nRangeMax = s.maxVal;
    ch.sScale = s.unitScale;
    ch.sRadix = 10;
    ch.nLineWidth = 1;
    ++set->nChannelCount;
    return ch;
}

inline void FillSamples(int c, const std::vector<int>& values, int from = 0)
{
    int* buf = GetOsciSampleBuffers()[c];
    for (size_t k = 0; k < values.size(); ++k)
        buf[(from + static_cast<int>(k)) % N] = values[k];
}

// --- the bytes the format's tables give ---

inline QByteArray Tr(const QByteArray& b)
{
    QByteArray out;
    for (char ch : b) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

inline QByteArray Le32(std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray LeFloat(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return Le32(v);
}

inline QByteArray NoteLine(const QByteArray& latin1Text)
{
    QByteArray text = latin1Text;
    text.replace('\n', '\r');
    return QByteArray::number(text.size()).rightJustified(4, '0') + ',' + text + QByteArray(319 - text.size(), '1') +
           "\r\n";
}

// One channel position as the tables list it.
struct Item {
    QByteArray l1, l2, l3, l4, l5, l6, l7, l8; // items of the comma lines, as stored
    std::int32_t a1 = 0, a2 = 0;
    float a3 = 0.0f;
    std::int32_t a4 = 10, a5 = 0, a6 = 0, a7 = 1, a8 = 0, a9 = 0;
    QByteArray note; // Latin-1
    std::vector<std::int32_t> samples;
};

inline QByteArray CommaLines(const std::vector<Item>& items)
{
    QByteArray out;
    for (QByteArray Item::*field :
         {&Item::l1, &Item::l2, &Item::l3, &Item::l4, &Item::l5, &Item::l6, &Item::l7, &Item::l8}) {
        QByteArray line;
        for (size_t i = 0; i < items.size(); ++i)
            line += (i ? "," : "") + items[i].*field;
        out += Tr(line) + "\r\n";
    }
    return out;
}

inline QByteArray Arrays(const std::vector<Item>& items, float timePerScreen)
{
    QByteArray raw;
    auto ints = [&](std::int32_t Item::*f) {
        for (const Item& it : items)
            raw += Le32(static_cast<std::uint32_t>(it.*f));
    };
    ints(&Item::a1);
    ints(&Item::a2);
    for (const Item& it : items)
        raw += LeFloat(it.a3);
    ints(&Item::a4);
    ints(&Item::a5);
    ints(&Item::a6);
    ints(&Item::a7);
    ints(&Item::a8);
    for (int a = 9; a <= 12; ++a)
        ints(&Item::a9);
    for (int a = 13; a <= 14; ++a)
        for (size_t i = 0; i < items.size(); ++i)
            raw += LeFloat(i == 0 ? timePerScreen : items[i].a3);
    for (int a = 15; a <= 18; ++a)
        ints(&Item::a9);
    return Tr(raw);
}

inline QByteArray Notes(const std::vector<Item>& items, const QByteArray& setText)
{
    QByteArray out;
    for (const Item& it : items)
        out += NoteLine(it.note);
    return out + NoteLine(setText);
}

// A record without its index pair: time line, channel block, note block, samples.
inline QByteArray RecordBody(const QByteArray& time, int period, const std::vector<Item>& items, int samples,
                             float timePerScreen, const QByteArray& setText = QByteArray())
{
    QByteArray out = time + ',' + QByteArray::number(period) + ',' +
                     QByteArray::number(static_cast<int>(items.size())) + ',' + QByteArray::number(samples) + "\r\n";
    out += CommaLines(items) + Arrays(items, timePerScreen) + Notes(items, setText);
    for (const Item& it : items) {
        EXPECT_EQ(static_cast<int>(it.samples.size()), samples);
        for (std::int32_t v : it.samples)
            out += Le32(static_cast<std::uint32_t>(v));
    }
    return out;
}

// The record as it must stand at offset `at`: the index pair {k, E} with the smallest E for which
// the stored pair and the body end exactly at E, or, where no E does, one pad byte more.
inline QByteArray Record(qint64 at, int k, const QByteArray& body, int* padOut = nullptr)
{
    for (int pad = 0; pad <= 1; ++pad)
        for (qint64 e = at + 8 + body.size(); e <= at + 8 + body.size() + 8; ++e) {
            const QByteArray pair = Tr(Le32(static_cast<std::uint32_t>(k)) + Le32(static_cast<std::uint32_t>(e)));
            if (at + pair.size() + body.size() + pad == e) {
                if (padOut)
                    *padOut = pad;
                return pair + body + QByteArray(pad, '\0');
            }
        }
    ADD_FAILURE() << "no end offset for a record at " << at;
    return QByteArray();
}

inline QByteArray Header(int count)
{
    return "ORVATRENDFILE20140623,1000," + QByteArray::number(count).rightJustified(4, ' ') + "\r\n";
}
inline const QByteArray kEnd = QByteArrayLiteral("12345678\r\n");

// --- conditions a write must survive ---

// While it lives, the calling thread has no right to pass over file permissions (a test that runs
// as root would otherwise write into any folder).
class NoPermissionOverride {
public:
    NoPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct data[2];
        std::memcpy(data, m_saved, sizeof(data));
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        m_ok = syscall(SYS_capset, &m_header, data) == 0;
    }
    ~NoPermissionOverride()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// While it lives, no file of the process may grow beyond `bytes` (writes beyond fail with
// EFBIG, as on a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldSignal = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_saved{};
    sighandler_t m_oldSignal = SIG_DFL;
};

} // namespace trendfiletest
