// pimoly-server: the game's local backend. Parses the options, serves until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "LocalCertificates.h"
#include "Options.h"
#include "pimoly_server/Server.h"

int main(int argc, char** argv) {
    using namespace pimoly::server;
    std::string error;
    // Starts at argv + 1, which leaves out the program's own name. A bad command line ends with
    // exit code 2, a failed start with 1.
    auto commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!commandLine) {
        std::cerr << "pimoly-server: " << error << " (see --help)\n";
        return 2;
    }
    if (commandLine->help) {
        std::cout << Usage();
        return 0;
    }

    std::string notice;
    // Has to run before the Server is constructed: it may fill in certFile and keyFile, and the
    // constructor takes the options as they are then.
    if (!PrepareDataFolder(*commandLine, &error, &notice)) {
        std::cerr << "pimoly-server: " << error << "\n";
        return 1;
    }
    if (!notice.empty()) std::cout << notice << std::endl;

    // Blocked before any thread starts, so every thread inherits the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed now fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    Server server(commandLine->options);
    if (!server.Start(&error)) {
        std::cerr << "pimoly-server: " << error << "\n";
        return 1;
    }
    const std::string& address = commandLine->options.address;
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    std::cout << "listening on https://" << host << ":" << server.port() << std::endl;

    int received = 0;
    // Takes the signal as an ordinary return value, so Stop() runs on the main thread and not
    // inside a signal handler.
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
