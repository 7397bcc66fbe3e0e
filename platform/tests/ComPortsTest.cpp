// The computer's COM ports as the dialogs list them: present character devices under the
// program's COM numbering, KIVORA_COM<n> included, without ports whose UART the kernel says is
// missing.
#include "ComPorts.h"
#include "TempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pty.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets KIVORA_COM<n> for the life of the object.
class ComVariable {
public:
    ComVariable(int n, const std::string& path) : name_("KIVORA_COM" + std::to_string(n))
    {
        setenv(name_.c_str(), path.c_str(), 1);
    }
    // Removes the variable outright; a value set before the object was made does not come back.
    ~ComVariable() { unsetenv(name_.c_str()); }

private:
    std::string name_;
};

// Holds both ends of a pseudo-terminal open, so that its path names a real character device as
// long as the object lives.
class Pty {
public:
    Pty()
    {
        char name[128] = {};
        EXPECT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = name;
    }
    ~Pty()
    {
        close(master_);
        close(slave_);
    }
    const std::string& Path() const { return path_; }

private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

// Lists ports against a folder of the test's own in place of /sys/class/tty. Until a test writes a
// type file there, no device is dropped for its UART.
class ComPorts : public ::testing::Test {
protected:
    QStringList List()
    {
        // The entry put in beforehand shows whether the list is emptied first.
        QStringList names{"stale"};
        GetComNamesWith(names, QString::fromStdString((dir.path() / "sys").string()));
        return names;
    }
    // The kind of UART the kernel reports for a device name.
    void UartType(const std::string& device, const char* type)
    {
        fs::create_directories(dir.path() / "sys" / device);
        WriteFile(dir.path() / "sys" / device / "type", type);
    }
    TempDir dir;
};

TEST_F(ComPorts, PresentCharacterDevicesAreListedInPortOrder)
{
    Pty pty;
    WriteFile(dir.path() / "plain", "not a device");
    fs::create_directories(dir.path() / "folder");
    ComVariable a(93, pty.Path());
    ComVariable b(90, "/dev/null");
    // This path leads nowhere, and the next two name a plain file and a folder: three ways to fail
    // the character device check.
    ComVariable c(91, (dir.path() / "missing").string());
    ComVariable d(92, (dir.path() / "plain").string());
    ComVariable e(94, (dir.path() / "folder").string());
    // As text COM100000 would sort before COM90, so this number tells the two orders apart.
    ComVariable f(100000, "/dev/null");
    // COM1 to COM80 may exist on the machine that runs the test, so single names are checked, not
    // the whole list.
    const QStringList names = List();
    EXPECT_TRUE(names.contains("COM90"));
    EXPECT_TRUE(names.contains("COM93"));
    EXPECT_TRUE(names.contains("COM100000"));
    for (const char* absent : {"COM91", "COM92", "COM94", "stale"})
        EXPECT_FALSE(names.contains(absent)) << absent;
    EXPECT_LT(names.indexOf("COM90"), names.indexOf("COM93"));
    EXPECT_LT(names.indexOf("COM93"), names.indexOf("COM100000")) << "by number, not by text";
    for (const QString& n : names)
        EXPECT_TRUE(n.startsWith("COM")) << n.toStdString();
}

TEST_F(ComPorts, APortWithoutAUartIsNotListedAlsoThroughALink)
{
    fs::create_symlink("/dev/null", dir.path() / "by-id-port");
    ComVariable a(95, "/dev/null");
    ComVariable b(96, (dir.path() / "by-id-port").string());
    // The type file is named after the resolved device, null, so this one file decides for both
    // ports.
    UartType("null", "0\n");
    QStringList names = List();
    EXPECT_FALSE(names.contains("COM95"));
    EXPECT_FALSE(names.contains("COM96")) << "the link's target decides";
    // Only the type changes, so the ports coming back shows that it alone had hidden them.
    UartType("null", "4\n");
    names = List();
    EXPECT_TRUE(names.contains("COM95"));
    EXPECT_TRUE(names.contains("COM96"));
}

TEST_F(ComPorts, NamesThatAreNoPortNumbersAreIgnored)
{
    ComVariable zero(0, "/dev/null");
    // The digits 0099 would convert to 99, so COM99 must be absent too, not just a name with
    // zeros.
    setenv("KIVORA_COM0099", "/dev/null", 1);
    setenv("KIVORA_COMX", "/dev/null", 1);
    const QStringList names = List();
    unsetenv("KIVORA_COM0099");
    unsetenv("KIVORA_COMX");
    EXPECT_FALSE(names.contains("COM0"));
    EXPECT_FALSE(names.contains("COM99"));
    EXPECT_FALSE(names.contains("COMX"));
}

TEST(ComPortList, TheProgramsListReportsWhetherItFoundAny)
{
    // Ensures one port even on a machine without serial devices, so the result must be true.
    ComVariable a(97, "/dev/null");
    QStringList names;
    EXPECT_TRUE(GetPCAllComName(names));
    EXPECT_TRUE(names.contains("COM97"));
}

} // namespace
