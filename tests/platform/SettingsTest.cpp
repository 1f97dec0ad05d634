// The settings files: values of every type survive a round trip, damaged files read as empty.
#include "platform/Settings.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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
