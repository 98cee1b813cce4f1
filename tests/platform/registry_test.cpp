/*
 * Checks how TRegistry maps one key to the settings file mirlond/sniffer.conf and what it does
 * when that file is absent, malformed, special or unwritable. Static initialization points
 * XDG_CONFIG_HOME at a temporary directory, and the fixture empties the mirlond folder around each
 * test. Values go in through TRegistry or as raw text, and are mostly read back through a second
 * TRegistry. Failures arrive as exceptions, whose messages are compared. Some tests redirect
 * QSettings to another directory, so the fixture has to set the path back afterwards.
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

const char* const Key = R"(\Software\mirlond\sniffer)";

// The user's configuration directory of this test process: Qt reads
// XDG_CONFIG_HOME once, so it is set before the first test runs.
const QTemporaryDir& ConfigHome() {
    // Built on the first call, which the initializer of ConfigHomeSet makes, so the directory
    // exists before its path goes into the environment. It stays until the process ends.
    static const QTemporaryDir home;
    return home;
}
const bool ConfigHomeSet = setenv("XDG_CONFIG_HOME", qPrintable(ConfigHome().path()), 1) == 0;

std::string SettingsFile() {
    return ConfigHome().filePath("mirlond/sniffer.conf").toStdString();
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // A static initializer cannot fail a test, so its result is checked here. Without the
        // variable the tests would work on the real settings of whoever runs them.
        ASSERT_TRUE(ConfigHomeSet);
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
    }
    void TearDown() override {
        // Undoes the setPath calls of the tests that redirect QSettings. The setting is
        // process-wide, so a later test would otherwise look in the wrong directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigHome().path());
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
    }

    static void PutSettings(const std::string& Text) {
        QDir(ConfigHome().path()).mkpath("mirlond");
        PutBytes(SettingsFile(), Text);
    }

    // Reads through a new TRegistry, not through the one that wrote. The result of OpenKey is not
    // looked at: with no key open the read gives the empty string.
    static std::string ReadBack(const std::string& Name) {
        TRegistry registry;
        registry.OpenKey(Key, false);
        return registry.ReadString(Name);
    }
};

TEST_F(RegistryTest, WithoutSettingsNothingIsOpenReadsAreEmptyAndNothingIsCreated) {
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(Key, false));
    EXPECT_EQ(registry.ReadString("def_adapter"), "");
    EXPECT_EQ(registry.ReadString("start"), "");
    registry.CloseKey();
    // Closing a second time, with nothing open, must do no harm.
    registry.CloseKey();
    EXPECT_FALSE(QDir(ConfigHome().filePath("mirlond")).exists());
}

TEST_F(RegistryTest, WrittenValuesLandInTheUsersSettingsFileAndReadBack) {
    {
        // The block ends the writer before the file is looked at as plain text.
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString("def_adapter", "-1");
        registry.WriteString("start", "TRUE");
    }
    const std::string text = GetBytes(SettingsFile());
    EXPECT_NE(text.find("def_adapter=-1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("start=TRUE\n"), std::string::npos) << text;

    EXPECT_EQ(ReadBack("def_adapter"), "-1");
    EXPECT_EQ(ReadBack("start"), "TRUE");
    EXPECT_EQ(ReadBack("missing"), "");

    TRegistry registry;
    registry.OpenKey(Key, false);
    // Each value would change if it were stored bare: an unquoted "a, b" reads back as a list, a
    // leading space is dropped, and a semicolon has a meaning of its own in the file. The writer
    // stays open, so each write must be visible to another TRegistry before any close.
    for (const std::string value : {"", " TRUE", "a, b", "x=y;z", "\xc3\xa9t\xc3\xa9"}) {
        registry.WriteString("start", value);
        EXPECT_EQ(ReadBack("start"), value);
    }
}

TEST_F(RegistryTest, AValueThatIsNoStringIsAnInvalidDataType) {
    // The doubled backslashes put the escapes themselves into the file, so it is QSettings that
    // decodes them. The unquoted comma makes "list" a string list. The last value contains a NUL,
    // and its text ends there: "ab" is what comes back.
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
    EXPECT_EQ(ReadBack("nul"), "ab");
}

TEST_F(RegistryTest, AWriteThatCannotReachTheFileFails) {
    TRegistry closed;
    // With no key open a write raises an error, so the value is not lost silently.
    EXPECT_EQ(MessageOf([&] { closed.WriteString("def_adapter", "0"); }),
              "Failed to set data for 'def_adapter'");

    // A configuration directory below a plain file stops root as well.
    PutBytes(ConfigHome().filePath("plain").toStdString(), "x");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       ConfigHome().filePath("plain/config"));
    TRegistry registry;
    registry.OpenKey(Key, true);
    EXPECT_EQ(MessageOf([&] { registry.WriteString("def_adapter", "0"); }),
              "Failed to set data for 'def_adapter'");
}

// QSettings would read a FIFO for ever and /dev/zero until memory runs out, so
// each case runs in a child with a time limit. What is under the name reads as
// no key, and cannot be written.
TEST_F(RegistryTest, SpecialSettingsFilesAreNeitherWaitedOnNorReplaced) {
    using namespace std::chrono_literals;
    // The outcome of a read leaves the child only as an exception message, so this action throws
    // even when all went well.
    const auto read = [] {
        TRegistry registry;
        const bool open = registry.OpenKey(Key, false);
        throw Exception((open ? "open '" : "closed '") + registry.ReadString("start") + "'");
    };
    const auto write = [] {
        TRegistry registry;
        registry.OpenKey(Key, true);
        registry.WriteString("def_adapter", "0");
    };
    for (const TSpecialCase& testCase : SpecialCases) {
        SCOPED_TRACE(testCase.Name);
        QDir(ConfigHome().filePath("mirlond")).removeRecursively();
        QDir(ConfigHome().path()).mkpath("mirlond");
        MakeSpecial(testCase.Kind, SettingsFile());
        const std::string before = WhatIsAt(SettingsFile());
        // Only the read-only file opens as a key. It has no "start" value, hence the empty quotes.
        EXPECT_EQ(MessageWithin(5s, read),
                  testCase.Kind == TSpecial::ReadOnly ? "open ''" : "closed ''");
        EXPECT_EQ(MessageWithin(5s, write), "Failed to set data for 'def_adapter'");
        EXPECT_EQ(WhatIsAt(SettingsFile()), before);
    }
}

// QSettings keeps saying FormatError after a line it could not read, also
// once a write has succeeded.
TEST_F(RegistryTest, ALineThatCannotBeReadDoesNotFailTheWrite) {
    const std::string malformed = "[General]\nstart=FALSE\n[broken\n";
    PutSettings(malformed);
    // Makes sure that this text does bring QSettings to FormatError; without that the test would
    // prove nothing about writing after one.
    ASSERT_EQ(QSettings("mirlond", "sniffer").status(), QSettings::FormatError);
    {
        TRegistry registry;
        registry.OpenKey(Key, true);
        registry.WriteString("def_adapter", "2");
        registry.WriteString("start", "TRUE");
    }
    EXPECT_EQ(ReadBack("def_adapter"), "2");
    EXPECT_EQ(ReadBack("start"), "TRUE");

    // A write that fails is still one.
    const SmallTmpfs disk(64 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    // The order matters: the path is set before the TRegistry is made, and the malformed file is
    // put in place while the disk can still be written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(disk.Path()));
    QDir(QString::fromStdString(disk.Path())).mkpath("mirlond");
    PutBytes(disk.Path() + "/mirlond/sniffer.conf", malformed);
    ASSERT_TRUE(disk.MakeReadOnly());
    TRegistry registry;
    registry.OpenKey(Key, true);
    EXPECT_EQ(MessageOf([&] { registry.WriteString("def_adapter", "2"); }),
              "Failed to set data for 'def_adapter'");
    // The failed write must leave the old content byte for byte.
    EXPECT_EQ(GetBytes(disk.Path() + "/mirlond/sniffer.conf"), malformed);
}

TEST_F(RegistryTest, OnlyTheUsersSoftwareKeysOpen) {
    TRegistry registry;
    // No path, one part too few, another root, and one part too many. Asking for the key to be
    // created does not make them open.
    for (const char* path : {"", R"(\Software\mirlond)", R"(\Hardware\mirlond\sniffer)",
                             R"(\Software\mirlond\sniffer\more)"}) {
        EXPECT_FALSE(registry.OpenKey(path, true)) << path;
    }
    // The leading backslash may be left out.
    EXPECT_TRUE(registry.OpenKey("Software\\mirlond\\sniffer", true));
}

// The default adapter as the window reads it back and parses it.
TEST_F(RegistryTest, StoredDefaultAdapterTextsParseAsTheWindowNeeds) {
    // Text that is no number gives 0, and spaces on either side are ignored. "-2x" gives 2, not
    // -2; "$A" is read as hexadecimal, so 10; and 99999999999 stops at the largest 32-bit value.
    const struct {
        const char* Stored;
        std::int32_t Index;
    } cases[] = {
        {"", 0},   {" ", 0},   {"0", 0}, {"2", 2},   {"-1", -1}, {" 3", 3},
        {"3 ", 3}, {"abc", 0}, {"-", 0}, {"-2x", 2}, {"$A", 10}, {"99999999999", 2147483647},
    };
    TRegistry registry;
    registry.OpenKey(Key, true);
    for (const auto& testCase : cases) {
        registry.WriteString("def_adapter", testCase.Stored);
        EXPECT_EQ(TextToNumber(ReadBack("def_adapter")), testCase.Index)
            << '"' << testCase.Stored << '"';
    }
}

} // namespace
