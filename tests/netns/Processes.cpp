#include "Processes.h"

#include "Ip.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& What) {
    throw std::runtime_error(What + ": " + std::strerror(errno));
}

struct TStat {
    std::string Name;
    char State = '?';
    pid_t Parent = 0;
};

// Fields of /proc/PID/stat; the name may hold spaces and parentheses.
bool ReadStat(pid_t Pid, TStat& Stat) {
    std::ifstream file("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return false;
    }
    // Taking the first opening and the last closing parenthesis copes with such names: "12 (a) b)
    // S 7" gives the name "a) b", state S and parent 7.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
        return false;
    }
    Stat.Name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> Stat.State >> Stat.Parent;
    return true;
}

// Returns the raw status, to be taken apart with WIFEXITED and WEXITSTATUS.
int WaitFor(pid_t Pid) {
    int status = 0;
    while (waitpid(Pid, &status, 0) < 0) {
        if (errno != EINTR) {
            Fail("waitpid");
        }
    }
    return status;
}

} // namespace

std::vector<char*> ArgumentPointers(std::vector<std::string>& Texts) {
    std::vector<char*> pointers;
    pointers.reserve(Texts.size() + 1);
    for (std::string& text : Texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<pid_t> CaptureHelpersOf(pid_t Parent) {
    std::vector<pid_t> helpers;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Skips entries that are not processes, such as "self" or "meminfo".
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        TStat stat;
        const pid_t pid = std::stoi(name);
        // A process may vanish after it was listed; ReadStat then fails and it is left out. The
        // name has 15 characters, the most the kernel keeps, so a longer name with this beginning
        // matches too.
        if (ReadStat(pid, stat) && stat.Parent == Parent && stat.Name == "sniffer-capture" &&
            stat.State != 'Z') {
            helpers.push_back(pid);
        }
    }
    return helpers;
}

bool HasEnded(pid_t Pid) {
    TStat stat;
    return !ReadStat(Pid, stat) || stat.State == 'Z' || stat.State == 'X';
}

uint64_t EffectiveCapabilities(pid_t Pid) {
    std::ifstream file("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with("CapEff:")) {
            // The number is hexadecimal after a tab: "0000000000002000" gives 0x2000, which is bit
            // 13, CAP_NET_RAW.
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    throw std::runtime_error("no CapEff for process " + std::to_string(Pid));
}

TProgramFolder::TProgramFolder() {
    std::string pattern = (fs::temp_directory_path() / "sniffer-programs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    FPath = pattern;
    // mkdtemp makes the folder with mode 0700, which would shut other users out.
    if (chmod(FPath.c_str(), 0755) != 0 || chown(FPath.c_str(), NobodyId, NobodyId) != 0) {
        Fail("chmod/chown " + FPath);
    }
}

TProgramFolder::~TProgramFolder() {
    // With an error_code remove_all reports failure without throwing, as a destructor requires.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

std::string TProgramFolder::Copy(const std::string& Program) const {
    // Only the file name is kept, so a second program of the same name replaces the first.
    const fs::path copy = fs::path(FPath) / fs::path(Program).filename();
    fs::copy_file(Program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms(0755));
    return copy.string();
}

std::string TProgramFolder::MakeFolder(const std::string& Name) const {
    const fs::path folder = fs::path(FPath) / Name;
    fs::create_directories(folder);
    // Climbs from the new folder up to FPath, which itself keeps mode 0755: for "a/b" it handles b
    // and then a. Name has to be a relative path below FPath, because the loop ends only there.
    for (fs::path part = folder; part != fs::path(FPath); part = part.parent_path()) {
        if (chown(part.c_str(), NobodyId, NobodyId) != 0 || chmod(part.c_str(), 0700) != 0) {
            Fail("chown " + part.string());
        }
    }
    return folder.string();
}

void SetFileCapabilities(const std::string& Program, const std::string& Capabilities) {
    const TIpResult result = RunTool({"setcap", Capabilities, Program});
    if (result.Status != 0) {
        throw std::runtime_error("setcap " + Capabilities + " " + Program +
                                 " failed: " + result.Output);
    }
}

void SetUpCapturePrivileges(const std::string& Folder, const std::string& Group) {
    const TIpResult result = RunTool({"bash", CAPTURE_PRIVILEGES, Folder, Group});
    if (result.Status != 0) {
        throw std::runtime_error("setting up the capture helper in " + Folder +
                                 " failed: " + result.Output);
    }
}

pid_t StartAs(const TUser& User, const std::string& Program,
              const std::vector<std::string>& Arguments,
              const std::vector<std::string>& Environment, int Output) {
    std::vector<std::string> arguments{Program};
    arguments.insert(arguments.end(), Arguments.begin(), Arguments.end());
    std::vector<std::string> environment = Environment;
    const auto argv = ArgumentPointers(arguments);
    const auto envp = ArgumentPointers(environment);
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        // Only system calls from here: the test process has other threads.
        if ((Output >= 0 && dup2(Output, STDOUT_FILENO) < 0) ||
            setgroups(User.Groups.size(), User.Groups.data()) != 0 ||
            setresgid(User.Gid, User.Gid, User.Gid) != 0 ||
            setresuid(User.Uid, User.Uid, User.Uid) != 0) {
            _exit(126);
        }
        execve(Program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

pid_t StartUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments,
                        const std::vector<std::string>& Environment, int Output) {
    return StartAs(Nobody, Program, Arguments, Environment, Output);
}

std::string RunAs(const TUser& User, const std::string& Program,
                  const std::vector<std::string>& Arguments) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        Fail("pipe");
    }
    const pid_t pid = StartAs(User, Program, Arguments, {}, output[1]);
    close(output[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        text.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    close(output[0]);
    const int status = WaitFor(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(Program + " ended with status " + std::to_string(status) + ": " +
                                 text);
    }
    return text;
}

std::string RunUnprivileged(const std::string& Program, const std::vector<std::string>& Arguments) {
    return RunAs(Nobody, Program, Arguments);
}
