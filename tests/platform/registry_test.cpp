/*
 * Checks that TRegistry keeps its string values in a QSettings file under the user's configuration
 * directory, and how it behaves when that file is absent, malformed, of the wrong kind or not
 * writable. The configuration directory is a temporary one, set through the environment before the
 * tests start, and the fixture empties it around each test. Tests write through one TRegistry or
 * put the file there directly, then read through a fresh one with ReadBack. Failures are compared
 * by the message of the exception.
 */
#include "Convert.h"
#include "ErrorMessage.h"
#include "FileBytes.h"
#include "Registry.h"
#include "SmallTmpfs.h"
#include "SpecialFiles.h"
#include "WithinTime.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const char* const Key = "\\Software\\mirlond\\sniffer";

// The user's configuration directory of this test process: Qt reads
// XDG_CONFIG_HOME once, so it is set before the first test runs.
const QTemporaryDir& ConfigHome() {
    static const QTemporaryDir Home;
    return Home;
}
// Runs during static initialisation, before main. The static inside ConfigHome is created by this
// first call, so the directory exists by then; the final 1 replaces a value already in the
// environment.
const bool ConfigHomeSet = setenv("XDG_CONFIG_HOME", qPrintable(ConfigHome().path()), 1) == 0;

std::string SettingsFile() {
    return ConfigHome().filePath("mirlond/sniffer.conf").toStdString();
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ConfigHomeSet);
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
    }
    void TearDown() override {
        // setPath holds for the whole process, and some tests redirect it, so it is put back here.
        // TearDown also runs after a failed or skipped body.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigHome().path());
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
    }

    static void PutSettings(const std::string& Text) {
        QDir(ConfigHome().path()).mkpath("mirlond");
        PutBytes(SettingsFile(), Text);
    }

    // Opens the key anew, so the value does not come from the object that wrote it. A key that
    // does not open reads as an empty string.
    static std::string ReadBack(const std::string& Name) {
        TRegistry Registry;
        Registry.OpenKey(Key, false);
        return Registry.ReadString(Name);
    }
};

TEST_F(RegistryTest, WithoutSettingsNothingIsOpenReadsAreEmptyAndNothingIsCreated) {
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey(Key, false));
    EXPECT_EQ(Registry.ReadString("def_adapter"), "");
    EXPECT_EQ(Registry.ReadString("start"), "");
    Registry.CloseKey();
    // A second close, with no key ever opened, must be harmless.
    Registry.CloseKey();
    EXPECT_FALSE(QDir(ConfigHome().filePath("mirlond")).exists());
}

TEST_F(RegistryTest, WrittenValuesLandInTheUsersSettingsFileAndReadBack) {
    {
        // The inner scope destroys the writer before the file is read, so the values must be on
        // disk by then.
        TRegistry Registry;
        EXPECT_TRUE(Registry.OpenKey(Key, true));
        Registry.WriteString("def_adapter", "-1");
        Registry.WriteString("start", "TRUE");
    }
    const std::string Text = GetBytes(SettingsFile());
    // The newline is part of the search, so a longer value such as -10 would not match.
    EXPECT_NE(Text.find("def_adapter=-1\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("start=TRUE\n"), std::string::npos) << Text;

    EXPECT_EQ(ReadBack("def_adapter"), "-1");
    EXPECT_EQ(ReadBack("start"), "TRUE");
    EXPECT_EQ(ReadBack("missing"), "");

    TRegistry Registry;
    Registry.OpenKey(Key, false);
    // Spaces at the start, commas, equals signs and semicolons have a meaning in the INI format,
    // so each value shows that it is escaped on writing and comes back as one string.
    for (const std::string Value : {"", " TRUE", "a, b", "x=y;z", "\xc3\xa9t\xc3\xa9"}) {
        Registry.WriteString("start", Value);
        EXPECT_EQ(ReadBack("start"), Value);
    }
}

TEST_F(RegistryTest, AValueThatIsNoStringIsAnInvalidDataType) {
    // The doubled backslashes put the escapes themselves into the file, where QSettings decodes
    // them. An unquoted comma makes a string list, and the @ forms give other types than a string.
    PutSettings("[General]\n"
                "def_adapter=2\n"
                "start=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
                "list=a, b\n"
                "bytes=@ByteArray(TRUE)\n"
                "nul=ab\\0cd\n");
    EXPECT_EQ(ReadBack("def_adapter"), "2");
    EXPECT_EQ(MessageOf([] { ReadBack("start"); }), "Invalid data type for 'start'");
    EXPECT_EQ(MessageOf([] { ReadBack("list"); }), "Invalid data type for 'list'");
    EXPECT_EQ(MessageOf([] { ReadBack("bytes"); }), "Invalid data type for 'bytes'");
    // A zero character ends the text on reading and is not a type error.
    EXPECT_EQ(ReadBack("nul"), "ab");
}

TEST_F(RegistryTest, AWriteThatCannotReachTheFileFails) {
    TRegistry Closed;
    EXPECT_EQ(MessageOf([&] { Closed.WriteString("def_adapter", "0"); }),
              "Failed to set data for 'def_adapter'");

    // A configuration directory below a plain file stops root as well.
    PutBytes(ConfigHome().filePath("plain").toStdString(), "x");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       ConfigHome().filePath("plain/config"));
    TRegistry Registry;
    // The result is not checked here: what counts is that the write reports the failure.
    Registry.OpenKey(Key, true);
    EXPECT_EQ(MessageOf([&] { Registry.WriteString("def_adapter", "0"); }),
              "Failed to set data for 'def_adapter'");
}

// QSettings would read a FIFO for ever and /dev/zero until memory runs out, so
// each case runs in a child with a time limit. What is under the name reads as
// no key, and cannot be written.
TEST_F(RegistryTest, SpecialSettingsFilesAreNeitherWaitedOnNorReplaced) {
    using namespace std::chrono_literals;
    const auto Read = [] {
        TRegistry Registry;
        const bool Open = Registry.OpenKey(Key, false);
        // Thrown on success too, since the message is what comes back from the child. A key that
        // opens but has no value gives "open ''".
        throw Exception((Open ? "open '" : "closed '") + Registry.ReadString("start") + "'");
    };
    const auto Write = [] {
        TRegistry Registry;
        Registry.OpenKey(Key, true);
        Registry.WriteString("def_adapter", "0");
    };
    for (const TSpecialCase& Case : SpecialCases) {
        SCOPED_TRACE(Case.Name);
        // The object of the case before has the same name, so it must go before the next is made.
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
        QDir(ConfigHome().path()).mkpath("mirlond");
        MakeSpecial(Case.Kind, SettingsFile());
        const std::string Before = WhatIsAt(SettingsFile());
        // A read-only file can still be opened and merely lacks the value; the other kinds count
        // as no key.
        EXPECT_EQ(MessageWithin(5s, Read),
                  Case.Kind == TSpecial::ReadOnly ? "open ''" : "closed ''");
        EXPECT_EQ(MessageWithin(5s, Write), "Failed to set data for 'def_adapter'");
        EXPECT_EQ(WhatIsAt(SettingsFile()), Before);
    }
}

// QSettings keeps saying FormatError after a line it could not read, also
// once a write has succeeded.
TEST_F(RegistryTest, ALineThatCannotBeReadDoesNotFailTheWrite) {
    const std::string Malformed = "[General]\nstart=FALSE\n[broken\n";
    PutSettings(Malformed);
    // Confirms the premise: if QSettings accepted the unclosed bracket, the writes below would
    // prove nothing.
    ASSERT_EQ(QSettings("mirlond", "sniffer").status(), QSettings::FormatError);
    {
        TRegistry Registry;
        Registry.OpenKey(Key, true);
        Registry.WriteString("def_adapter", "2");
        Registry.WriteString("start", "TRUE");
    }
    EXPECT_EQ(ReadBack("def_adapter"), "2");
    EXPECT_EQ(ReadBack("start"), "TRUE");

    // A write that fails is still one.
    const SmallTmpfs Disk(64 * 1024);
    // The checks above have already run, so a skip leaves out just the failing write.
    if (!Disk.Mounted())
        GTEST_SKIP() << Disk.WhyNot();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(Disk.Path()));
    QDir(QString::fromStdString(Disk.Path())).mkpath("mirlond");
    PutBytes(Disk.Path() + "/mirlond/sniffer.conf", Malformed);
    // The file has to be in place before this, as nothing can be created on the disk afterwards.
    ASSERT_TRUE(Disk.MakeReadOnly());
    TRegistry Registry;
    Registry.OpenKey(Key, true);
    EXPECT_EQ(MessageOf([&] { Registry.WriteString("def_adapter", "2"); }),
              "Failed to set data for 'def_adapter'");
    EXPECT_EQ(GetBytes(Disk.Path() + "/mirlond/sniffer.conf"), Malformed);
}

TEST_F(RegistryTest, OnlyTheUsersSoftwareKeysOpen) {
    TRegistry Registry;
    // Tried with creation allowed: an empty path, one part too few, another root and one part too
    // many. The leading backslash is optional, as the last check shows.
    for (const char* Path : {"", "\\Software\\mirlond", "\\Hardware\\mirlond\\sniffer",
                             "\\Software\\mirlond\\sniffer\\more"})
        EXPECT_FALSE(Registry.OpenKey(Path, true)) << Path;
    EXPECT_TRUE(Registry.OpenKey("Software\\mirlond\\sniffer", true));
}

// The default adapter as the window reads it back and parses it.
TEST_F(RegistryTest, StoredDefaultAdapterTextsParseAsTheWindowNeeds) {
    // Text that stops being a number gives the digits before that point without their sign, so
    // "-2x" is 2 while "-1" is -1. A dollar sign starts a hexadecimal number, and a value too
    // large ends at the greatest 32-bit integer.
    const struct {
        const char* Stored;
        std::int32_t Index;
    } Cases[] = {
        {"", 0},   {" ", 0},   {"0", 0}, {"2", 2},   {"-1", -1}, {" 3", 3},
        {"3 ", 3}, {"abc", 0}, {"-", 0}, {"-2x", 2}, {"$A", 10}, {"99999999999", 2147483647},
    };
    TRegistry Registry;
    Registry.OpenKey(Key, true);
    for (const auto& Case : Cases) {
        Registry.WriteString("def_adapter", Case.Stored);
        EXPECT_EQ(TextToNumber(ReadBack("def_adapter")), Case.Index) << '"' << Case.Stored << '"';
    }
}

} // namespace
