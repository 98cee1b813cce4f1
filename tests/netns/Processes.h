// Processes as a user sees them: the capture helpers a program started,
// their capabilities, and programs run as an unprivileged user.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Texts as the null-ended array of pointers that exec and spawn take; it
// points into Texts, which must outlive it.
std::vector<char*> ArgumentPointers(std::vector<std::string>& Texts);

// The capture helpers whose parent is Parent.
std::vector<pid_t> CaptureHelpersOf(pid_t Parent);

// True when Pid has ended: gone, or a zombie waiting to be reaped.
bool HasEnded(pid_t Pid);

// The effective capability set of Pid, as /proc shows it.
uint64_t EffectiveCapabilities(pid_t Pid);

// The unprivileged user that tests run programs as.
constexpr uid_t NobodyId = 65534;

// A folder of copies of programs, readable and runnable by every user, and
// writable by NobodyId; removed with everything in it when the object goes.
class TProgramFolder {
public:
    TProgramFolder(); // throws std::runtime_error
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;
    ~TProgramFolder();

    const std::string& Path() const { return FPath; }
    // Copies Program into the folder under its own name; returns the copy's path.
    std::string Copy(const std::string& Program) const;
    // A subfolder owned by NobodyId.
    std::string MakeFolder(const std::string& Name) const;

private:
    std::string FPath;
};

// Gives a program file capabilities, e.g. "cap_net_raw=ep"; throws on failure.
void SetFileCapabilities(const std::string& Program, const std::string& Capabilities);

// Starts Program as NobodyId, with no capability and only Environment, in the
// calling thread's namespaces; its standard output goes to Output when that
// is not -1. Throws on failure.
pid_t StartUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments,
                        const std::vector<std::string>& Environment, int Output = -1);

// Runs Program as StartUnprivileged does and returns what it printed; throws
// when it does not exit with 0.
std::string RunUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments);
