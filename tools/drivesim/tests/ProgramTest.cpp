// The drivesim program as a user starts it: one command line, endpoints on stdout, a ready file,
// console commands on stdin.
#include "TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The tests run the built program as a separate process and judge it from outside, by its stdout
// text, its exit code, the files it leaves and, in the first test, registers read over Modbus TCP.
// Child carries that process: Start connects two pipes to its stdin and stdout, Say and ReadUntil
// talk through them, and Wait collects the exit code. Start has to come first. ReadUntil consumes
// output in order, so the expected texts must be asked for in the order the program prints them.
extern char** environ;

namespace drivesim {
namespace {

// Owns one process and the test's ends of its two pipes; -1 marks a member that holds nothing.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string buffer;

    bool Start(const std::vector<std::string>& args)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) || pipe(fromChild))
            return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        // The child drops its copies of the test's ends. If it kept the write end of its own
        // stdin, it would not see end of file when the test closes that pipe.
        posix_spawn_file_actions_addclose(&fa, toChild[1]);
        posix_spawn_file_actions_addclose(&fa, fromChild[0]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of the arguments by this null pointer. The other pointers
        // borrow the strings of args, which outlive the call.
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The test gives up the child's ends. With the write end of stdout still open here, read
        // would block after the child exits instead of reporting end of file.
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        return rc == 0;
    }
    // Reads stdout up to the end of a line holding text; the poll limit only guards against a
    // hang. A line is taken whole: the pipe may hand over its first part alone.
    std::string ReadUntil(const std::string& text)
    {
        for (;;) {
            const size_t at = buffer.find(text);
            const size_t end = at == std::string::npos ? at : buffer.find('\n', at);
            if (end != std::string::npos) {
                // Output after the line stays for the next call: with "a\nready\nx" and the text
                // "ready", the newline is at 7, so eight characters are returned and "x" remains.
                const std::string upTo = buffer.substr(0, end + 1);
                buffer.erase(0, upTo.size());
                return upTo;
            }
            pollfd p{out, POLLIN, 0};
            // After 20 s without output, or at end of file below, the caller gets what has arrived
            // without the text, and its own find then fails. The buffer keeps that output.
            if (poll(&p, 1, 20000) != 1)
                return buffer;
            char b[1024];
            const ssize_t n = read(out, b, sizeof b);
            if (n <= 0)
                return buffer;
            buffer.append(b, static_cast<size_t>(n));
        }
    }
    void Say(const std::string& line) { [[maybe_unused]] ssize_t n = write(in, line.data(), line.size()); }
    // Blocks until the process ends. Death by a signal gives -1, so an expected 0 also proves that
    // the program ended by itself.
    int Wait()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // The id may be reused once the process is reaped, so the destructor must not signal it.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A failed ASSERT returns from the test early; this keeps the process from outliving it.
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (in >= 0)
            close(in);
        if (out >= 0)
            close(out);
    }
};

TEST(ProgramTest, OneCommandStartsDrivesAndTakesConsoleCommands)
{
    const std::string ready =
        (std::filesystem::temp_directory_path() / ("drivesim-ready-" + std::to_string(getpid()))).string();
    Child c;
    ASSERT_TRUE(c.Start({DRIVESIM_EXE, "--database", test::DatabaseFolder(), "--tcp-port", "0", "--udp-port", "0",
                         "--osci-port", "0", "--drive", "KV300:1.00,name=Pump,com=4,ip=127.0.0.5", "--drive", "uMPX",
                         "--ready-file", ready}));
    const std::string head = c.ReadUntil("ready");
    ASSERT_NE(std::string::npos, head.find("ready")) << head;
    std::smatch m;
    // The dot matches no newline, so the whole pattern has to be found in the line of drive 1. The
    // captures are the terminal path and the TCP port, which is unknown beforehand because port 0
    // was asked for.
    ASSERT_TRUE(std::regex_search(head, m,
                                  std::regex("drive 1 \"Pump\" KV300 .*RTU (/[^ ]+) station 1 .*"
                                             "TCP 127\\.0\\.0\\.5:([0-9]+) unit 1 \\| UDP 127\\.0\\.0\\.5:[0-9]+")))
        << head;
    const std::string pty = m[1];
    const int port = std::stoi(m[2]);
    std::error_code ec;
    // canonical follows the printed path to the real device; rfind from position 0 tests for a
    // prefix.
    EXPECT_EQ(0u, std::filesystem::canonical(pty, ec).string().rfind("/dev/pts/", 0)) << pty;
    EXPECT_NE(std::string::npos, head.find("drive 2 \"uMPX-2\" uMPX"));
    std::string readyText;
    {
        std::ifstream f(ready);
        readyText.assign(std::istreambuf_iterator<char>(f), {});
    }
    EXPECT_NE(std::string::npos, readyText.find("KIVORA_COM4=" + pty)) << readyText;

    modbus_t* tcp = modbus_new_tcp("127.0.0.5", port);
    ASSERT_EQ(0, modbus_connect(tcp)) << modbus_strerror(errno);
    modbus_set_slave(tcp, 1);
    modbus_set_response_timeout(tcp, 5, 0);
    uint16_t v = 0;
    ASSERT_EQ(1, modbus_read_registers(tcp, 12302, 1, &v));
    EXPECT_EQ(768, v);

    c.Say("fault Pump 4\n");
    // Waiting for the console's reply ensures that the fault is in place before its register is
    // read over TCP.
    EXPECT_NE(std::string::npos, c.ReadUntil("drive 1:").find("OC1"));
    ASSERT_EQ(1, modbus_read_registers(tcp, 1792, 1, &v));
    EXPECT_EQ(4, v);
    c.Say("fault 9 1\n");
    EXPECT_NE(std::string::npos, c.ReadUntil("no drive").find("\"9\""));
    modbus_close(tcp);
    modbus_free(tcp);

    c.Say("quit\n");
    EXPECT_NE(std::string::npos, c.ReadUntil("stopped").find("drivesim: stopped"));
    EXPECT_EQ(0, c.Wait());
    // Checked after Wait, since the program may still be cleaning up when it prints its last line.
    EXPECT_FALSE(std::filesystem::exists(ready));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(pty).parent_path())) << "the line's path is gone";
}

TEST(ProgramTest, WithoutConsoleItStopsOnASignal)
{
    Child c;
    ASSERT_TRUE(c.Start({DRIVESIM_EXE, "--database", test::DatabaseFolder(), "--tcp-port", "0", "--udp-port", "0",
                         "--links", "udp,tcp", "--drive", "VQ7400:2.10", "--no-stdin", "--fault", "1:3"}));
    const std::string head = c.ReadUntil("ready");
    EXPECT_NE(std::string::npos, head.find("drive 1: fault 3 E003")) << head;
    EXPECT_EQ(std::string::npos, head.find("RTU"));
    close(c.in); // an ended console does not stop it
    // Keeps the destructor from closing the same number again, which may belong to another
    // descriptor by then.
    c.in = -1;
    kill(c.pid, SIGTERM);
    EXPECT_NE(std::string::npos, c.ReadUntil("stopped").find("drivesim: stopped"));
    EXPECT_EQ(0, c.Wait());
}

TEST(ProgramTest, BadCommandLineIsRefusedWithUsage)
{
    Child c;
    ASSERT_TRUE(c.Start({DRIVESIM_EXE, "--database", test::DatabaseFolder(), "--drive", "NOPE"}));
    // No output is expected to hold this byte, so the call reads on until the pipe closes.
    c.ReadUntil("\x01"); // to the end of its output
    EXPECT_EQ(1, c.Wait());
    Child d;
    ASSERT_TRUE(d.Start({DRIVESIM_EXE, "--bogus"}));
    // An unknown option exits with 2, while the unknown model above exits with 1.
    EXPECT_EQ(2, d.Wait());
}

} // namespace
} // namespace drivesim
