/*
 * Moves the oscilloscope's colours, recording switch and record folder between the global settings
 * and one file per project. Reading parses into a local structure first and touches the settings
 * only after the end line has matched, so a refused file never leaves half its values behind; the
 * settings are reset instead. Writing builds the translated bytes from the settings in memory,
 * then hands them to a line writer that replaces the file in one step.
 */
#include "OsciColorFile.h"

#include "OsciTextFile.h"
#include "SoftSettings.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kColours = 5;

std::array<std::uint32_t, kColours> CurrentColours()
{
    return {GetOsciColor1(), GetOsciColor2(), GetOsciColor3(), GetOsciColor4(), GetOsciColor5()};
}

void SetColours(const std::array<std::uint32_t, kColours>& c)
{
    SetOsciColor1(c[0]);
    SetOsciColor2(c[1]);
    SetOsciColor3(c[2]);
    SetOsciColor4(c[3]);
    SetOsciColor5(c[4]);
}

struct ColourFile {
    std::array<std::uint32_t, kColours> colours{};
    bool autoSave = false;
    QString folder;
};

bool ReadFile(const QString& path, ColourFile& out)
{
    COsciFileReader reader;
    if (path.isEmpty() || !reader.Open(path))
        return false;
    QByteArray line;
    if (!reader.ReadLine(line) || line != OSCI_COLOR_MAGIC)
        return false;
    for (std::uint32_t& colour : out.colours) {
        std::int32_t value = 0;
        if (!reader.ReadInt32(value))
            return false;
        // The file holds the colour as a signed value; the cast keeps the bit pattern, so a colour
        // with its top bit set survives the round trip.
        colour = static_cast<std::uint32_t>(value);
    }
    if (!reader.ReadLine(line))
        return false;
    // Any other text, "true" included, means off and does not refuse the file.
    out.autoSave = line == "TRUE";
    if (!reader.ReadLine(line))
        return false;
    out.folder = QString::fromUtf8(line);
    return reader.ReadLine(line) && line == OSCI_END_LINE;
}

} // namespace

QString OsciColorFilePath(const QString& projectFolder)
{
    if (projectFolder.isEmpty())
        return QString();
    return projectFolder + QLatin1Char('/') + QLatin1String(OSCI_COLOR_FILE);
}

bool ReadOsciColorFile(const QString& projectFolder)
{
    ColourFile file;
    if (!ReadFile(OsciColorFilePath(projectFolder), file)) {
        ResetOsciSettings(projectFolder);
        return false;
    }
    SetColours(file.colours);
    SetOsciAutoSave(file.autoSave);
    SetOsciSavePath(file.folder);
    return true;
}

QByteArray OsciColorFileBytes(bool autoSave)
{
    COsciLineWriter writer;
    writer.Line(OSCI_COLOR_MAGIC);
    for (std::uint32_t colour : CurrentColours())
        writer.Int32(static_cast<std::int32_t>(colour));
    writer.Line(autoSave ? "TRUE" : "FALSE");
    writer.Line(GetOsciSavePath().toUtf8());
    writer.Line(OSCI_END_LINE);
    return writer.Bytes();
}

bool WriteOsciColorFile(const QString& projectFolder, bool autoSave)
{
    const QString path = OsciColorFilePath(projectFolder);
    if (path.isEmpty())
        return false;
    COsciLineWriter writer;
    // The bytes already carry CR LF, so they go in raw; Block would translate again and store each
    // line end as CR CR LF.
    writer.Raw(OsciColorFileBytes(autoSave));
    return writer.Commit(path);
}
