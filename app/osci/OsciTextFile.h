// The oscilloscope's text files: ASCII lines ended by CR LF, beginning with a fixed first line and
// ending with the line "12345678". Reading takes the file as a text-mode reader would (every
// CR LF becomes one line end); writing builds the whole file and puts it in place of the old one
// by a rename, so a failed write never leaves half a file.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

inline constexpr char OSCI_END_LINE[] = "12345678";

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
    QByteArray m_text;   // CR LF already turned into LF
    qsizetype m_pos = 0;
};

class COsciLineWriter {
public:
    // One line: the text and CR LF.
    void Line(const QByteArray& text);
    // Bytes of a block written through the same text channel: every 0x0A goes out as 0x0D 0x0A.
    void Block(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }
    // Writes the file anew through a temporary file renamed over the old one; false when any
    // step fails (the old file is then left as it was).
    bool Commit(const QString& path) const;

private:
    QByteArray m_bytes;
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
