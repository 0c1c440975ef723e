#pragma once
// Puts a process-wide record (AppSettings, SkinSettings, LayoutMetrics,
// PlatformId, ...) back as it was when the test that changed it ends, so tests
// can share one process and run in any order.

template <typename T>
class ScopedRestore {
public:
    explicit ScopedRestore(T& value) : value_(value), saved_(value) {}
    ~ScopedRestore() { value_ = saved_; }
    ScopedRestore(const ScopedRestore&) = delete;
    ScopedRestore& operator=(const ScopedRestore&) = delete;

private:
    T& value_;
    T saved_;
};
