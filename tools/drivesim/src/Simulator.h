// A set of simulated drives with their links, built from a set-up (file and/or command line).
#pragma once

#include "Links.h"
#include "SimDrive.h"

#include <memory>
#include <string>
#include <vector>

namespace drivesim {

struct SimOptions {
    std::string databaseFolder; // empty: "Database" beside the program
    std::string language = "EN";
    uint16_t tcpPort = 1502;  // Modbus-TCP port of every drive (on its own address); 0: any free
    uint16_t udpPort = 6000;  // UDP data port of every drive; 0: any free
    uint16_t osciPort = 6001; // where the oscilloscope stream goes; 0: the client's port + 1
    bool rtu = true, tcp = true, udp = true;
    std::vector<DriveSetup> drives;
    std::vector<std::string> startCommands; // console commands run once everything listens
    std::string readyFile;                  // written when every drive listens
};

// "MODEL[:VERSION][,key=value]...": keys name, station, ip, com, password, type-code, and
// parameter codes ("P00.07=35.00", in the parameter's display unit).
bool ParseDriveLine(const std::string& text, int position, DriveSetup* out, std::string* error);
// A set-up file: "key = value" lines, "#" comments; keys database, language, tcp-port, udp-port,
// osci-port, drive (a drive description, once per drive) and command (a console command run at start).
bool ParseSetupFile(const std::string& path, SimOptions* options, std::string* error);
// The command line; help is set for --help.
bool ParseCommandLine(int argc, char** argv, SimOptions* options, bool* help, std::string* error);
std::string Usage();

// A console line in words: blanks separate them, and a word in double or single quotes may hold
// blanks ("status \"KV300 pump\""). False with a reason for an unclosed quote.
bool SplitConsoleLine(const std::string& line, std::vector<std::string>* words, std::string* error);
// A word as the console takes it back: quoted when it holds blanks or quotes.
std::string QuoteConsoleWord(const std::string& word);

class Simulator {
public:
    ~Simulator() { Stop(); }
    // Loads every drive's model and starts all links; on failure nothing keeps running.
    bool Start(const SimOptions& options, Clock* clock, std::string* error);
    void Stop();

    size_t Count() const { return drives_.size(); }
    SimDrive& Drive(size_t i) { return *drives_[i]->drive; }
    std::string RtuPath(size_t i) const { return drives_[i]->rtu ? drives_[i]->rtu->SlavePath() : ""; }
    uint16_t TcpPort(size_t i) const { return drives_[i]->tcp ? drives_[i]->tcp->Port() : 0; }
    uint16_t UdpPort(size_t i) const { return drives_[i]->udp ? drives_[i]->udp->Port() : 0; }
    uint64_t StreamDatagrams(size_t i) const { return drives_[i]->udp ? drives_[i]->udp->StreamDatagrams() : 0; }

    // One line per drive: where it listens.
    std::string Endpoints() const;
    // The lines of the ready file: the listing plus "KIVORA_COM<n>=<pty>" for drives given a COM.
    std::string ReadyText() const;
    // A console command ("help" lists them); returns the reply, quit set for "quit".
    std::string Execute(const std::string& line, bool* quit);

private:
    struct Entry {
        std::unique_ptr<SimDrive> drive;
        std::unique_ptr<RtuLink> rtu;
        std::unique_ptr<TcpLink> tcp;
        std::unique_ptr<UdpLink> udp;
    };
    int Find(const std::string& which) const; // 1-based number or name; -1 when none
    std::vector<std::unique_ptr<Entry>> drives_;
    uint16_t osciPort_ = 0;
};

std::string IpText(uint32_t ip);
bool ParseIp(const std::string& text, uint32_t* ip);

} // namespace drivesim
