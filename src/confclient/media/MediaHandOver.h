// CMediaHandOver: takes received media packets off a connection thread and hands them to the
// user-interface thread, which owns every video window. Offer copies the packet into a queue
// under a lock and posts one message to the draining window when the queue was empty; the window
// then takes every queued packet at once. A message per packet would cost a cross-thread post
// each; a lock and a copy cost far less. Offer may run on any thread; Attach, Detach and TakeAll
// on the thread of the draining window. The queue is bounded: beyond kMaxQueued packets new
// ones are dropped (and counted) until the window drains.
#pragma once

#include "classlib/Lock.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

class CMediaHandOver {
public:
    struct Packet {
        uint16_t code = 0;
        uint16_t channel = 0;
        std::vector<BYTE> bytes;
    };
    static constexpr size_t kMaxQueued = 4096;
    static constexpr size_t kMaxSpare = 256;

    CMediaHandOver() = default;
    CMediaHandOver(const CMediaHandOver &) = delete;
    CMediaHandOver &operator=(const CMediaHandOver &) = delete;

    // The window that drains, and the message posted to it (wParam and lParam 0).
    void Attach(HWND window, UINT message);
    // No window any more: nothing is posted and the queued packets are dropped.
    void Detach();
    // Copies the packet for the draining window; false when it was dropped (no window, the queue
    // full, or the wake-up could not be posted).
    bool Offer(uint16_t code, uint16_t channel, const BYTE *data, UINT length);
    // Every queued packet, in order of arrival; the next Offer posts again.
    std::deque<Packet> TakeAll();
    // Gives the buffers of drained packets back for later packets.
    void Recycle(std::deque<Packet> &&drained);
    // Packets dropped because the queue was full or the window could not be woken.
    unsigned long Dropped();

private:
    classlib::CriticalSection lock;
    HWND window = nullptr;
    UINT message = 0;
    std::deque<Packet> queue;
    // Buffers of drained packets, kept for the next ones so that a steady stream allocates nothing.
    std::vector<std::vector<BYTE>> spare;
    bool posted = false;
    unsigned long dropped = 0;
};
