// Files on disk: separators, case-insensitive lookup, folder search, whole-file replacement.
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Files, CaseInsensitiveLookup)
{
    quortest::TempDir tmp;
    std::string root = tmp.Path().string();
    fs::create_directories(tmp.Path() / "Data/Images");
    quortest::WriteFile(root + "/Data/Images/Logo.PNG", "png");

    EXPECT_EQ(plat::NativePath(root + "\\data\\images\\logo.png"), root + "/Data/Images/Logo.PNG");
    EXPECT_EQ(plat::NativePath(root + "/DATA//images/"), root + "/Data/Images/");
    // What does not exist keeps its written name below the folders that do.
    EXPECT_EQ(plat::NativePath(root + "/data/New/x.txt"), root + "/Data/New/x.txt");

    FILE* f = plat::OpenFile(root + "\\DATA\\IMAGES\\LOGO.png", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(plat::FileExists(root + "/data/images/LOGO.png"));
    EXPECT_TRUE(plat::IsDirectory(root + "/data/images"));
    EXPECT_FALSE(plat::IsDirectory(root + "/data/images/logo.png"));
    int64_t size = 0;
    EXPECT_TRUE(plat::GetFileSize(root + "/data/images/logo.png", &size));
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(plat::FileExists(root + "/data/images/logo.jpg"));
    EXPECT_FALSE(plat::DeleteFile(root + "/data/images"));
    EXPECT_TRUE(plat::DeleteFile(root + "/data/images/LOGO.png"));
    EXPECT_FALSE(plat::FileExists(root + "/Data/Images/Logo.PNG"));
}

// A folder that has stood unchanged for a while keeps the listing the lookup read; a file added,
// renamed or removed afterwards is still seen at once.
TEST(Files, CaseInsensitiveLookupSeesLaterChanges)
{
    quortest::TempDir tmp;
    const std::string root = tmp.Path().string();
    fs::create_directories(tmp.Path() / "Old");
    quortest::WriteFile(root + "/Old/First.txt", "1");
    // Waits until the folder's times lie two seconds in the past, as a settled folder's do.
    for (;;) {
        struct stat st;
        ASSERT_EQ(stat((root + "/Old").c_str(), &st), 0);
        if (std::time(nullptr) - std::max(st.st_mtime, st.st_ctime) >= 3)
            break;
        usleep(100 * 1000);
    }
    EXPECT_EQ(plat::NativePath(root + "/old/first.TXT"), root + "/Old/First.txt");
    EXPECT_FALSE(plat::FileExists(root + "/old/second.txt"));
    EXPECT_EQ(plat::OpenFile(root + "/old/second.txt", "rb"), nullptr);
    EXPECT_EQ(plat::OpenFile(root + "/old/none/second.txt", "rb"), nullptr);

    quortest::WriteFile(root + "/Old/Second.txt", "2");
    EXPECT_EQ(plat::NativePath(root + "/old/SECOND.txt"), root + "/Old/Second.txt");
    FILE* second = plat::OpenFile(root + "/OLD/second.TXT", "rb");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::fgetc(second), '2');
    std::fclose(second);
    // A file to be written is made where the lookup found nothing.
    FILE* third = plat::OpenFile(root + "/old/Third.txt", "wb");
    ASSERT_NE(third, nullptr);
    std::fclose(third);
    EXPECT_TRUE(fs::exists(tmp.Path() / "Old/Third.txt"));
    fs::rename(tmp.Path() / "Old/First.txt", tmp.Path() / "Old/Renamed.txt");
    EXPECT_FALSE(plat::FileExists(root + "/old/first.txt"));
    EXPECT_TRUE(plat::FileExists(root + "/OLD/renamed.TXT"));
    fs::remove(tmp.Path() / "Old/Second.txt");
    EXPECT_FALSE(plat::FileExists(root + "/old/second.txt"));
}

TEST(Files, FindFiles)
{
    quortest::TempDir tmp;
    std::string root = tmp.Path().string();
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext", "d.txt.bak"})
        quortest::WriteFile(root + "/" + name, "12345");
    fs::create_directory(tmp.Path() / "sub");

    auto names = [](const std::vector<plat::FindData>& found) {
        std::string all;
        for (const auto& d : found)
            all += d.name + (d.isDirectory ? "/ " : " ");
        return all;
    };
    EXPECT_EQ(names(plat::FindFiles(root + "\\*.*")), "B.TXT a.txt c.dat d.txt.bak noext sub/ ");
    EXPECT_EQ(names(plat::FindFiles(root + "/*.txt")), "B.TXT a.txt ");
    EXPECT_EQ(names(plat::FindFiles(root + "/?.DAT")), "c.dat ");
    EXPECT_EQ(names(plat::FindFiles(root + "/noext.*")), "noext ");
    EXPECT_EQ(names(plat::FindFiles(root + "/A.TXT")), "a.txt ");
    EXPECT_EQ(names(plat::FindFiles(root + "/missing/*.*")), "");
    EXPECT_EQ(names(plat::FindFiles(root + "/")), "");

    auto found = plat::FindFiles(root + "/c.dat");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 5);
    struct stat st;
    ASSERT_EQ(stat((root + "/c.dat").c_str(), &st), 0);
    EXPECT_EQ((found[0].writeTime - 116444736000000000LL) / 10000000LL, st.st_mtime);

    EXPECT_TRUE(plat::MatchPattern("abc", "a*c"));
    EXPECT_TRUE(plat::MatchPattern("abxbc", "a*bc"));
    EXPECT_FALSE(plat::MatchPattern("abcd", "a*c"));
    EXPECT_TRUE(plat::MatchPattern("x", "*"));
}

TEST(Files, WholeFileReplace)
{
    quortest::TempDir tmp;
    std::string path = tmp.File("save.dat");
    std::string error;
    ASSERT_TRUE(plat::WriteWholeFile(path, "first", 5, &error)) << error;
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(plat::WriteWholeFile(path, "second!", 7, &error)) << error;
    std::vector<uint8_t> data;
    ASSERT_TRUE(plat::ReadWholeFile(path, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "second!");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the old file's permissions stay
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);

    // A failed write reports why and leaves no temporary file behind.
    EXPECT_FALSE(plat::WriteWholeFile(tmp.File("missing/x.dat"), "x", 1, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    if (geteuid() != 0) {
        chmod(tmp.Path().c_str(), 0555);
        EXPECT_FALSE(plat::WriteWholeFile(path, "third", 5, &error));
        chmod(tmp.Path().c_str(), 0755);
        ASSERT_TRUE(plat::ReadWholeFile(path, &data));
        EXPECT_EQ(std::string(data.begin(), data.end()), "second!");
    }
    EXPECT_FALSE(plat::ReadWholeFile(tmp.File("nothing"), &data));
    EXPECT_TRUE(data.empty());
}

// A path that is a symbolic link stays one: the file it leads to is replaced in its own folder,
// through a chain of links, relative or absolute; a link that leads
// nowhere gets its file made; a loop of links is refused with the reason and changes nothing.
TEST(Files, WholeFileReplaceWritesThroughLinks)
{
    quortest::TempDir tmp;
    fs::create_directories(tmp.Path() / "save");
    fs::create_directories(tmp.Path() / "elsewhere");
    const std::string path = tmp.File("save/P0.dat");
    const std::string target = tmp.File("elsewhere/mine.dat");
    auto text = [](const std::string& file) {
        std::vector<uint8_t> data;
        plat::ReadWholeFile(file, &data);
        return std::string(data.begin(), data.end());
    };
    auto entries = [](const std::string& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it holds
    };
    const Case cases[] = {
        {"absolute", {{path, target}}},
        {"relative", {{path, "../elsewhere/mine.dat"}}},
        {"a chain", {{path, "P0.link"}, {tmp.File("save/P0.link"), target}}},
        {"leading nowhere yet", {{path, target}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        for (const auto& [link, to] : c.links) {
            fs::remove(link);
            fs::create_symlink(to, link);
        }
        if (std::string(c.name) != "leading nowhere yet") {
            ASSERT_TRUE(plat::WriteWholeFile(target, "old", 3));
            chmod(target.c_str(), 0600);
        }
        std::string error;
        ASSERT_TRUE(plat::WriteWholeFile(path, "new bytes", 9, &error)) << error;
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link).string(), to);
        }
        EXPECT_EQ(text(target), "new bytes");
        EXPECT_EQ(text(path), "new bytes");
        EXPECT_EQ(entries(tmp.File("elsewhere")), 1);
        EXPECT_EQ(entries(tmp.File("save")), long(c.links.size()));
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        if (std::string(c.name) != "leading nowhere yet") {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        for (const auto& link : c.links)
            fs::remove(link.first);
    }

    const std::string loop = tmp.File("save/loop.dat");
    fs::create_symlink("loop2.dat", loop);
    fs::create_symlink("loop.dat", tmp.File("save/loop2.dat"));
    std::string error;
    EXPECT_FALSE(plat::WriteWholeFile(loop, "x", 1, &error));
    EXPECT_NE(error.find(loop), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
    EXPECT_EQ(fs::read_symlink(loop).string(), "loop2.dat");
    EXPECT_EQ(entries(tmp.File("save")), 2);

    // A link to what is no plain file (here a pipe; a device such as /dev/zero alike) is replaced
    // itself: what it leads to is never renamed over.
    const std::string pipe = tmp.File("elsewhere/pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string toPipe = tmp.File("save/pipe.dat");
    fs::create_symlink(pipe, toPipe);
    ASSERT_TRUE(plat::WriteWholeFile(toPipe, "new bytes", 9, &error)) << error;
    EXPECT_FALSE(fs::is_symlink(toPipe));
    EXPECT_EQ(text(toPipe), "new bytes");
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A file the program makes for itself is replaced whole, a link at its name too: whatever the
// link leads to (another program's file, in another folder) keeps its bytes.
TEST(Files, AFileOfTheProgramsOwnReplacesALinkAtItsName)
{
    quortest::TempDir tmp;
    fs::create_directories(tmp.Path() / "save");
    fs::create_directories(tmp.Path() / "elsewhere");
    const std::string notes = tmp.File("elsewhere/notes.txt");
    const std::string path = tmp.File("save/P3.dat.restored");
    quortest::WriteFile(notes, std::string("my notes"));
    for (const std::string& to : {notes, std::string("../elsewhere/notes.txt")}) {
        SCOPED_TRACE(to);
        fs::create_symlink(to, path);
        ASSERT_TRUE(fs::is_symlink(path));
        std::string error;
        ASSERT_TRUE(plat::ReplaceWholeFile(path, "record", 6, &error)) << error;
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(quortest::ReadFile(path), std::vector<uint8_t>({'r', 'e', 'c', 'o', 'r', 'd'}));
        const std::vector<uint8_t> kept = quortest::ReadFile(notes);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "my notes");
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.File("save")), fs::directory_iterator()), 1);
        fs::remove(path);
    }
}

// Only a regular file of a sane size is read: the others are refused at once, say why, and are
// left as they were. A file that holds more than the limit when read is refused too.
TEST(Files, ReadsOnlyRegularFilesWithinTheLimit)
{
    quortest::TempDir tmp;
    const struct {
        quortest::HostileFile kind;
        const char* why;
    } cases[] = {{quortest::HostileFile::Fifo, "not a regular file"},
                 {quortest::HostileFile::LinkToZero, "not a regular file"},
                 {quortest::HostileFile::Folder, "not a regular file"},
                 {quortest::HostileFile::PastLimit, "larger than 268435456 bytes"}};
    for (const auto& c : cases) {
        const std::string name = quortest::HostileFileName(c.kind);
        const std::string path = tmp.File(std::to_string(int(c.kind)));
        quortest::MakeHostileFile(c.kind, path);
        std::string error;
        EXPECT_EQ(plat::OpenFileForReading(path, plat::kMaxReadFileSize, &error), nullptr) << name;
        EXPECT_EQ(error, path + ": " + c.why) << name;
        std::vector<uint8_t> data{1};
        error.clear();
        EXPECT_FALSE(plat::ReadWholeFile(path, &data, &error)) << name;
        EXPECT_TRUE(data.empty()) << name;
        EXPECT_EQ(error, path + ": " + c.why) << name;
        EXPECT_TRUE(quortest::IsHostileFile(c.kind, path)) << name;
    }
    const std::string path = tmp.File("ten");
    quortest::WriteFile(path, std::string("0123456789"));
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_TRUE(plat::ReadWholeFile(path, &data, &error, 10)) << error;
    EXPECT_EQ(data.size(), 10u);
    EXPECT_FALSE(plat::ReadWholeFile(path, &data, &error, 9));
    EXPECT_EQ(error, path + ": larger than 9 bytes");
    EXPECT_FALSE(plat::ReadWholeFile(tmp.File("missing"), &data, &error));
    EXPECT_EQ(errno, ENOENT);
}

// Read-only is what the permissions say, also for the superuser who could write the file anyway.
TEST(Files, ReadOnlyFiles)
{
    quortest::TempDir tmp;
    const std::string file = tmp.File("f.dat");
    ASSERT_TRUE(plat::WriteWholeFile(file, "x", 1));
    EXPECT_FALSE(plat::IsReadOnlyFile(file));
    chmod(file.c_str(), 0444);
    EXPECT_TRUE(plat::IsReadOnlyFile(file));
    EXPECT_FALSE(plat::IsReadOnlyFile(tmp.File("missing.dat")));
    EXPECT_FALSE(plat::IsReadOnlyFile(tmp.Path().string()));
}
