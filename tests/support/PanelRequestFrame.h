// A frame as a control panel sends it: '@', type, big-endian total length, word, ' ', the
// arguments, CR. Portable (no windows.h), for the native tests and the test panel alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> PanelRequestFrame(char type, const std::string &word,
                                              const std::vector<uint8_t> &args) {
    std::vector<uint8_t> f = {'@', static_cast<uint8_t>(type), 0, 0};
    f.insert(f.end(), word.begin(), word.end());
    f.push_back(' ');
    f.insert(f.end(), args.begin(), args.end());
    f.push_back('\r');
    f[2] = static_cast<uint8_t>(f.size() >> 8);
    f[3] = static_cast<uint8_t>(f.size());
    return f;
}

} // namespace testsupport
