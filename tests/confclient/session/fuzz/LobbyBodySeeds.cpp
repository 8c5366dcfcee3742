// Writes the seed bodies of the lobby body fuzz target into the folder given as its argument:
// one sound body of every kind, made with the records' own defaults and the client's writers,
// with the bytes the target reads behind a conference (title and password) and behind the
// options (key and value pairs). Run by tools/fuzz.sh before the target.
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "session/wire/ConfRecords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void AppendUnits(Bytes &b, const std::u16string &text) {
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
}

S_ENTIRE_USER User(uint16_t index, uint8_t flags, const std::u16string &id, const std::u16string &name) {
    S_ENTIRE_USER u;
    u.SetU16(S_ENTIRE_USER::kUserIndex, index);
    u.SetU8(S_ENTIRE_USER::kFlags, flags);
    u.SetText(S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits - 1, id);
    u.SetText(S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits - 1, name);
    return u;
}

Bytes Conference() {
    S_CONFINFOEX conf;
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 3);
    conf.SetU16(S_CONFINFOEX::kMaxUsers, 10);
    conf.SetU16(S_CONFINFOEX::kCurUsers, 2);
    conf.SetText(S_CONFINFOEX::kOpenerId, S_CONFINFOEX::kIdUnits - 1, u"ann");
    conf.SetText(S_CONFINFOEX::kOpenerName, S_CONFINFOEX::kNameUnits - 1, u"Ann");
    conf.SetText(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits - 1, u"C-3");
    Bytes b = wire::body::ConfInfoChange(conf.bytes.data(), u"Weekly", u"secret");
    AppendUnits(b, std::u16string(u"Review") + u'\0' + u"pw");
    return b;
}

Bytes Options() {
    S_CONFOPTION o;
    o.SetText(242, 32, u"pages.example");
    Bytes b(o.bytes.begin(), o.bytes.end());
    // Keys 129 (media share 1, stored as 3), 185 (second video) and 200 (no field).
    for (const uint8_t key : {129, 185, 200}) {
        b.push_back(key);
        b.insert(b.end(), {1, 0, 0, 0});
    }
    return b;
}

bool Write(const std::string &path, const Bytes &b) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lobby_body_seeds FOLDER\n");
        return 2;
    }
    const S_ENTIRE_USER ann = User(1, 1, u"ann", u"Ann Lee"), bob = User(2, 0, u"bob", u"Bob");
    Bytes page{2, 0};
    page.insert(page.end(), ann.bytes.begin(), ann.bytes.end());
    page.insert(page.end(), bob.bytes.begin(), bob.bytes.end());

    Bytes login(152, 0);
    wire::StoreLE16(login.data() + 14, 7);
    wire::StoreUtf16Field(login.data() + 88, 31, u"Me");

    Bytes participant(152, 0);
    wire::StoreLE16(participant.data() + 12, 4);
    wire::StoreLE16(participant.data() + 16, 3);
    wire::StoreUtf16Field(participant.data() + 24, 31, u"bob");
    wire::StoreUtf16Field(participant.data() + 88, 31, u"Bob");

    Bytes text;
    AppendUnits(text, u"C-3");

    const struct {
        const char *name;
        Bytes body;
    } seeds[] = {
        {"user", Bytes(ann.bytes.begin(), ann.bytes.end())},
        {"user-page", page},
        {"conference", Conference()},
        {"conference-head", wire::body::DefaultConfHead()},
        {"login-answer", login},
        {"participant", participant},
        {"options", Options()},
        {"agenda-text", text},
        {"room-index", {42, 0, 0, 0}},
    };
    const std::string folder = argv[1];
    for (const auto &s : seeds)
        if (!Write(folder + "/" + s.name, s.body)) {
            std::fprintf(stderr, "lobby_body_seeds: cannot write %s/%s\n", folder.c_str(), s.name);
            return 1;
        }
    return 0;
}
