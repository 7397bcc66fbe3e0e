/*
 * Translates between LF in memory and CR LF on disk, and reads and writes the oscilloscope's files
 * on top of that. The line reader decodes a whole small file at once, the line writer collects
 * encoded bytes until Commit, and the file reader decodes byte by byte out of a sliding buffer. In
 * the file reader the buffer start plus the buffer position is the stored offset of the next byte,
 * and Fill, Seek and ReadRaw must each keep that sum right.
 */
#include "OsciTextFile.h"

#include "CrtText.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;

} // namespace

void OsciAppendEncoded(QByteArray& out, const char* data, qsizetype size)
{
    const char* end = data + size;
    while (data < end) {
        // Copies run by run up to each LF: "a\nb" appends "a", then CR LF, then "b". An existing
        // CR is plain data, so "\r\n" comes out as "\r\r\n".
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        if (!lf) {
            out.append(data, end - data);
            return;
        }
        out.append(data, lf - data);
        out.append("\r\n", 2);
        data = lf + 1;
    }
}

QByteArray OsciEncodeLineEnds(const QByteArray& bytes)
{
    QByteArray out;
    // Each LF grows by one byte, so this is the exact final size.
    out.reserve(bytes.size() + bytes.count('\n'));
    OsciAppendEncoded(out, bytes.constData(), bytes.size());
    return out;
}

QByteArray OsciDecodeLineEnds(const QByteArray& bytes)
{
    // Left to right and without overlap: "\r\r\n" gives "\r\n".
    QByteArray out = bytes;
    return out.replace("\r\n", "\n");
}

bool COsciLineReader::Open(const QString& path)
{
    m_text.clear();
    m_pos = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxBytes)
        return false;
    // Asks for one byte more than allowed, so a file that grew after the size check is still
    // noticed.
    QByteArray raw = file.read(kMaxBytes + 1);
    if (raw.size() > kMaxBytes || file.error() != QFileDevice::NoError)
        return false;
    m_text = OsciDecodeLineEnds(raw);
    return true;
}

bool COsciLineReader::ReadLine(QByteArray& line)
{
    if (m_pos >= m_text.size()) {
        line.clear();
        return false;
    }
    qsizetype end = m_text.indexOf('\n', m_pos);
    // A last line without a line end runs to the end of the text; the position then lands one past
    // the size, which the >= test above accepts as the end.
    if (end < 0)
        end = m_text.size();
    line = m_text.mid(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
}

void COsciLineWriter::Line(const QByteArray& text)
{
    OsciAppendEncoded(m_bytes, text.constData(), text.size());
    m_bytes += "\r\n";
}

void COsciLineWriter::Block(const QByteArray& bytes) { OsciAppendEncoded(m_bytes, bytes.constData(), bytes.size()); }

void COsciLineWriter::Int32(std::int32_t value)
{
    char le[4];
    qToLittleEndian(value, le);
    OsciAppendEncoded(m_bytes, le, 4);
}

void COsciLineWriter::Float32(float value)
{
    char le[4];
    qToLittleEndian(value, le);
    OsciAppendEncoded(m_bytes, le, 4);
}

void COsciLineWriter::Raw(const QByteArray& bytes) { m_bytes += bytes; }

bool COsciLineWriter::Commit(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(m_bytes) != m_bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return OsciCommitSaveFile(file);
}

bool OsciCommitSaveFile(QSaveFile& file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
    return file.commit();
}

// ---------------------------------------------------------------------------------------------
// COsciFileReader

bool COsciFileReader::Open(const QString& path)
{
    Close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    m_buf.resize(kReadChunk);
    return true;
}

void COsciFileReader::Close()
{
    if (m_file.isOpen())
        m_file.close();
    m_size = 0;
    m_bufStart = 0;
    m_bufPos = 0;
    m_bufLen = 0;
    m_failed = false;
}

bool COsciFileReader::Seek(qint64 offset)
{
    if (!m_file.isOpen() || offset < 0 || offset > m_size)
        return false;
    // The upper bound is inclusive: at that offset the buffer is merely used up, and the file's
    // own position already stands there, so the next Fill reads on without a seek.
    if (offset >= m_bufStart && offset <= m_bufStart + m_bufLen) {
        m_bufPos = static_cast<qsizetype>(offset - m_bufStart);
        return true;
    }
    if (!m_file.seek(offset))
        return false;
    m_bufStart = offset;
    m_bufPos = 0;
    m_bufLen = 0;
    return true;
}

bool COsciFileReader::Fill(qsizetype count)
{
    if (m_bufLen - m_bufPos >= count)
        return true;
    // Keep what is left at the front and read behind it.
    const qsizetype left = m_bufLen - m_bufPos;
    if (left > 0 && m_bufPos > 0)
        std::memmove(m_buf.data(), m_buf.constData() + m_bufPos, static_cast<size_t>(left));
    // The start must move up before the position is cleared, or Pos() would jump back. Example:
    // start 0, position 65535 and length 65536 leave one byte, moved to the front; start becomes
    // 65535 and position 0, so Pos() is still 65535.
    m_bufStart += m_bufPos;
    m_bufPos = 0;
    m_bufLen = left;
    if (m_buf.size() < count)
        m_buf.resize(count);
    while (m_bufLen < count) {
        const qint64 got = m_file.read(m_buf.data() + m_bufLen, m_buf.size() - m_bufLen);
        if (got < 0) {
            m_failed = true;
            return false;
        }
        // The end of the file is not a failure. Fill still returns true with fewer bytes than
        // asked, and the caller has to compare position and length.
        if (got == 0)
            break;
        m_bufLen += static_cast<qsizetype>(got);
    }
    return true;
}

int COsciFileReader::NextDecoded()
{
    // Two bytes are needed because a CR may be the last byte of one chunk and its LF the first of
    // the next.
    if (m_failed || !Fill(2))
        return -2;
    if (m_bufPos >= m_bufLen)
        return -1;
    const unsigned char b = static_cast<unsigned char>(m_buf[m_bufPos]);
    if (b == 0x0D && m_bufPos + 1 < m_bufLen && m_buf[m_bufPos + 1] == '\n') {
        m_bufPos += 2;
        return 0x0A;
    }
    ++m_bufPos;
    return b;
}

bool COsciFileReader::ReadLine(QByteArray& line, qsizetype maxBytes)
{
    line.clear();
    if (!m_file.isOpen())
        return false;
    // Tells an empty last line from the end of the file: once a byte, even a lone LF, was seen,
    // the line counts.
    bool any = false;
    for (;;) {
        const int b = NextDecoded();
        if (b == -2)
            return false;
        if (b == -1)
            return any;
        any = true;
        if (b == 0x0A)
            return true;
        // Tested after the LF check and before the append, so a line of exactly maxBytes still
        // passes.
        if (line.size() >= maxBytes)
            return false;
        line.append(static_cast<char>(b));
    }
}

bool COsciFileReader::ReadBlock(char* out, qsizetype size)
{
    if (!m_file.isOpen())
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const int b = NextDecoded();
        if (b < 0)
            return false;
        out[i] = static_cast<char>(b);
    }
    return true;
}

bool COsciFileReader::ReadInt32(std::int32_t& value)
{
    char le[4];
    if (!ReadBlock(le, 4))
        return false;
    value = qFromLittleEndian<std::int32_t>(le);
    return true;
}

bool COsciFileReader::ReadFloat32(float& value)
{
    char le[4];
    if (!ReadBlock(le, 4))
        return false;
    value = qFromLittleEndian<float>(le);
    return true;
}

bool COsciFileReader::ReadRaw(char* out, qint64 size)
{
    if (!m_file.isOpen() || m_failed || size < 0)
        return false;
    // What is buffered first, then straight from the file.
    const qsizetype buffered = static_cast<qsizetype>(std::min<qint64>(size, m_bufLen - m_bufPos));
    if (buffered > 0) {
        std::memcpy(out, m_buf.constData() + m_bufPos, static_cast<size_t>(buffered));
        m_bufPos += buffered;
    }
    qint64 done = buffered;
    if (done == size)
        return true;
    // The buffer is used up here, so Pos() is where the direct read must begin.
    const qint64 at = Pos();
    if (m_file.pos() != at && !m_file.seek(at))
        return false;
    while (done < size) {
        const qint64 got = m_file.read(out + done, size - done);
        if (got <= 0) {
            m_failed = got < 0;
            // The buffer is empty; what was read moves the position on.
            m_bufStart = at + (done - buffered);
            m_bufPos = 0;
            m_bufLen = 0;
            return false;
        }
        done += got;
    }
    // Only the bytes read directly are added. For 100 bytes from offset 0 with 30 buffered, at is
    // 30 and the new start is 30 + 70 = 100.
    m_bufStart = at + (size - buffered);
    m_bufPos = 0;
    m_bufLen = 0;
    return true;
}

tagOsciValueLine ParseOsciValueLine(const QByteArray& line)
{
    const QString text = QString::fromLatin1(line);
    const qsizetype first = text.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(','), first + 1);
    tagOsciValueLine v;
    v.a = WToI(first < 0 ? text : text.left(first));
    // For "0,-10,10" the commas are at 1 and 5, so the middle text starts at 2 and is 5 - 1 - 1 =
    // 3 characters long: "-10".
    if (first >= 0)
        v.b = WToI(second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
    if (second >= 0)
        v.c = WToI(text.mid(second + 1));
    return v;
}
