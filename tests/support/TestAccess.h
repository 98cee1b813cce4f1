// What the window tests reach inside the main window: its sniffer, whether a
// hand-over runs, the start of each hand-over, and its clock.
#pragma once

#include "Unit1.h"

#include <chrono>
#include <functional>

struct TestAccess {
    static TTovakSniffer& Sniffer(TForm1& Form) { return *Form.FSniffer; }
    static bool HandingOver(const TForm1& Form) { return Form.FSniffer->HandingOver(); }
    // Hook runs with the frame's index at the start of every hand-over, right
    // before the window's packet handler; from the next Start on.
    static void BeforeEachPacket(TForm1& Form, std::function<void(int32_t Index)> Hook) {
        Form.FSniffer->SetOnPacket(
            [&Form, hook = std::move(Hook)](int32_t Index, const uint8_t* Frame, int32_t Size,
                                            const TTovakPacketBase& Packet) {
                hook(Index);
                Form.SnifferPacket(Index, Frame, Size, Packet);
            });
    }
    static void SetClock(TForm1& Form, std::chrono::system_clock::time_point Now) {
        Form.FClock = [Now] { return Now; };
    }
};
