// Writes the record-file fuzz target's seeds: files of the real writer (current version with
// attachments, media and an index; one never stopped) and heads of the old versions.
#include "../wire/RecordFixture.h"

#include <cstdio>
#include <string>

namespace {

// Binary mode keeps the bytes as built; in text mode Windows would turn each 0x0A into two bytes
// and shift all that follows.
void Save(const std::string &folder, const char *name, const recordtest::Bytes &bytes) {
    const std::string path = folder + "/" + name;
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

recordtest::Bytes Recording(uint16_t version, bool stopped) {
    using namespace wire::record;
    // Attachments go in while the writer is suspended, and the suspension is lifted before the
    // product name and the timed records. The record times rise from 0 to 2500, and Finish closes
    // at 3000, after the last of them.
    recordtest::FileBuilder f(version);
    f.writer.SetSuspended(true);
    // A name field of 32 UTF-16 units takes 64 bytes, and the 4 left over are the content; the
    // skin below has 2.
    recordtest::Bytes agenda(64 + 4, 'a');
    wire::StoreUtf16Field(agenda.data(), 32, u"C1_doc.txt");
    f.writer.AppendAttachment(REC_AGENDA_FILE, agenda.data(), agenda.size());
    recordtest::Bytes skin(64 + 2, 's');
    wire::StoreUtf16Field(skin.data(), 32, u"back.bmp");
    f.writer.AppendAttachment(REC_SKIN_FILE, skin.data(), skin.size());
    f.writer.CountSkin();
    f.writer.SetSuspended(false);
    f.AddProductName(u"Velmora");
    f.Add(301, recordtest::Bytes(674, 0), 0);
    f.Add(323, recordtest::Bytes(152, 1), 10);
    // An 8-byte head, then text. The second word, 16, is the text's length in bytes: eight UTF-16
    // units, six colour digits and "hi".
    f.Add(461, recordtest::Body({1,   0, 16,  0, 0,   0, 0,   0, 'F', 0, 'F', 0,
                                 '0', 0, '0', 0, '0', 0, '0', 0, 'h', 0, 'i', 0}),
          900);
    f.Add(2010, recordtest::Media(1, 0x11), 1000, true);
    f.Add(2010, recordtest::Media(1, 0x12), 1100);
    f.Add(3000, recordtest::Bytes(60, 40), 1200);
    f.Add(1000, recordtest::Media(1, 0x21), 1300);
    f.Add(2202, recordtest::Media(1, 0x31), 1400);
    f.Add(332, recordtest::Bytes(152, 2), 2500);
    return stopped ? f.Finish(3000) : f.Unfinished();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The same records go under each version number, so the seeds differ in what the reader makes
    // of them.
    Save(folder, "current.vl", Recording(5786, true));
    Save(folder, "unstopped.vl", Recording(5786, false));
    Save(folder, "v5650.vl", Recording(5650, true));
    Save(folder, "v5500.vl", Recording(5500, true));
    Save(folder, "v5380.vl", Recording(5380, true));
    return 0;
}
