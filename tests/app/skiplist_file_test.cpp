#include "ErrorMessage.h"
#include "FileBytes.h"
#include "ProgramFile.h"
#include "SkipListFile.h"
#include "SmallTmpfs.h"
#include "SpecialFiles.h"
#include "WithinTime.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Entries = std::vector<std::string>;

std::vector<std::string> FilesIn(const std::string& Dir) {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(Dir)).entryList(QDir::Files)) {
        names.push_back(name.toStdString());
    }
    return names;
}

class SkipListFileTest : public testing::Test {
protected:
    std::string List() const { return ProgramFile(Dir.path().toStdString(), PortSkipListName); }

    QTemporaryDir Dir;
};

TEST(SkipListFormat, ReadsEveryKindOfLineEnd) {
    using namespace std::string_literals;
    const struct {
        std::string Bytes;
        Entries Expected;
    } cases[] = {
        {"", {}},
        {"80\r\n443\r\n", {"80", "443"}},
        {"80\n443\n", {"80", "443"}},
        {"80\r443\r", {"80", "443"}},
        {"80\n\r443", {"80", "", "443"}},
        {"80\r\n443", {"80", "443"}},
        {"\r\n", {""}},
        {"80\r\n\r\n443\r\n", {"80", "", "443"}},
        {" 80 \r\n\tx\r\n", {" 80 ", "\tx"}},
        {"80\r\n44\0003\r\n21\r\n"s, {"80", "44"}},
        {"\0\r\n80\r\n"s, {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ParseSkipList(testCase.Bytes), testCase.Expected)
            << testing::PrintToString(testCase.Bytes);
    }
}

TEST_F(SkipListFileTest, SavesEveryEntryWithCrLfAndLoadsThemBack) {
    SaveSkipList(List(), {"80", "443"});
    EXPECT_EQ(GetBytes(List()), "80\r\n443\r\n");
    EXPECT_EQ(GetBytes(List()).size(), 9u);

    const Entries odd = {"", "80", "80", " 10.0.0.1 ", "\xe9t\xe9"};
    SaveSkipList(List(), odd);
    EXPECT_EQ(LoadSkipList(List()), odd);

    SaveSkipList(List(), {});
    EXPECT_EQ(GetBytes(List()), "");
    EXPECT_EQ(LoadSkipList(List()), Entries{});
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), Entries{"skiplist.cfg"});
}

TEST_F(SkipListFileTest, AMissingFileLoadsAsNothing) {
    EXPECT_EQ(LoadSkipList(List()), std::nullopt);
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), Entries{});
}

TEST_F(SkipListFileTest, AFileThatCannotBeReadRaisesCannotOpen) {
    // Refuses root as well.
    EXPECT_EQ(MessageOf([] { LoadSkipList("/proc/sys/vm/drop_caches"); }),
              "Cannot open file /proc/sys/vm/drop_caches");
    QDir(Dir.path()).mkdir("skiplist.cfg");
    EXPECT_EQ(MessageOf([&] { LoadSkipList(List()); }), "Cannot open file " + List());
}

TEST_F(SkipListFileTest, AFileThatCannotBeCreatedRaisesCannotCreate) {
    // A directory that is a plain file stops root too.
    PutBytes(Dir.filePath("program").toStdString(), "not a directory");
    const std::string under = Dir.filePath("program/skiplist.cfg").toStdString();
    EXPECT_EQ(MessageOf([&] { SaveSkipList(under, {"80"}); }), "Cannot create file " + under);

    QDir(Dir.path()).mkpath("skiplist.cfg/inside");
    EXPECT_EQ(MessageOf([&] { SaveSkipList(List(), {"80"}); }), "Cannot create file " + List());
    EXPECT_TRUE(QDir(Dir.filePath("skiplist.cfg/inside")).exists());
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), Entries{"program"});
}

TEST_F(SkipListFileTest, AFullOrReadOnlyDiskKeepsTheOldContentWhole) {
    SmallTmpfs disk(16 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    const std::string small = ProgramFile(disk.Path(), IpSkipListName);
    SaveSkipList(small, {"10.0.0.1", "10.0.0.2"});
    const Entries large(10000, "192.168.100.100");
    EXPECT_EQ(MessageOf([&] { SaveSkipList(small, large); }), "Stream write error");
    EXPECT_EQ(GetBytes(small), "10.0.0.1\r\n10.0.0.2\r\n");
    EXPECT_EQ(FilesIn(disk.Path()), Entries{"ipskiplist.cfg"});
    SaveSkipList(small, {"10.0.0.3"});
    EXPECT_EQ(GetBytes(small), "10.0.0.3\r\n");

    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(MessageOf([&] { SaveSkipList(small, {"10.0.0.4"}); }), "Cannot create file " + small);
    EXPECT_EQ(GetBytes(small), "10.0.0.3\r\n");
}

// A process that dies part-way through writing the new content: a file size
// limit kills it in the middle of its writes.
TEST_F(SkipListFileTest, ASaveInterruptedWhileWritingKeepsTheOldContentWhole) {
    SaveSkipList(List(), {"80", "443"});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit tiny{100, 100};
        setrlimit(RLIMIT_FSIZE, &tiny);
        SaveSkipList(List(), Entries(1000, "8080"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(GetBytes(List() + ".new").size(), 100u);
    EXPECT_EQ(GetBytes(List()), "80\r\n443\r\n");
    SaveSkipList(List(), {"21"});
    EXPECT_EQ(GetBytes(List()), "21\r\n");
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), Entries{"skiplist.cfg"});
}

// Each action runs in a child with a time limit: a FIFO would hold it in open()
// for ever, /dev/zero would read until memory runs out.
TEST_F(SkipListFileTest, SpecialFilesAreNeitherWaitedOnNorReplaced) {
    using namespace std::chrono_literals;
    const std::string cannotOpen = "Cannot open file " + List();
    const std::string cannotCreate = "Cannot create file " + List();
    const struct {
        TSpecial Kind;
        std::string Load;
    } cases[] = {
        {TSpecial::Fifo, cannotOpen},
        {TSpecial::DevZero, cannotOpen},
        {TSpecial::Directory, cannotOpen},
        {TSpecial::DanglingLink, "no error"}, // no file: the list stays empty
        {TSpecial::ReadOnly, "no error"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.Kind));
        std::filesystem::remove_all(Dir.path().toStdString());
        std::filesystem::create_directory(Dir.path().toStdString());
        MakeSpecial(testCase.Kind, List());
        const std::string before = WhatIsAt(List());
        EXPECT_EQ(MessageWithin(2s, [&] { LoadSkipList(List()); }), testCase.Load);
        EXPECT_EQ(MessageWithin(2s, [&] { SaveSkipList(List(), {"80"}); }), cannotCreate);
        EXPECT_EQ(WhatIsAt(List()), before);
    }
    EXPECT_EQ(LoadSkipList(List()), Entries{"kept"});
}

TEST_F(SkipListFileTest, ASaveKeepsTheFilesModeAndItsLink) {
    SaveSkipList(List(), {"80"});
    ASSERT_EQ(::chmod(List().c_str(), 0640), 0);
    SaveSkipList(List(), {"443"});
    struct stat info {};
    ASSERT_EQ(::stat(List().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(GetBytes(List()), "443\r\n");

    const std::string real = Dir.filePath("lists/real.cfg").toStdString();
    QDir(Dir.path()).mkdir("lists");
    PutBytes(real, "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    std::filesystem::remove(List());
    std::filesystem::create_symlink("lists/real.cfg", List());
    SaveSkipList(List(), {"21", "22"});
    EXPECT_TRUE(std::filesystem::is_symlink(List()));
    EXPECT_EQ(GetBytes(real), "21\r\n22\r\n");
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(FilesIn(Dir.filePath("lists").toStdString()), Entries{"real.cfg"});
}

// Another user may plant a link under the temporary file's name, to have a
// save write over a file of the link's choice.
TEST_F(SkipListFileTest, ALinkPlantedAsTheTemporaryFileIsNeverFollowed) {
    const std::string victim = Dir.filePath("victim").toStdString();
    PutBytes(victim, "precious");
    std::filesystem::create_symlink(victim, List() + ".new");
    SaveSkipList(List(), {"80"});
    EXPECT_EQ(GetBytes(victim), "precious");
    EXPECT_EQ(GetBytes(List()), "80\r\n");
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), (Entries{"skiplist.cfg", "victim"}));
}

TEST_F(SkipListFileTest, LoadingStopsAtTheFirstNul) {
    // The explicit length of 8 keeps the NUL in the string. The 8 MiB behind it must not turn up
    // as part of an entry.
    PutBytes(List(), std::string("80\r\n443\0", 8) + std::string(8 << 20, 'x'));
    EXPECT_EQ(LoadSkipList(List()), (Entries{"80", "443"}));
}

} // namespace
