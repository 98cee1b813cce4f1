// What the window tests reach inside the main window: its sniffer, whether a
// hand-over runs, and its clock.
#pragma once

#include "Unit1.h"

#include <chrono>

struct TestAccess {
    static TTovakSniffer& Sniffer(TForm1& Form) { return *Form.FSniffer; }
    static bool HandingOver(const TForm1& Form) { return Form.FSniffer->HandingOver(); }
    static void SetClock(TForm1& Form, std::chrono::system_clock::time_point Now) {
        Form.FClock = [Now] { return Now; };
    }
};
