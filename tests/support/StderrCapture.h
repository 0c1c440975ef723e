#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

// What the process writes to standard error while it lives, caught through a
// pipe (not a file, which a limit on file sizes could cut short). Meant for a
// few hundred lines: nothing reads the pipe before Lines().
class StderrCapture {
public:
    StderrCapture() {
        // Programs started meanwhile get standard error, not the pipe's own
        // ends: one left running must not keep the capture from its end.
        if (::pipe2(pipe_, O_CLOEXEC) == 0) {
            ::fcntl(pipe_[1], F_SETPIPE_SZ, 1 << 20);
            saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
            ::dup2(pipe_[1], STDERR_FILENO);
        }
    }
    ~StderrCapture() { Lines(); }
    // Ends the capture; the lines written, joined by line ends.
    std::string Lines() {
        if (saved_ < 0) return text_;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(pipe_[1]);
        saved_ = -1;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) text_.append(buffer, size_t(n));
        ::close(pipe_[0]);
        return text_;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};
