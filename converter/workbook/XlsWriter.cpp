// IWorkbookWriter for .xls: the workbook is collected in memory and written on Close() into a
// temporary file beside the target, which then replaces the target in one rename.
#include "Biff8Workbook.h"
#include "CompoundFile.h"
#include "TextCodec.h"
#include "Workbook.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelis {
namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Folds only a to z: 0x61 - 32 = 0x41. Other letters compare exactly, so names differing in the
// case of an accented letter count as different.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameSheetName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// An open fd_ means a workbook is being written. Create() opens the temporary file, AddSheet() and
// AddRow() only collect in memory, and Close() writes it all out; after that a new Create() may
// follow.
class XlsWriter final : public IWorkbookWriter {
public:
    // A writer dropped without Close() removes its temporary file and leaves the target untouched.
    ~XlsWriter() override { Discard(); }

    bool Create(const std::string& path, std::string& error) override
    {
        if (fd_ >= 0) {
            error = "a workbook is already being written";
            return false;
        }
        if (path.empty()) {
            error = "no output path";
            return false;
        }
        std::error_code ec;
        // The error_code form does not throw; a path that does not exist yet simply yields false.
        if (std::filesystem::is_directory(path, ec)) {
            error = "output path is a folder: " + path;
            return false;
        }
        std::filesystem::path target(path);
        std::filesystem::path dir = target.parent_path();
        if (dir.empty())
            dir = ".";
        // The temporary file lies beside the target so that the final rename stays on one file system.
        static std::atomic<unsigned> counter{0};
        // Name parts that differ between processes, writers and attempts; O_EXCL settles the rest.
        const auto salt = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this));
        int lastErr = 0;
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter.fetch_add(1)) + "-" +
                                     std::to_string((salt + 7919u * static_cast<unsigned>(attempt)) & 0xFFFFFF);
            const std::string temp = (dir / name).string();
            // O_EXCL makes the call fail rather than open an existing file, so another writer's
            // temporary file is never overwritten.
            fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                tempPath_ = temp;
            } else {
                lastErr = errno;
                // Only a name that is already taken is worth another try; other errors, such as a
                // missing folder, do not depend on the name and end the loop.
                if (lastErr != EEXIST)
                    break;
            }
        }
        if (fd_ < 0) {
            error = "cannot create a file in " + dir.string() + ": " + ErrnoText(lastErr);
            return false;
        }
        // The workbook state is reset only after the file was opened, so a failed Create() leaves
        // no half-started workbook.
        path_ = path;
        book_ = xls::Biff8Workbook();
        names_.clear();
        return true;
    }

    bool AddSheet(const std::string& name, const std::vector<std::string>& columns, std::string& error) override
    {
        if (fd_ < 0) {
            error = "no workbook is being written";
            return false;
        }
        std::u16string wide;
        if (!CheckSheetName(name, wide, error))
            return false;
        if (columns.size() > xls::kMaxColumns) {
            error = "sheet \"" + name + "\" has more than 256 columns";
            return false;
        }
        std::vector<std::u16string> header;
        // All checks and conversions come before the first change to book_, so a refused sheet
        // leaves the workbook as it was.
        if (!ConvertCells(columns, name, 1, header, error))
            return false;
        book_.AddSheet(wide);
        book_.AddRow(header);
        names_.push_back(std::move(wide));
        sheetName_ = name;
        return true;
    }

    bool AddRow(const std::vector<std::string>& cells, std::string& error) override
    {
        if (fd_ < 0 || book_.SheetCount() == 0) {
            error = "no worksheet to add a row to";
            return false;
        }
        // The header written by AddSheet() takes one of the kMaxRows rows, which leaves 65535 for
        // data.
        if (book_.LastSheetRows() >= xls::kMaxRows) {
            error = "sheet \"" + sheetName_ + "\" has more than 65535 data rows";
            return false;
        }
        if (cells.size() > xls::kMaxColumns) {
            error = "sheet \"" + sheetName_ + "\" has more than 256 columns";
            return false;
        }
        std::vector<std::u16string> row;
        // With only the header present one row exists, so the next is reported as row 2, as a
        // spreadsheet shows it.
        if (!ConvertCells(cells, sheetName_, book_.LastSheetRows() + 1, row, error))
            return false;
        book_.AddRow(row);
        return true;
    }

    bool Close(std::string& error) override
    {
        if (fd_ < 0) {
            error = "no workbook is being written";
            return false;
        }
        // A spreadsheet program opens no workbook without a sheet: give an empty one its first sheet.
        if (book_.SheetCount() == 0)
            book_.AddSheet(u"Sheet1");
        const std::vector<std::uint8_t> stream = book_.BuildStream(xls::kMiniStreamCutoff);
        // The stream now holds everything, so the collected cells are freed before writing.
        book_ = xls::Biff8Workbook();

        int writeErr = 0;
        auto sink = [&](const std::uint8_t* data, std::size_t size) {
            // write() may take fewer bytes than asked or be interrupted by a signal, so the loop
            // goes on with the rest: 10000 bytes of which 4096 were taken leave 5904.
            while (size > 0) {
                const ssize_t n = ::write(fd_, data, size);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    writeErr = errno;
                    return false;
                }
                data += n;
                size -= static_cast<std::size_t>(n);
            }
            return true;
        };
        std::string containerError;
        if (!xls::WriteCompoundFile(stream, sink, containerError)) {
            // writeErr is set only by the sink; zero means the container code itself failed and
            // gave the reason.
            error = writeErr ? "cannot write " + path_ + ": " + ErrnoText(writeErr) : containerError;
            Discard();
            return false;
        }
        // The data must reach the disk before the rename, or a crash could leave the target name
        // on incomplete contents. The error text is built before Discard(), whose system calls may
        // change errno.
        if (::fsync(fd_) != 0) {
            error = "cannot write " + path_ + ": " + ErrnoText(errno);
            Discard();
            return false;
        }
        const int fd = fd_;
        // Marked closed before the call, so the destructor never closes the same descriptor number
        // twice, even when close() reports an error.
        fd_ = -1;
        if (::close(fd) != 0) {
            error = "cannot write " + path_ + ": " + ErrnoText(errno);
            ::unlink(tempPath_.c_str());
            return false;
        }
        // Replaces an existing target in one step; until here it is unchanged, so the failures
        // above keep the old workbook.
        if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
            error = "cannot replace " + path_ + ": " + ErrnoText(errno);
            ::unlink(tempPath_.c_str());
            return false;
        }
        tempPath_.clear();
        return true;
    }

private:
    // Decodes first, because the later checks work on UTF-16, and rejects an empty name before
    // front() and back() are used.
    bool CheckSheetName(const std::string& name, std::u16string& wide, std::string& error) const
    {
        if (!xls::Utf8ToUtf16(name, wide)) {
            error = "sheet name is not valid UTF-8";
            return false;
        }
        if (wide.empty()) {
            error = "empty sheet name";
            return false;
        }
        // Counts UTF-16 units, so a character above U+FFFF counts as two.
        if (wide.size() > xls::kMaxSheetNameChars) {
            error = "sheet name \"" + name + "\" is longer than 31 characters";
            return false;
        }
        if (wide.find_first_of(u":\\/?*[]") != std::u16string::npos) {
            error = "sheet name \"" + name + "\" contains one of : \\ / ? * [ ]";
            return false;
        }
        if (wide.front() == u'\'' || wide.back() == u'\'') {
            error = "sheet name \"" + name + "\" begins or ends with an apostrophe";
            return false;
        }
        for (const auto& other : names_) {
            if (SameSheetName(other, wide)) {
                error = "sheet name \"" + name + "\" is used twice";
                return false;
            }
        }
        return true;
    }

    // row is the worksheet's 1-based row, for the error text.
    static bool ConvertCells(const std::vector<std::string>& cells, const std::string& sheet, std::size_t row,
                             std::vector<std::u16string>& out, std::string& error)
    {
        // Sized first so that each cell converts into its own slot; on failure out holds a partial
        // row, which the callers drop.
        out.resize(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto where = [&] {
                return "sheet \"" + sheet + "\" row " + std::to_string(row) + " column " + std::to_string(c + 1);
            };
            if (!xls::Utf8ToUtf16(cells[c], out[c])) {
                error = "text is not valid UTF-8 in " + where();
                return false;
            }
            if (out[c].size() > xls::kMaxCellChars) {
                error = "text longer than 32767 characters in " + where();
                return false;
            }
        }
        return true;
    }

    // May be called in any state and repeatedly: each part is reset once released.
    void Discard()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
            tempPath_.clear();
        }
        book_ = xls::Biff8Workbook();
    }

    int fd_ = -1;
    std::string path_;
    std::string tempPath_;
    std::string sheetName_;
    // Names accepted so far, kept in UTF-16 for the duplicate check.
    std::vector<std::u16string> names_;
    xls::Biff8Workbook book_;
};

} // namespace

std::unique_ptr<IWorkbookWriter> CreateXlsWriter() { return std::make_unique<XlsWriter>(); }

} // namespace trelis
