// A time limit for a window test that meets a FIFO: when the window has not
// got past the FIFO in time, the watchdog opens the FIFO's other end, which
// lets a blocked open() return, and remembers that it had to.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

class TFifoWatchdog {
public:
    TFifoWatchdog(std::string Fifo, std::chrono::milliseconds Limit)
        : FFifo(std::move(Fifo)), FThread([this, Limit] { Watch(Limit); }) {}
    TFifoWatchdog(const TFifoWatchdog&) = delete;
    TFifoWatchdog& operator=(const TFifoWatchdog&) = delete;
    ~TFifoWatchdog() {
        {
            const std::lock_guard lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    // Whether the window was held up by the FIFO.
    bool Fired() const { return FFired; }

private:
    void Watch(std::chrono::milliseconds Limit) {
        std::unique_lock lock(FMutex);
        if (FWake.wait_for(lock, Limit, [this] { return FDone; })) {
            return;
        }
        FFired = true;
        // Both ends at once free a reader and a writer alike; again and
        // again, for every open that may come.
        while (!FWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return FDone; })) {
            const int fd = ::open(FFifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    std::string FFifo;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::atomic<bool> FFired = false;
    std::thread FThread;
};
