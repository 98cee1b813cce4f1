// The capture helper as the library sees it: one process per open adapter,
// started with nothing of this process's but its two channels, and never
// left behind.
#pragma once

#include "ControlChannel.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

class TCaptureHelperProcess {
public:
    // Starts the helper next to the program for Interface and waits until it
    // has opened the adapter. nullptr on failure, with the reason set as the
    // library's latest error.
    static std::unique_ptr<TCaptureHelperProcess> Start(const std::string& Interface);

    TCaptureHelperProcess(const TCaptureHelperProcess&) = delete;
    TCaptureHelperProcess& operator=(const TCaptureHelperProcess&) = delete;
    ~TCaptureHelperProcess();

    // The read end of the frame stream; the caller owns it from then on.
    FILE* TakeStream();

    // Empty on success, otherwise why not.
    std::string SetPromiscuous();
    // Lets the frames flow.
    void BeginCapture();

    // Ends the helper, once, and waits for it.
    void End();
    // Why the frame stream ended when End was not called: the helper's own
    // failure text, or how it exited. Waits for the helper.
    std::string EndReason();

    // Takes the helper Pid with our ends of its channels.
    TCaptureHelperProcess(pid_t Pid, int Control, FILE* Stream);

private:
    void Reap();              // FLock held
    std::string GoneReason(); // FLock held; as EndReason

    std::mutex FLock;
    pid_t FPid;
    int FControl;
    FILE* FStream;
    control::TLineReader FReader;
    bool FReaped = false;
    int FStatus = 0;
    std::string FLastWords; // the failure it reported before it ended
};
