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
    std::ofstream out(FileName, std::ios::binary);
    for (long i = 0; i < Lines; ++i) {
        out << (i % 65536) << "\r\n";
    }
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs in the child: one start-up of the window.
int StartUp(int Argc, char** Argv, long Lines) {
    QApplication app(Argc, Argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    const QTemporaryDir program;
    const QTemporaryDir config;
    // The user's own settings could start a capture: these are empty.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    WriteList(ProgramFile(program.path().toStdString(), PortSkipListName), Lines);
    const double before = PeakResidentMiB();

    const auto start = std::chrono::steady_clock::now();
    TForm1 form(program.path());
    Form1 = &form;
    form.show();
    QApplication::processEvents();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (form.skiplist->count() != Lines) {
        std::fprintf(stderr, "loaded %d of %ld lines\n", form.skiplist->count(), Lines);
        return 1;
    }
    std::printf("startup_%ld_lines_seconds %.3f s\n", Lines, seconds);
    std::printf("startup_%ld_lines_peak_rss %.0f MiB\n", Lines, PeakResidentMiB());
    std::printf("startup_%ld_lines_peak_rss_beyond_start %.0f MiB\n", Lines,
                PeakResidentMiB() - before);
    Form1 = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {100'000, 1'000'000};
    }
    int failed = 0;
    for (const long lines : sizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const int result = StartUp(1, argv, lines);
            std::fflush(nullptr);
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed == 0 ? 0 : 1;
}
