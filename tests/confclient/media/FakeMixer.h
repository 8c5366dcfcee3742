// A mixer table behind the audio mixer services: two mixers (0 behind the wave-out device, 1
// behind the wave-in device) with their destinations, source lines and controls, answering the
// winmm mixer calls the services make. Every value written is kept in its control.
#pragma once

#include "media/AudioMixer.h"

#include <windows.h>

#include <vector>

namespace fakemixer {

struct Line {
    DWORD id = 0;
    DWORD componentType = 0;
};

struct Control {
    DWORD id = 0;
    DWORD lineId = 0;
    DWORD type = 0;
    DWORD flags = 0;
    std::vector<DWORD> values{0};   // one per list item, else one
    std::vector<DWORD> itemLines{}; // a list's items: the line id each one stands for
};

struct Destination {
    Line line;
    std::vector<Line> sources;
};

struct Mixer {
    std::vector<Destination> destinations;
    std::vector<Control> controls;
};

struct Table {
    Mixer mixers[2];
    int opens = 0;
    int closes = 0;
    Control *Find(DWORD controlId);
};

// A sound card: speakers (volume 10, mute 11) with wave-out (volume 12, mute 13) and microphone
// playback (volume 14); the recording destination (volume 21, multiplexer 20 over microphone,
// line-in and stereo mix, the microphone selected) with microphone (volume 22) and line-in
// (volume 23) volumes of their own.
Table SoundCard();

// Puts the table behind the mixer services and binds them to it; the destructor takes it away.
class Installed {
public:
    explicit Installed(Table table);
    ~Installed();
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;
    Table &table;
};

} // namespace fakemixer
