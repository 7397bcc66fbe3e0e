/*
 * Moves text files between disk and memory. The reader loads a whole file once and hands out its
 * lines by a moving position, the writer gathers bytes until they are committed in one go, and a
 * value line is cut at its first two commas.
 */
#include "OsciTextFile.h"

#include "CrtText.h"

#include <QFile>
#include <QSaveFile>

bool COsciLineReader::Open(const QString& path)
{
    // Emptied first, so after a failed open ReadLine reports the end at once.
    m_text.clear();
    m_pos = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxBytes)
        return false;
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // refused.
    QByteArray raw = file.read(kMaxBytes + 1);
    if (raw.size() > kMaxBytes || file.error() != QFileDevice::NoError)
        return false;
    m_text = raw.replace("\r\n", "\n");
    return true;
}

bool COsciLineReader::ReadLine(QByteArray& line)
{
    if (m_pos >= m_text.size()) {
        line.clear();
        return false;
    }
    qsizetype end = m_text.indexOf('\n', m_pos);
    if (end < 0)
        end = m_text.size();
    line = m_text.mid(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
}

void COsciLineWriter::Line(const QByteArray& text)
{
    m_bytes += text;
    m_bytes += "\r\n";
}

void COsciLineWriter::Block(const QByteArray& bytes)
{
    for (char ch : bytes) {
        if (ch == '\n')
            m_bytes += '\r';
        m_bytes += ch;
    }
}

bool COsciLineWriter::Commit(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(m_bytes) != m_bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

tagOsciValueLine ParseOsciValueLine(const QByteArray& line)
{
    const QString text = QString::fromLatin1(line);
    const qsizetype first = text.indexOf(QLatin1Char(','));
    // For "5,-3" first is 1 and second is -1: a is 5, b is -3 and c stays 0.
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(','), first + 1);
    tagOsciValueLine v;
    v.a = WToI(first < 0 ? text : text.left(first));
    if (first >= 0)
        v.b = WToI(second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
    if (second >= 0)
        v.c = WToI(text.mid(second + 1));
    return v;
}
