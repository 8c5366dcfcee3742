// The local user's login and server data: a value type, handed out by copy by the session.
#pragma once

#include <cstdint>
#include <string>

struct S_LOCALUSERINFO {
    uint16_t port = 0;
    uint16_t groupCode = 0xFFFF;
    uint16_t userIndex = 0xFFFF; // the user's index (channel) given by the server
    uint16_t userLevel = 0; // low byte % 10 is the role (4 an observer); bit 8 may ask for remote control
    uint16_t dssPort = 0;   // desktop-sharing server port
    std::wstring id;
    std::wstring name;
    std::wstring password;
    std::wstring serverAddress;
};
