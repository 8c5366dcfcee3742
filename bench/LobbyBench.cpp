// Lobby changes per second from socket to page: the stand-in server sends a burst of user
// logins and logouts over loopback to the real Velmora.exe, which keeps its lobby list and
// hands every change to a page window of this program as its copy-data record; the clock runs
// from the burst's first byte to the page's last record. Measured with the client's own
// inbound limit and with one shrunk to 32 KiB, where the client holds the server back while
// it catches up. Run under Wine by `make bench` (tools/bench.sh).
//   lobby_bench [changes per run, default 20000] [runs per case, default 3]
#include "LobbyRig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr DWORD kTimeoutMs = 300000;

// Changes per second of one run, or a negative value when the run failed.
double Run(DWORD inboundLimit, size_t changes) {
    LobbyRig rig(inboundLimit);
    if (!rig.Start(30000)) {
        std::fprintf(stderr, "lobby_bench: the client did not log in\n");
        return -1;
    }
    rig.StartFlood(changes);
    const ULONGLONG start = ::GetTickCount64();
    const bool all = rig.page.WaitFor([&] { return rig.PageChanges() >= changes; }, kTimeoutMs);
    const ULONGLONG took = std::max<ULONGLONG>(::GetTickCount64() - start, 1);
    std::set<std::wstring> users;
    if (!all || rig.JoinFlood() != changes || !rig.PageUsers(users) || users != rig.ServerUsers()) {
        std::fprintf(stderr, "lobby_bench: %zu of %zu changes reached the page\n", rig.PageChanges(),
                     changes);
        return -1;
    }
    return static_cast<double>(changes) * 1000.0 / static_cast<double>(took);
}
} // namespace

int main(int argc, char **argv) {
    const long changesArg = argc > 1 ? std::atol(argv[1]) : 20000;
    const long runsArg = argc > 2 ? std::atol(argv[2]) : 3;
    if (changesArg < 1 || changesArg > 1000000 || runsArg < 1 || runsArg > 20) {
        std::fprintf(stderr, "usage: lobby_bench [changes 1..1000000] [runs 1..20]\n");
        return 2;
    }
    const size_t changes = static_cast<size_t>(changesArg);
    const struct {
        const char *name;
        DWORD inboundLimit;
    } cases[] = {{"client's inbound limit", 0}, {"inbound limit 32 KiB", 32 * 1024}};
    int status = 0;
    for (const auto &c : cases) {
        std::vector<double> rates;
        for (long i = 0; i < runsArg; ++i) {
            const double rate = Run(c.inboundLimit, changes);
            if (rate < 0) {
                status = 1;
                break;
            }
            rates.push_back(rate);
        }
        if (rates.empty())
            continue;
        std::sort(rates.begin(), rates.end());
        std::printf(
            "LobbyChangesSocketToPage/%-24s %7zu changes  median %8.0f changes/s  (min %.0f, max %.0f, "
            "%zu runs)\n",
            c.name, changes, rates[rates.size() / 2], rates.front(), rates.back(), rates.size());
        std::fflush(stdout);
    }
    return status;
}
