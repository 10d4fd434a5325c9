#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, every write that would make a file larger than the limit fails half-way, as on a full
// disk (root is not exempt): the process's soft limit of a file's size, with the signal the kernel raises
// for it ignored, so that the write returns an error instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &original_) != 0) {
            return;
        }
        rlimit limited = original_;
        limited.rlim_cur = bytes;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        if (!set_) {
            std::signal(SIGXFSZ, previousHandler_);
        }
    }
    ~FileSizeLimit() {
        if (set_) {
            ::setrlimit(RLIMIT_FSIZE, &original_);
            std::signal(SIGXFSZ, previousHandler_);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds; a test asserts it before it writes.
    bool isSet() const { return set_; }

private:
    rlimit original_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool set_ = false;
};
