// drivesim: starts a set of simulated drives on Modbus RTU, Modbus-TCP and UDP, prints where each
// listens, then takes console commands (fault injection, run, stop, ...) until quit or a signal.
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

std::string ProgramFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

bool WriteReadyFile(const std::string& path, const std::string& text)
{
    // Written whole under another name first, so a reader never sees half of it.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    drivesim::SimOptions options;
    bool help = false, readStdin = true;
    std::string error;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-stdin")
            readStdin = false;
    if (!drivesim::ParseCommandLine(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "drivesim: %s\n%s", error.c_str(), drivesim::Usage().c_str());
        return 2;
    }
    if (help) {
        std::fputs(drivesim::Usage().c_str(), stdout);
        return 0;
    }
    if (options.databaseFolder.empty())
        options.databaseFolder = ProgramFolder() + "/Database";

    // Signals are taken through a descriptor; the link threads started below inherit the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int sfd = signalfd(-1, &set, SFD_CLOEXEC);

    drivesim::SteadyClock clock;
    drivesim::Simulator sim;
    if (!sim.Start(options, &clock, &error)) {
        std::fprintf(stderr, "drivesim: %s\n", error.c_str());
        return 1;
    }
    std::printf("drivesim: %zu drive(s) from %s\n%s", sim.Count(), options.databaseFolder.c_str(),
                sim.Endpoints().c_str());
    bool quit = false;
    for (const std::string& c : options.startCommands)
        std::fputs(sim.Execute(c, &quit).c_str(), stdout);
    if (!options.readyFile.empty() && !WriteReadyFile(options.readyFile, sim.ReadyText()))
        std::fprintf(stderr, "drivesim: cannot write %s\n", options.readyFile.c_str());
    std::printf("ready%s\n", readStdin ? " (type help for commands)" : "");
    std::fflush(stdout);

    std::string pending;
    while (!quit) {
        pollfd p[2] = {{sfd, POLLIN, 0}, {readStdin ? 0 : -1, POLLIN, 0}};
        if (poll(p, 2, -1) < 0)
            continue;
        if (p[0].revents)
            break;
        if (!p[1].revents)
            continue;
        char buf[512];
        const ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) { // console closed: keep simulating until a signal comes
            readStdin = false;
            continue;
        }
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos && !quit) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            std::fputs(sim.Execute(line, &quit).c_str(), stdout);
            std::fflush(stdout);
        }
    }
    sim.Stop();
    if (!options.readyFile.empty())
        std::remove(options.readyFile.c_str());
    std::printf("drivesim: stopped\n");
    return 0;
}
