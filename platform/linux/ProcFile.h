#pragma once
// A file of /proc read again and again: opened once, then read from its start
// with one pread per call, so a tick costs one system call and no allocation.
// A file that cannot be read is opened afresh at the next call.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class ProcFile {
public:
    explicit ProcFile(QByteArray path);
    ~ProcFile();
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;

    // The file's text from its start, in buffer: as much as fits, the buffer
    // growing (up to maxSize) when the file fills it. Empty when the file cannot
    // be read.
    QByteArrayView Read(std::vector<char>& buffer, size_t maxSize = size_t(1) << 20);
    // The whole file, however long. For files read seldom.
    QByteArray ReadAll();
    // The descriptor, opened on first use; -1 when the file cannot be opened.
    int Descriptor();
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

private:
    QByteArray path_;
    int fd_ = -1;
};
