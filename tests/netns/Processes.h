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

// Who a program runs as: user, group and supplementary groups.
struct TUser {
    uid_t Uid;
    gid_t Gid;
    std::vector<gid_t> Groups;
};
inline const TUser Nobody{NobodyId, NobodyId, {}};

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

// Sets up the capture helper in Folder as run.sh does, with Group (if not
// empty) allowed to capture too; throws with what the steps said on failure.
void SetUpCapturePrivileges(const std::string& Folder, const std::string& Group = "");

// Gives a program file capabilities, e.g. "cap_net_raw=ep"; throws on failure.
void SetFileCapabilities(const std::string& Program, const std::string& Capabilities);

// Starts Program as User, with only Environment and no capability but what
// its file grants (or all of them, for root), in the calling thread's
// namespaces; its standard output goes to Output when that is not -1. Throws
// on failure.
pid_t StartAs(const TUser& User, const std::string& Program,
              const std::vector<std::string>& Arguments,
              const std::vector<std::string>& Environment, int Output = -1);
pid_t StartUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments,
                        const std::vector<std::string>& Environment, int Output = -1);

// Runs Program as StartAs does with no environment and returns what it
// printed; throws when it does not exit with 0.
std::string RunAs(const TUser& User, const std::string& Program,
                  const std::vector<std::string>& Arguments);
std::string RunUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments);
