// ConfServer.exe [port] [seconds]: the stand-in conference server as a console program. Listens
// on 127.0.0.1 (default port 9000), answers the key exchange and prints every packet it
// receives; runs for the given seconds, or until the input ends (Ctrl+Z, Enter).
#include "ConfServer.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : 9000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "ConfServer: bad port %s\n", argv[1]);
        return 2;
    }
    standin::ConfServer server;
    server.SetLog([](const std::string &line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "ConfServer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("ConfServer: listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    else
        while (std::getchar() != EOF) {
        }
    server.Stop();
    return 0;
}
