/*
 * Connection threads fill a queue and one window empties it, with every shared field read and
 * written under a single lock. The posted flag tells whether a wake-up is already on its way: an
 * Offer that finds it clear posts the message, and TakeAll clears it again, so a burst of packets
 * costs one post. After use, the window can return the buffers through Recycle, and Offer draws on
 * that pool before it allocates.
 */
#include "MediaHandOver.h"

#include "shell/ClientLog.h"

void CMediaHandOver::Attach(HWND target, UINT wake) {
    classlib::ScopedLock g(lock);
    window = target;
    message = wake;
    posted = false;
}

void CMediaHandOver::Detach() {
    classlib::ScopedLock g(lock);
    window = nullptr;
    queue.clear();
    posted = false;
}

bool CMediaHandOver::Offer(uint16_t code, uint16_t channel, const BYTE *data, UINT length) {
    if (!data || length == 0)
        return false;
    classlib::ScopedLock g(lock);
    if (!window)
        return false;
    if (queue.size() >= kMaxQueued) {
        // The window has not drained for a long while: later packets are dropped, not stored.
        if (dropped++ % 1024 == 0)
            AddLog(LOG_ERROR, L"[CMediaHandOver] %u packets wait: packet %u of channel %u dropped",
                   static_cast<unsigned>(queue.size()), code, channel);
        return false;
    }
    Packet packet;
    packet.code = code;
    packet.channel = channel;
    if (!spare.empty()) {
        packet.bytes = std::move(spare.back());
        spare.pop_back();
    }
    // A recycled buffer keeps its capacity, so assign allocates only when this packet is larger.
    packet.bytes.assign(data, data + length);
    queue.push_back(std::move(packet));
    if (posted)
        return true;
    if (!::PostMessageW(window, message, 0, 0)) {
        const DWORD error = ::GetLastError();
        // The lock is still held, so the last entry is this very packet; posted stays false and
        // the next Offer tries again.
        queue.pop_back();
        ++dropped;
        AddLog(LOG_ERROR,
               L"[CMediaHandOver] the window could not be woken (%lu): packet of channel %u dropped", error,
               channel);
        return false;
    }
    posted = true;
    return true;
}

std::deque<CMediaHandOver::Packet> CMediaHandOver::TakeAll() {
    classlib::ScopedLock g(lock);
    std::deque<Packet> taken;
    taken.swap(queue);
    posted = false;
    return taken;
}

void CMediaHandOver::Recycle(std::deque<Packet> &&drained) {
    classlib::ScopedLock g(lock);
    for (Packet &p : drained) {
        if (spare.size() >= kMaxSpare)
            break;
        spare.push_back(std::move(p.bytes));
    }
    drained.clear();
}

unsigned long CMediaHandOver::Dropped() {
    classlib::ScopedLock g(lock);
    return dropped;
}
