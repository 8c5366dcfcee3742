// ConfServer.exe [port] [seconds] [--lobby] [--rooms] [--level <n>]: the stand-in conference server as a
// console program. Listens on 127.0.0.1 (default port 9000; port 0 takes a free one), says the port it got in
// its first line "ConfServer: listening on 127.0.0.1:<port>", answers the key exchange and prints every
// packet it receives and sends ("recv client <n> code <c> extra <e> body <bytes>", "send client ..."); runs
// for the given seconds, or until the input ends (Ctrl+Z, Enter). With --lobby it also plays a small lobby:
// three users and two conferences, every login accepted, and a few seconds after the first login a user
// logging in, a conference's count changing and a conference opening, as a live server would report them.
// With --rooms several clients can open, join and leave conference rooms together; every login
// is accepted and answered with the lobby's lists (empty without --lobby). The port line then
// ends "with rooms".
// With --level the lobby's logins are accepted with that user level (4 is an observer).
#include "ConfServer.h"
#include "Lobby.h"
#include "Rooms.h"
#include "Talk.h"

#include "net/wire/ProtocolCodes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <atomic>
#include <thread>
#include <vector>

namespace {
// Lines of the input script the rooms (with --rooms), each answered with "ConfServer: ok <line>"
// or "ConfServer: refused <line>":
//   member <room> <id> <name>   a participant without a connection enters the room
//   leave <room> <channel>      that participant leaves
//   banish <room> <channel>     the participant on the channel is banished
//   delete <room> <reason>      the room is deleted
//   type <room> <type>          the room changes its type
//   videos <room> <count>       the room shows that many videos
//   labels <room> <count>       pane labels "Pane 1".. for the first count panes
//   say <room> <channel> <text> the participant on the channel says the text (461)
//   chief <room> <channel>      the participant on the channel becomes the chief
//   openchat <room> <0 or 1>    the room's chat is open to all, or the chief's
//   refuse <code> <reason>      500, 503, 800, 900 or 910 are refused with the reason (0: no more)
//   send <code> <extra> <hex>   that packet to every client (the body in hexadecimal, "-" none)
//   option <offset> <value>     the u32 at the offset of the options record later logins get
//   level <value>               the user level later logins are accepted with
// Any other line is ignored.
std::vector<uint8_t> FromHex(const std::string &hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// The talk lines; false for a verb that is not one of them.
bool TalkCommand(const std::string &verb, unsigned first, std::istringstream &in, standin::ConfServer &server,
                 standin::Lobby &lobby, standin::Rooms &rooms, standin::Talk &talk, bool &done) {
    const auto at = static_cast<uint16_t>(first);
    unsigned value = 0;
    if (verb == "say") {
        std::string text;
        in >> value;
        std::getline(in >> std::ws, text);
        done = rooms.MemberChat(at, static_cast<uint16_t>(value), std::u16string(text.begin(), text.end()));
    } else if (verb == "chief") {
        in >> value;
        done = rooms.SetChief(at, static_cast<uint16_t>(value));
    } else if (verb == "openchat") {
        in >> value;
        done = rooms.SetOpenChat(at, value != 0);
    } else if (verb == "refuse") {
        in >> value;
        talk.Refuse(at, static_cast<uint16_t>(value));
        done = true;
    } else if (verb == "send") {
        std::string hex;
        in >> value >> hex;
        done = server.SendToAll(at, hex == "-" ? std::vector<uint8_t>() : FromHex(hex),
                                static_cast<uint16_t>(value)) > 0;
    } else if (verb == "level") {
        // Whichever answers the login: the server itself, or the lobby (the first user's index).
        server.SetLoginUserLevel(at);
        lobby.SetOwnUser(1, at);
        done = true;
    } else if (verb == "option") {
        in >> value;
        std::vector<uint8_t> record = server.OptionsRecord();
        done = first + 4 <= record.size();
        if (done) {
            for (int i = 0; i < 4; ++i)
                record[first + i] = static_cast<uint8_t>(value >> (8 * i));
            server.SetOptionsRecord(record);
        }
    } else {
        return false;
    }
    return true;
}

void RunCommands(standin::ConfServer &server, standin::Lobby &lobby, standin::Rooms &rooms,
                 standin::Talk &talk, bool withRooms, const std::function<void(const std::string &)> &print) {
    std::string line;
    uint16_t nextUserIndex = 900; // the test members' user indexes
    int c = 0;
    while ((c = std::getchar()) != EOF) {
        if (c != '\n') {
            if (c != '\r')
                line.push_back(static_cast<char>(c));
            continue;
        }
        std::istringstream in(line);
        std::string verb, name;
        unsigned room = 0, value = 0;
        in >> verb >> room;
        bool known = withRooms, done = false;
        const auto at = static_cast<uint16_t>(room);
        if (withRooms && TalkCommand(verb, room, in, server, lobby, rooms, talk, done)) {
        } else if (verb == "member") {
            standin::ConfServer::ClientUser user;
            std::string id;
            in >> id;
            std::getline(in >> std::ws, name);
            user.index = nextUserIndex++;
            user.id.assign(id.begin(), id.end());
            user.name.assign(name.begin(), name.end());
            done = rooms.AddTestMember(at, user) != 0xFFFF;
        } else {
            in >> value;
            const auto v = static_cast<uint16_t>(value);
            if (verb == "leave")
                done = rooms.RemoveMember(at, v);
            else if (verb == "banish")
                done = rooms.Banish(at, v);
            else if (verb == "delete")
                done = rooms.DeleteRoom(at, v);
            else if (verb == "videos")
                done = rooms.SetVisibleVideos(at, static_cast<uint8_t>(v));
            else if (verb == "type")
                done = rooms.ChangeRoomType(at, static_cast<uint8_t>(v));
            else if (verb == "labels") {
                std::vector<standin::Rooms::PaneLabel> labels;
                for (unsigned i = 0; i < value && i < 100; ++i)
                    labels.push_back(
                        {static_cast<uint16_t>(i), u"", u"Pane " + std::u16string(1, u'1' + i % 9)});
                done = rooms.SendPaneLabels(at, labels);
            } else
                known = false;
        }
        if (known)
            print(std::string("ConfServer: ") + (done ? "ok " : "refused ") + line);
        line.clear();
    }
}

void FillDemoLobby(standin::Lobby &lobby) {
    lobby.AddUser({11, u"ann", u"Ann Lee", true});
    lobby.AddUser({12, u"bob", u"Bob Marsh", false});
    lobby.AddUser({13, u"cy", u"Cy Tanaka", true});
    standin::LobbyConf weekly;
    weekly.startTime = static_cast<uint32_t>(std::time(nullptr)) - 1800; // opened half an hour ago
    weekly.roomIndex = 3;
    weekly.roomType = 1;
    weekly.curUsers = 2;
    weekly.code = u"C-3";
    weekly.title = u"Weekly review";
    weekly.openerId = u"ann";
    weekly.openerName = u"Ann Lee";
    lobby.AddConf(weekly);
    standin::LobbyConf board = weekly;
    board.roomIndex = 4;
    board.roomType = 8;
    board.curUsers = 1;
    board.code = u"C-4";
    board.title = u"Design board";
    board.password = u"secret";
    lobby.AddConf(board);
}
} // namespace

int main(int argc, char **argv) {
    int port = 9000, seconds = 0, numbers = 0;
    bool withLobby = false, withRooms = false;
    int level = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--lobby") == 0)
            withLobby = true;
        else if (std::strcmp(argv[i], "--rooms") == 0)
            withRooms = true;
        else if (numbers++ == 0)
            port = std::atoi(argv[i]);
        else
            seconds = std::atoi(argv[i]);
    }
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "ConfServer: bad port %d\n", port);
        return 2;
    }
    standin::ConfServer server;
    const auto print = [](const std::string &line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    server.SetLog(print);
    standin::Lobby lobby(server);
    standin::Rooms rooms(server, &lobby);
    rooms.SetLog([print](const std::string &line) { print("ConfServer: " + line); });
    if (withLobby)
        FillDemoLobby(lobby);
    if (level >= 0 && level <= 0xFFFF)
        lobby.SetOwnUser(1, static_cast<uint16_t>(level));
    if (withLobby || withRooms)
        lobby.Install();
    standin::Talk talk(server, rooms);
    talk.SetLog([print](const std::string &line) { print("ConfServer: " + line); });
    if (withRooms) {
        rooms.Install();
        talk.Install();
    }
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "ConfServer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("ConfServer: listening on 127.0.0.1:%u%s%s\n", server.Port(),
                withLobby ? " with a lobby" : "", withRooms ? " with rooms" : "");
    std::fflush(stdout);
    std::atomic<bool> ending{false};
    std::thread changes;
    if (withLobby) {
        changes = std::thread([&server, &lobby, &ending] {
            while (!server.WaitForPacket(wire::CMD_LOBY_LOGIN, 200))
                if (ending)
                    return;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            lobby.UserLogsIn({14, u"dee", u"Dee Okafor", true});
            lobby.ConfUsersChange(3, 3);
            standin::LobbyConf sync;
            sync.startTime = static_cast<uint32_t>(std::time(nullptr));
            sync.roomIndex = 5;
            sync.roomType = 1;
            sync.curUsers = 1;
            sync.code = u"C-5";
            sync.title = u"Team sync";
            sync.openerId = u"dee";
            sync.openerName = u"Dee Okafor";
            lobby.ConfOpens(sync);
            std::printf("ConfServer: dee logged in, conference 3 has 3 users, dee opened conference 5\n");
            std::fflush(stdout);
        });
    }
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    else
        RunCommands(server, lobby, rooms, talk, withRooms, print);
    ending = true;
    if (changes.joinable())
        changes.join();
    server.Stop();
    return 0;
}
