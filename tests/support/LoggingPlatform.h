#pragma once
// The fake platform with a log of the source reads ("memory", "cpu",
// "processors", "disk /", "sensors", "sensor <Id>", "batteries"), so a test sees how often and in which order the
// meters sample. Installed as the current platform for one scope, starting
// from the answers of the fake it stands in for.

#include <QStringList>

#include "platform/fake/FakePlatform.h"

class LoggingPlatform : public FakePlatform {
public:
    QStringList Reads;

    MemoryStatus GetMemoryStatus() override {
        Reads << QStringLiteral("memory");
        return FakePlatform::GetMemoryStatus();
    }
    CpuTimes GetCpuTimes() override {
        Reads << QStringLiteral("cpu");
        return FakePlatform::GetCpuTimes();
    }
    ProcessorTimes GetProcessorTimes() override {
        Reads << QStringLiteral("processors");
        return FakePlatform::GetProcessorTimes();
    }
    DiskSpace GetDiskFreeSpace(const QString& root) override {
        Reads << QStringLiteral("disk ") + root;
        return FakePlatform::GetDiskFreeSpace(root);
    }
    std::vector<TemperatureSensor> GetTemperatureSensors() override {
        Reads << QStringLiteral("sensors");
        return FakePlatform::GetTemperatureSensors();
    }
    TemperatureSensor ReadTemperature(const QString& id) override {
        Reads << QStringLiteral("sensor ") + id;
        return FakePlatform::ReadTemperature(id);
    }
    std::vector<BatteryStatus> GetBatteries() override {
        Reads << QStringLiteral("batteries");
        return FakePlatform::GetBatteries();
    }
};

class ScopedLoggingPlatform {
public:
    explicit ScopedLoggingPlatform(const FakePlatform& answers) : previous_(CurrentPlatformOrNull()) {
        static_cast<FakePlatform&>(log_) = answers;
        SetCurrentPlatform(&log_);
    }
    ~ScopedLoggingPlatform() { SetCurrentPlatform(previous_); }
    ScopedLoggingPlatform(const ScopedLoggingPlatform&) = delete;
    ScopedLoggingPlatform& operator=(const ScopedLoggingPlatform&) = delete;

    LoggingPlatform& operator*() { return log_; }
    LoggingPlatform* operator->() { return &log_; }

private:
    LoggingPlatform log_;
    Platform* previous_;
};
