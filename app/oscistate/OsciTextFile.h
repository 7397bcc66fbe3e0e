// The oscilloscope's text files: lines ended by CR LF, beginning with a fixed first line and
// ending with the line "12345678". They are written as a text-mode stream writes them: every byte
// 0x0A of a line or of a binary block stored between the lines goes out as 0x0D 0x0A and nothing
// else changes; a reader takes every pair 0x0D 0x0A, left to right, as one 0x0A, and every other
// byte (a lone 0x0D, 0x1A) as data. Sample blocks of the trend files pass without the translation.
//
// Small files are read whole (COsciLineReader) and written whole through a temporary file renamed
// over the old one (COsciLineWriter), so a failed write never leaves half a file. Large files (the
// trend files) are read piece by piece with COsciFileReader, which knows the stored offset of
// every byte it hands out.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr char OSCI_END_LINE[] = "12345678";

// The translation of a stored text stream: encoding turns every 0x0A into 0x0D 0x0A; decoding
// turns every pair 0x0D 0x0A, taken left to right, into 0x0A.
QByteArray OsciEncodeLineEnds(const QByteArray& bytes);
void OsciAppendEncoded(QByteArray& out, const char* data, qsizetype size);
QByteArray OsciDecodeLineEnds(const QByteArray& bytes);

// Puts a file written through a QSaveFile in place of the target. The buffered tail is flushed
// first, because QSaveFile::commit lets a tail that cannot be written (a full disk) pass and
// renames the cut file over the old one; on any failure the temporary file is removed and the
// target stays as it was.
class QSaveFile;
bool OsciCommitSaveFile(QSaveFile& file);

class COsciLineReader {
public:
    // Files larger than this are refused: the oscilloscope's own text files are far smaller.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    // False when the file cannot be opened or read, or is too large.
    bool Open(const QString& path);
    // The next line without its line end; at the end of the file an empty line (and false).
    bool ReadLine(QByteArray& line);
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    QByteArray m_text; // CR LF already turned into LF
    qsizetype m_pos = 0;
};

class COsciLineWriter {
public:
    // One line: the text and CR LF (a 0x0A inside the text is translated as well).
    void Line(const QByteArray& text);
    // Bytes of a block written through the same text channel: every 0x0A goes out as 0x0D 0x0A.
    void Block(const QByteArray& bytes);
    // Little-endian 32-bit values of a block, translated as Block translates.
    void Int32(std::int32_t value);
    void Float32(float value);
    // Bytes stored as they are, without the translation.
    void Raw(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }
    // Writes the file anew through a temporary file renamed over the old one; false when any
    // step fails (the old file is then left as it was).
    bool Commit(const QString& path) const;

private:
    QByteArray m_bytes;
};

// Reads a stored file piece by piece, through the translation or as stored. Every read that finds
// the file ending too early (or failing) returns false. Pos() is always the stored offset of the
// next byte, so a caller can note where a part began and ended in the file.
class COsciFileReader {
public:
    // The longest line ReadLine takes; a longer one is damage.
    static constexpr qsizetype kMaxLine = 1 << 20;

    bool Open(const QString& path);
    void Close();
    qint64 Size() const { return m_size; }
    qint64 Pos() const { return m_bufStart + m_bufPos; }
    // Moves to a stored offset (0 to Size()); false beyond the file.
    bool Seek(qint64 offset);
    // The next line through the translation, without its line end. A last line without a line
    // end counts as a line. False at the end of the file (nothing left) and for a line longer than
    // maxBytes or a failed read.
    bool ReadLine(QByteArray& line, qsizetype maxBytes = kMaxLine);
    // size bytes through the translation (a stored 0x0D 0x0A gives one of them).
    bool ReadBlock(char* out, qsizetype size);
    bool ReadInt32(std::int32_t& value);
    bool ReadFloat32(float& value);
    // size bytes as stored.
    bool ReadRaw(char* out, qint64 size);

private:
    // At least `count` bytes buffered at m_bufPos unless the file ends first; false on a failed
    // read.
    bool Fill(qsizetype count);
    // The next decoded byte, or -1 at the end (or -2 on a failed read).
    int NextDecoded();

    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_buf;
    qint64 m_bufStart = 0; // stored offset of m_buf[0]
    qsizetype m_bufPos = 0;
    qsizetype m_bufLen = 0;
    bool m_failed = false;
};

// The three fields of a value line "a,b,c" as the C run time's atoi reads them (leading blanks,
// a sign, digits; no digits give 0): the text before the first comma, between the first and the
// second, and after the second (an empty text when a comma is missing).
struct tagOsciValueLine {
    int a = 0;
    int b = 0;
    int c = 0;
};
tagOsciValueLine ParseOsciValueLine(const QByteArray& line);
