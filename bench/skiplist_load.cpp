// The program window's start-up with a long port skip list: from creating the
// window until it has been shown and its show handler has loaded the list.
// Each size runs in a process of its own, so that its peak memory is its own.
//   skiplist_load [lines...]   (default: 100000 1000000)
#include "ProgramFile.h"
#include "SkipListFile.h"
#include "Unit1.h"

#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void WriteList(const std::string& FileName, long Lines) {
    std::ofstream Out(FileName, std::ios::binary);
    for (long I = 0; I < Lines; ++I)
        Out << (I % 65536) << "\r\n";
}

double PeakResidentMiB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

// Runs in the child: one start-up of the window.
int StartUp(int argc, char** argv, long Lines) {
    QApplication App(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    const QTemporaryDir Program;
    const QTemporaryDir Config;
    // The user's own settings could start a capture: these are empty.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Config.path());
    WriteList(ProgramFile(Program.path().toStdString(), PortSkipListName), Lines);
    const double Before = PeakResidentMiB();

    const auto Start = std::chrono::steady_clock::now();
    TForm1 Form(Program.path());
    Form1 = &Form;
    Form.show();
    QApplication::processEvents();
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (Form.skiplist->count() != Lines) {
        std::fprintf(stderr, "loaded %d of %ld lines\n", Form.skiplist->count(), Lines);
        return 1;
    }
    std::printf("startup_%ld_lines_seconds %.3f s\n", Lines, Seconds);
    std::printf("startup_%ld_lines_peak_rss %.0f MiB\n", Lines, PeakResidentMiB());
    std::printf("startup_%ld_lines_peak_rss_beyond_start %.0f MiB\n", Lines,
                PeakResidentMiB() - Before);
    Form1 = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> Sizes;
    for (int I = 1; I < argc; ++I)
        Sizes.push_back(std::atol(argv[I]));
    if (Sizes.empty())
        Sizes = {100'000, 1'000'000};
    int Failed = 0;
    for (const long Lines : Sizes) {
        std::fflush(stdout);
        const pid_t Child = fork();
        if (Child == 0) {
            const int Result = StartUp(1, argv, Lines);
            std::fflush(nullptr);
            _exit(Result);
        }
        int Status = 0;
        waitpid(Child, &Status, 0);
        Failed += !(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    return Failed == 0 ? 0 : 1;
}
