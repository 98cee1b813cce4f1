#include "BurstPeers.h"

#include "Processes.h"
#include "Tovakclass.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <memory>
#include <mutex>
#include <regex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace frames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Bytes BurstFrame() {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP({}, TCP(50000, 80, 1, 1, 0x18, Bytes(20, 'x'))));
}

uint64_t ReceivedOn(const std::string& Link) {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        return 0;
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(first, freeifaddrs);
    for (const ifaddrs* a = first; a != nullptr; a = a->ifa_next) {
        // An interface is listed once per address; the link counters hang on its AF_PACKET entry.
        // An unknown name gives 0, as a failed listing does.
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_PACKET && a->ifa_data &&
            Link == a->ifa_name) {
            return static_cast<const rtnl_link_stats*>(a->ifa_data)->rx_packets;
        }
    }
    return 0;
}

std::optional<TEngineBurst> RunEngineBurst(const TTestHosts& Hosts, const TInjector& Injector,
                                           uint64_t Count) {
    TTovakSniffer sniffer;
    uint64_t handed = 0;
    Clock::time_point firstAt;
    Clock::time_point lastAt;
    // The handler and the timer below share plain variables, which relies on both running in the
    // calling thread's event loop.
    sniffer.SetOnPacket([&](int32_t, const uint8_t*, int32_t, const TTovakPacketBase&) {
        lastAt = Clock::now();
        if (handed++ == 0) {
            firstAt = lastAt;
        }
    });
    const auto& names = sniffer.AdapterNames();
    const auto adapter = std::find(names.begin(), names.end(), Hosts.CaptureLink());
    // The engine takes an adapter by its position in AdapterNames.
    if (adapter == names.end() || !sniffer.Start(static_cast<int32_t>(adapter - names.begin()))) {
        std::fprintf(stderr, "cannot start the engine's capture: %s\n",
                     sniffer.StartFailReason().c_str());
        return std::nullopt;
    }
    TEngineBurst result;
    // Read before the injector starts, so that the difference taken at the end covers the whole
    // burst.
    const uint64_t receivedBefore = ReceivedOn(Hosts.CaptureLink());
    std::atomic<bool> injected{false};
    // This thread writes Sent and InjectRate into result; they are read after the join, and until
    // then the atomic flag is all the timer looks at.
    std::thread injector([&] {
        const auto began = Clock::now();
        result.Sent = Injector.SendBurst(BurstFrame(), Count);
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        result.InjectRate = seconds > 0 ? static_cast<double>(result.Sent) / seconds : 0;
        injected = true;
    });

    // Done once the injector has finished and no frame came for a second.
    uint64_t seen = 0;
    auto quietSince = Clock::now();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (handed != seen) {
            seen = handed;
            // Without the injected flag, a sender slow to start would look like a finished burst.
            quietSince = Clock::now();
        } else if (injected && Clock::now() - quietSince > 1s) {
            QCoreApplication::quit();
        }
    });
    check.start(50);
    QCoreApplication::exec();
    injector.join();
    sniffer.Stop();

    result.Received = ReceivedOn(Hosts.CaptureLink()) - receivedBefore;
    result.HandedOver = handed;
    // With no frame or a single one both times are equal, and the rate stays 0 instead of dividing
    // by zero.
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    result.Rate = seconds > 0 ? static_cast<double>(handed) / seconds : 0;
    return result;
}

std::optional<uint64_t> RunTcpdump(const TTestHosts& Hosts, const TInjector& Injector,
                                   uint64_t Count, bool Print) {
    std::vector<std::string> words{"tcpdump", "-i",    Hosts.CaptureLink(), "-s", "1520",
                                   "-B",      "262144"};
    if (Print) {
        words.insert(words.end(), {"-n"});
    } else {
        // To its standard output, which is /dev/null: tcpdump hands a file it
        // writes by name to its own user, and that would be /dev/null's.
        words.insert(words.end(), {"-w", "-"});
    }
    const std::vector<char*> argv = ArgumentPointers(words);

    int err[2];
    if (pipe(err) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "tcpdump", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    if (spawned != 0) {
        close(err[0]);
        std::fprintf(stderr, "cannot run tcpdump (scripts/deps.sh lists it)\n");
        return std::nullopt;
    }

    // Everything tcpdump says, read on a thread of its own.
    std::string said;
    std::mutex saidLock;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = read(err[0], chunk, sizeof chunk)) > 0) {
            const std::lock_guard lock(saidLock);
            said.append(chunk, static_cast<size_t>(n));
        }
    });
    const auto heard = [&](const std::regex& Pattern, std::smatch* Match = nullptr) {
        const std::lock_guard lock(saidLock);
        std::smatch local;
        return std::regex_search(said, Match != nullptr ? *Match : local, Pattern);
    };
    const std::regex captured("([0-9]+) packets? captured");
    // The count it reports on SIGUSR1, the latest one.
    const auto lastCount = [&]() -> std::optional<uint64_t> {
        const std::lock_guard lock(saidLock);
        std::optional<uint64_t> count;
        for (std::sregex_iterator i(said.begin(), said.end(), captured), end; i != end; ++i) {
            count = std::stoull((*i)[1]);
        }
        return count;
    };

    const auto deadline = Clock::now() + 10s;
    while (!heard(std::regex("listening on")) && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    Injector.SendBurst(BurstFrame(), Count);
    // Done once its count stays put for a second.
    std::optional<uint64_t> count;
    for (int still = 0; still < 5;) {
        kill(pid, SIGUSR1);
        std::this_thread::sleep_for(200ms);
        const auto now = lastCount();
        still = now == count ? still + 1 : 0;
        count = now;
    }
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    reader.join();
    close(err[0]);
    return lastCount();
}
