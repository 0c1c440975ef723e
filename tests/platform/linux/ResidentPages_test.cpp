#include "platform/linux/ResidentPages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

#include "tests/support/TempFolder.h"

namespace {

// What /proc/PID/smaps says of a few mappings: a library's code, its
// relocated read-only data, its data, the heap, a font, a device and a memfd.
const QByteArray kSmaps =
    "7f0000000000-7f0000100000 r-xp 00010000 08:01 1234                       /usr/lib/libQt6Gui.so.6\n"
    "Size:               1024 kB\n"
    "Rss:                 800 kB\n"
    "Anonymous:             0 kB\n"
    "Private_Dirty:         0 kB\n"
    "Locked:                0 kB\n"
    "7f0000100000-7f0000104000 r--p 00110000 08:01 1234                       /usr/lib/libQt6Gui.so.6\n"
    "Rss:                  16 kB\n"
    "Private_Dirty:        16 kB\n"
    "Anonymous:            16 kB\n"
    "7f0000104000-7f0000106000 rw-p 00114000 08:01 1234                       /usr/lib/libQt6Gui.so.6\n"
    "Rss:                   8 kB\n"
    "Anonymous:             0 kB\n"
    "55d000000000-55d000100000 rw-p 00000000 00:00 0                          [heap]\n"
    "Rss:                 400 kB\n"
    "7f0000200000-7f0000280000 r--s 00000000 08:01 99                         /usr/share/fonts/my font.ttf\n"
    "Rss:                 128 kB\n"
    "Anonymous:             0 kB\n"
    "7f0000300000-7f0000301000 r--s 00000000 00:05 7                          /dev/dri/card0\n"
    "Rss:                   4 kB\n"
    "7f0000400000-7f0000401000 r--s 00000000 00:01 8                          /memfd:xshmfence (deleted)\n"
    "Rss:                   4 kB\n"
    "7f0000500000-7f0000501000 r--p 00000000 08:01 77                         /usr/lib/gone.so (deleted)\n"
    "Rss:                   4 kB\n"
    "7f0000600000-7f0000601000 r-xp 00000000 08:01 78                         /usr/lib/locked.so\n"
    "Rss:                   4 kB\n"
    "Locked:                4 kB\n"
    "7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0                          [vdso]\n"
    "Rss:                   8 kB\n";

TEST(ResidentPages, OnlyUnwrittenFileMappingsAreNamed) {
    const std::vector<PageRange> expected = {{0x7f0000000000, 0x7f0000100000}, {0x7f0000200000, 0x7f0000280000}};
    EXPECT_EQ(ReleasableMappings(kSmaps), expected);
}

TEST(ResidentPages, BrokenTextNamesNothing) {
    EXPECT_TRUE(ReleasableMappings("").empty());
    EXPECT_TRUE(ReleasableMappings("not a mapping\nRss: 4 kB\n").empty());
    EXPECT_TRUE(ReleasableMappings("7f0000001000-7f0000000000 r-xp 0 08:01 1 /usr/lib/backwards.so\n").empty());
}

// The resident size, in kB, of the mapping of this process that starts at address.
uint64_t RssOfMapping(const void* address) {
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly)) return ~uint64_t{0};
    const QByteArray start = QByteArray::number(reinterpret_cast<uintptr_t>(address), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-'), space = line.indexOf(' ');
        const bool header = !line.isEmpty() && QByteArrayView("0123456789abcdef").contains(line.at(0));
        if (header && dash > 0 && space > dash)  // the first line of a mapping
            inside = line.startsWith(start);
        else if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toULongLong();
    }
    return ~uint64_t{0};
}

// A file of count pages, each byte telling its place, and its mapping.
struct MappedFile {
    QByteArray Content;
    void* Address = MAP_FAILED;
    size_t Size = 0;
    ~MappedFile() {
        if (Address != MAP_FAILED) munmap(Address, Size);
    }
};

void MapFile(const TempFolder& folder, size_t pages, int protection, MappedFile& m) {
    m.Size = pages * 4096;
    m.Content.resize(static_cast<qsizetype>(m.Size));
    for (size_t i = 0; i < m.Size; ++i) m.Content[static_cast<qsizetype>(i)] = static_cast<char>(i * 7 + i / 4096);
    const QString path = folder.Path() + QStringLiteral("/pages.bin");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(m.Content), static_cast<qint64>(m.Size));
    // Written back, as a library's pages are: a page the cache still has to
    // write counts as dirty, and a dirty page is never dropped.
    ASSERT_TRUE(out.flush());
    ASSERT_EQ(fsync(out.handle()), 0);
    out.close();
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    m.Address = mmap(nullptr, m.Size, protection, MAP_PRIVATE, fd, 0);
    close(fd);
    ASSERT_NE(m.Address, MAP_FAILED);
}

TEST(ResidentPages, AReleasedFileMappingReadsTheSameAfterwards) {
    TempFolder folder;
    MappedFile m;
    ASSERT_NO_FATAL_FAILURE(MapFile(folder, 64, PROT_READ, m));
    ASSERT_EQ(std::memcmp(m.Address, m.Content.constData(), m.Size), 0);
    ASSERT_EQ(RssOfMapping(m.Address), m.Size / 1024);

    EXPECT_GE(ReleaseStartupPages(), m.Size);

    EXPECT_EQ(RssOfMapping(m.Address), 0u);
    EXPECT_EQ(std::memcmp(m.Address, m.Content.constData(), m.Size), 0);
}

// What the loader does with relocated data: a private file mapping written to,
// then made read-only. Its pages differ from the file's and are never dropped.
TEST(ResidentPages, PagesWrittenBeforeBeingMadeReadOnlyAreKept) {
    TempFolder folder;
    MappedFile m;
    ASSERT_NO_FATAL_FAILURE(MapFile(folder, 4, PROT_READ | PROT_WRITE, m));
    std::memset(static_cast<char*>(m.Address) + 4096, 0x5a, 4096);
    ASSERT_EQ(mprotect(m.Address, m.Size, PROT_READ), 0);

    ReleaseStartupPages();

    const auto* bytes = static_cast<const unsigned char*>(m.Address);
    EXPECT_EQ(bytes[4096], 0x5a);
    EXPECT_EQ(bytes[2 * 4096 - 1], 0x5a);
    EXPECT_EQ(std::memcmp(m.Address, m.Content.constData(), 4096), 0);
}

}  // namespace
