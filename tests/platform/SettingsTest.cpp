// The settings files: values of every type survive a round trip, damaged files read as empty and
// are kept before they are replaced, a file is read once while it stays as it was.
#include "platform/Settings.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include "platform/Files.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

TEST(SettingsStore, ValuesRoundTripThroughTheFile)
{
    const std::string key = "SOFTWARE\\StoreTest\\Round";
    struct Case {
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"Plain", plat::SETTING_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Max", plat::SETTING_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"with space=and%", plat::SETTING_STRING, {'a', ' ', '=', '%', '\n', 0xE9}},
        {"Empty", plat::SETTING_STRING, {}},
        {"Blob", plat::SETTING_BINARY, {0, 1, 0xAB}},
        {"Odd", 77, {9}},
        {"ShortDword", plat::SETTING_DWORD, {1, 2}}, // kept as raw bytes of its type
    };
    for (const Case& c : cases)
        ASSERT_TRUE(plat::SettingsWrite(key, c.name, c.type, c.data.data(), c.data.size()))
            << c.name;
    for (const Case& c : cases) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(plat::SettingsRead(key, c.name, &type, &data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    EXPECT_FALSE(plat::SettingsRead(key, "Missing", nullptr, nullptr));
    EXPECT_FALSE(plat::SettingsRead("SOFTWARE\\StoreTest\\NoSuchKey", "Plain", nullptr, nullptr));
}

// Writing a value the file holds already, type and bytes, leaves the file as it is (no new file
// renamed over it); any other type or bytes replace it.
TEST(SettingsStore, AValueHeldAlreadyLeavesTheFileAlone)
{
    const std::string key = "SOFTWARE\\StoreTest\\Same";
    const std::vector<uint8_t> one{1, 0, 0, 0}, two{2, 0, 0, 0};
    ASSERT_TRUE(plat::SettingsWrite(key, "InProgress", plat::SETTING_DWORD, one.data(), one.size()));
    ASSERT_TRUE(plat::SettingsWrite(key, "Name", plat::SETTING_STRING, nullptr, 0));
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(plat::SettingsFilePath(key).c_str(), &st), 0);
        return st.st_ino;
    };
    const ino_t before = inode();
    EXPECT_TRUE(plat::SettingsWrite(key, "InProgress", plat::SETTING_DWORD, one.data(), one.size()));
    EXPECT_TRUE(plat::SettingsWrite(key, "Name", plat::SETTING_STRING, nullptr, 0));
    EXPECT_EQ(inode(), before);
    struct {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
    } changes[] = {{"InProgress", plat::SETTING_DWORD, two}, {"InProgress", plat::SETTING_BINARY, two},
                   {"Name", plat::SETTING_STRING, {'A'}}, {"Other", plat::SETTING_DWORD, two}};
    for (const auto& c : changes) {
        const ino_t old = inode();
        ASSERT_TRUE(plat::SettingsWrite(key, c.name, c.type, c.data.data(), c.data.size())) << c.name;
        EXPECT_NE(inode(), old) << c.name << " " << c.type;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(plat::SettingsRead(key, c.name, &type, &data));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
}

TEST(SettingsStore, UnusableKeysAndDamagedText)
{
    for (const char* key : {"", "SOFTWARE\\", "SOFTWARE\\..\\x", "a\\\\b", "."}) {
        std::string error;
        uint8_t byte = 1;
        EXPECT_FALSE(plat::SettingsWrite(key, "v", plat::SETTING_BINARY, &byte, 1, &error))
            << key;
        EXPECT_FALSE(error.empty()) << key;
        EXPECT_TRUE(plat::SettingsFilePath(key).empty()) << key;
    }
    std::vector<plat::SettingRecord> records;
    const char* bad[] = {
        "",
        "Other 1\n",
        "QuorSettings 1\nnoequals\n",
        "QuorSettings 1\n=dword 1\n",
        "QuorSettings 1\nx=dword 4294967296\n",
        "QuorSettings 1\nx=dword -1\n",
        "QuorSettings 1\nx=sz bad%4\n",
        "QuorSettings 1\nx=sz bad%zz\n",
        "QuorSettings 1\nx=hex3 ABC\n",
        "QuorSettings 1\nx=hex 00\n",
        "QuorSettings 1\nx=float 1.0\n",
        "QuorSettings 1\nx%=dword 1\n",
    };
    for (const char* text : bad)
        EXPECT_FALSE(plat::ParseSettingsText(text, &records)) << text;
    ASSERT_TRUE(plat::ParseSettingsText("QuorSettings 1\r\n\r\na%3Db=dword 7\r\n", &records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "a=b");
    EXPECT_EQ(records[0].data, (std::vector<uint8_t>{7, 0, 0, 0}));
}

// A settings file that is no regular file of a sane size counts as one without values, says why,
// and stays as it was until the next write replaces it.
TEST(SettingsStore, FilesOfOtherKindsAreRefused)
{
    for (quortest::HostileFile kind : quortest::kHostileFiles) {
        const std::string name = quortest::HostileFileName(kind);
        const std::string key = "SOFTWARE\\QuorTest\\Hostile" + std::to_string(int(kind));
        const std::string path = plat::SettingsFilePath(key);
        quortest::MakeHostileFile(kind, path);
        std::string error;
        std::vector<uint8_t> data;
        EXPECT_FALSE(plat::SettingsRead(key, "MusicVolume", nullptr, &data, &error)) << name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << name << ": " << error;
        EXPECT_TRUE(quortest::IsHostileFile(kind, path)) << name;
    }
    std::string error;
    EXPECT_FALSE(plat::SettingsRead("SOFTWARE\\QuorTest\\Missing", "MusicVolume", nullptr, nullptr, &error));
    EXPECT_EQ(error, "");
}

// A key's file is read once and kept: the values come from memory while the file stays as it was
// (same file, size and time), and are read again once something else changes it.
TEST(SettingsStore, AFileIsReadOnceUntilItChanges)
{
    const std::string key = "SOFTWARE\\StoreTest\\Once";
    const std::string path = plat::SettingsFilePath(key);
    const std::vector<uint8_t> seven{7, 0, 0, 0};
    ASSERT_TRUE(plat::SettingsWrite(key, "V", plat::SETTING_DWORD, seven.data(), seven.size()));
    auto read = [&] {
        std::vector<uint8_t> data;
        EXPECT_TRUE(plat::SettingsRead(key, "V", nullptr, &data));
        return data.empty() ? -1 : int(data[0]);
    };
    EXPECT_EQ(read(), 7);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // Other bytes in the same file, of the same size and time: not read again.
    quortest::WriteFile(path, std::string("QuorSettings 1\nV=dword 8\n"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(read(), 7);
    // Its time changed: read again.
    quortest::WriteFile(path, std::string("QuorSettings 1\nV=dword 9\n"));
    EXPECT_EQ(read(), 9);
}

// A settings file that gave no values (damaged text, another kind of file, one past the
// settings' size limit) is kept as ".bak" when the next change is written, never over an earlier
// backup; the new file holds the value. Values that would pass the limit are refused.
TEST(SettingsStore, ADamagedFileIsKeptBeforeItIsReplaced)
{
    const std::vector<uint8_t> one{1, 0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"damaged text", [](const std::string& p) { quortest::WriteFile(p, std::string("QuorSettings 1\nx=dword 12x\n")); }},
        {"random bytes", [](const std::string& p) { quortest::WriteFile(p, std::vector<uint8_t>{0x91, 0, 0xFE, 7}); }},
        {"FIFO", [](const std::string& p) { quortest::MakeHostileFile(quortest::HostileFile::Fifo, p); }},
        {"past the limit",
         [](const std::string& p) {
             quortest::WriteFile(p, std::string("QuorSettings 1\n"));
             std::filesystem::resize_file(p, uintmax_t(plat::MaxFileSize(plat::FileKind::Settings)) + 1);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "SOFTWARE\\StoreTest\\Damaged" + std::to_string(n++);
        const std::string path = plat::SettingsFilePath(key);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        c.make(path);
        const auto kind = std::filesystem::status(path).type();
        const std::vector<uint8_t> bytes = kind == std::filesystem::file_type::regular ? quortest::ReadFile(path)
                                                                                        : std::vector<uint8_t>();
        std::string error;
        EXPECT_FALSE(plat::SettingsRead(key, "MusicVolume", nullptr, nullptr, &error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        ASSERT_TRUE(plat::SettingsWrite(key, "InProgress", plat::SETTING_DWORD, one.data(), one.size(), &error)) << error;
        EXPECT_EQ(std::filesystem::status(path + ".bak").type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(quortest::ReadFile(path + ".bak"), bytes);
        }
        std::vector<uint8_t> data;
        ASSERT_TRUE(plat::SettingsRead(key, "InProgress", nullptr, &data));
        EXPECT_EQ(data, one);
        // Damaged again: beside the first backup.
        quortest::WriteFile(path, std::string("not settings"));
        ASSERT_TRUE(plat::SettingsWrite(key, "Other", plat::SETTING_DWORD, one.data(), one.size()));
        EXPECT_EQ(std::filesystem::status(path + ".bak").type(), kind);
        EXPECT_EQ(quortest::ReadFile(path + ".bak-2"), (std::vector<uint8_t>{'n', 'o', 't', ' ', 's', 'e', 't', 't', 'i', 'n', 'g', 's'}));
    }
    std::string error;
    const std::string big(size_t(plat::MaxFileSize(plat::FileKind::Settings)), 'x');
    EXPECT_FALSE(plat::SettingsWrite("SOFTWARE\\StoreTest\\Big", "Text", plat::SETTING_STRING, big.data(), big.size(), &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(plat::SettingsFilePath("SOFTWARE\\StoreTest\\Big")));
}
