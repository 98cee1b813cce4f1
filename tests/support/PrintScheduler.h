// A CUPS scheduler of the test's own: its configuration, spool, logs and
// printouts in a folder of its own, reached through a local socket, and the
// test process pointed at it, so that the machine's own queues, default
// printer and /etc/cups are neither used nor changed. Needs root.
#pragma once

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TPrintScheduler {
public:
    // Starts the scheduler with no queue; throws std::runtime_error when it
    // does not come up.
    TPrintScheduler();
    TPrintScheduler(const TPrintScheduler&) = delete;
    TPrintScheduler& operator=(const TPrintScheduler&) = delete;
    // Stops the scheduler, removes its folder and gives the process its
    // environment back.
    ~TPrintScheduler();

    // Adds a PDF printer whose printouts land in the returned file; the
    // scheduler's default printer when Default. Throws when it is refused.
    std::filesystem::path AddPdfQueue(const std::string& Name, bool Default) const;
    // Waits until no job is left unfinished; false when one still is at the end.
    bool WaitUntilIdle(std::chrono::seconds Timeout) const;
    // What lpstat says against this scheduler, for checks and messages.
    std::string Lpstat(const std::string& Arguments) const;
    // The scheduler's error log.
    std::string Log() const;

private:
    struct TSavedVariable {
        std::string Name;
        std::optional<std::string> Value;
    };

    void WriteConfiguration() const;
    void Start();
    void Stop();
    void SetEnvironment(const std::string& Name, const char* Value);
    std::string Admin(const std::string& Arguments) const;

    std::filesystem::path FFolder;
    std::string FSocket;
    QProcess FDaemon;
    std::vector<TSavedVariable> FSaved;
};
