#include "PrintScheduler.h"

#include "CommandOutput.h"
#include "RunUntil.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The driver of the test's printer: one A4 page size, and PDF as the
// printer's own language, so that the scheduler's PDF filter hands the
// printout to the device as a PDF file. (The drivers that come with
// cups-filters offer duplex, and libcups leaks that option's names each time
// Qt reads such a printer, which the sanitizer build's leak check reports.)
constexpr const char* PdfPrinterDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Sniffer tests"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

std::string Quoted(const fs::path& Path) {
    return "'" + Path.string() + "'";
}

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

constexpr std::string_view FolderPrefix = "sniffer-cups-";

// The scheduler ends with its test process, but a test killed outright
// leaves its folder: the next one removes the folders of processes gone.
void RemoveFoldersOfEndedTests(const fs::path& Temp) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Temp, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(FolderPrefix, 0) != 0) {
            continue;
        }
        const std::string pid = name.substr(FolderPrefix.size());
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
            ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH) {
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

TPrintScheduler::TPrintScheduler()
    // libcups keeps the first server name it reads for the rest of the
    // process, so every scheduler of one test process has the same socket.
    : FFolder(fs::temp_directory_path() / (std::string(FolderPrefix) + std::to_string(::getpid()))),
      FSocket((FFolder / "cups.sock").string()) {
    RemoveFoldersOfEndedTests(FFolder.parent_path());
    fs::remove_all(FFolder);
    for (const char* sub : {"etc", "spool", "cache", "state", "log", "out", "home"}) {
        fs::create_directories(FFolder / sub);
    }
    // The filters run as the scheduler's own user, who reads the spool below.
    fs::permissions(FFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    WriteConfiguration();
    // Neither the user's nor the machine's choice of printer may reach the
    // test: libcups reads them from these, and its configuration folder.
    SetEnvironment("CUPS_SERVER", FSocket.c_str());
    SetEnvironment("CUPS_SERVERROOT", (FFolder / "etc").c_str());
    SetEnvironment("HOME", (FFolder / "home").c_str());
    SetEnvironment("PRINTER", nullptr);
    SetEnvironment("LPDEST", nullptr);
    try {
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

TPrintScheduler::~TPrintScheduler() {
    Stop();
}

void TPrintScheduler::Stop() {
    if (FDaemon.state() != QProcess::NotRunning) {
        FDaemon.terminate();
        if (!FDaemon.waitForFinished(10000)) {
            FDaemon.kill();
            FDaemon.waitForFinished(10000);
        }
    }
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
    for (; !FSaved.empty(); FSaved.pop_back()) {
        const TSavedVariable& saved = FSaved.back();
        if (saved.Value) {
            setenv(saved.Name.c_str(), saved.Value->c_str(), 1);
        } else {
            unsetenv(saved.Name.c_str());
        }
    }
}

void TPrintScheduler::WriteConfiguration() const {
    const fs::path etc = FFolder / "etc";
    // Only the socket, no port: nothing but this test can reach it. Every
    // operation is open to every local user, and a failed job is dropped
    // rather than stopping the queue.
    std::ofstream(etc / "cupsd.conf") << "Listen " << FSocket << "\n"
                                      << "Browsing No\n"
                                         "WebInterface No\n"
                                         "LogLevel info\n"
                                         "ErrorPolicy abort-job\n"
                                         "<Policy default>\n"
                                         "  JobPrivateAccess all\n"
                                         "  JobPrivateValues none\n"
                                         "  SubscriptionPrivateAccess all\n"
                                         "  SubscriptionPrivateValues none\n"
                                         "  <Limit All>\n"
                                         "    Order deny,allow\n"
                                         "  </Limit>\n"
                                         "</Policy>\n";
    // Every file the scheduler writes lies in the folder, the list of queues
    // for older programs included; FileDevice lets a queue print into a file.
    std::ofstream(etc / "cups-files.conf")
        << "ServerRoot " << etc.string() << "\n"
        << "RequestRoot " << (FFolder / "spool").string() << "\n"
        << "CacheDir " << (FFolder / "cache").string() << "\n"
        << "StateDir " << (FFolder / "state").string() << "\n"
        << "ErrorLog " << (FFolder / "log" / "error_log").string() << "\n"
        << "AccessLog " << (FFolder / "log" / "access_log").string() << "\n"
        << "PageLog " << (FFolder / "log" / "page_log").string() << "\n"
        << "Printcap " << (FFolder / "state" / "printcap").string() << "\n"
        << "FileDevice Yes\n";
    std::ofstream(FFolder / "pdf-file.ppd") << PdfPrinterDriver;
}

void TPrintScheduler::Start() {
    const fs::path etc = FFolder / "etc";
    FDaemon.setProgram(QStringLiteral("cupsd"));
    FDaemon.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                          QString::fromStdString((etc / "cupsd.conf").string()),
                          QStringLiteral("-s"),
                          QString::fromStdString((etc / "cups-files.conf").string())});
    FDaemon.setProcessChannelMode(QProcess::ForwardedChannels);
    // Ends with the test process, also when the test dies.
    FDaemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FDaemon.start();
    if (!FDaemon.waitForStarted(10000)) {
        throw std::runtime_error("cannot start cupsd: " + FDaemon.errorString().toStdString());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Contains(Lpstat("-r"), "scheduler is running")) {
        // Waiting for it to end doubles as the pause between looks.
        if (FDaemon.waitForFinished(100)) {
            throw std::runtime_error("cupsd ended: " + Log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("cupsd does not answer on " + FSocket + ": " + Log());
        }
    }
}

void TPrintScheduler::SetEnvironment(const std::string& Name, const char* Value) {
    const char* old = std::getenv(Name.c_str());
    FSaved.push_back({Name, old ? std::optional<std::string>(old) : std::nullopt});
    if (Value) {
        setenv(Name.c_str(), Value, 1);
    } else {
        unsetenv(Name.c_str());
    }
}

std::string TPrintScheduler::Admin(const std::string& Arguments) const {
    return CommandOutput("lpadmin -h " + Quoted(FSocket) + " " + Arguments);
}

std::string TPrintScheduler::Lpstat(const std::string& Arguments) const {
    return CommandOutput("lpstat -h " + Quoted(FSocket) + " " + Arguments);
}

fs::path TPrintScheduler::AddPdfQueue(const std::string& Name, bool Default) const {
    fs::path pdf = FFolder / "out" / (Name + ".pdf");
    std::string said = Admin("-p " + Name + " -E -v " + Quoted("file://" + pdf.string()) + " -P " +
                             Quoted(FFolder / "pdf-file.ppd"));
    if (Default) {
        said += Admin("-d " + Name);
    }
    if (!Contains(Lpstat("-v " + Name), pdf.string()) ||
        (Default && !Contains(Lpstat("-d"), ": " + Name + "\n"))) {
        throw std::runtime_error("the scheduler refused the queue " + Name + ": " + said);
    }
    return pdf;
}

bool TPrintScheduler::WaitUntilIdle(std::chrono::seconds Timeout) const {
    constexpr int pauseMs = 100; // each look runs lpstat
    return WaitUntil([this] { return Lpstat("-o").empty(); },
                     static_cast<int>(std::chrono::milliseconds(Timeout).count()), pauseMs);
}

std::string TPrintScheduler::Log() const {
    std::ostringstream text;
    text << std::ifstream(FFolder / "log" / "error_log").rdbuf();
    return text.str();
}
