#pragma once
#include "kova/meters/Meter.h"

// Used space of every fixed drive ("Drive.ini", one section per drive root).
class cDrive : public Meter {
    Q_OBJECT
public:
    explicit cDrive(QObject* parent = nullptr);  // builds the drive list, reads Drive.ini
    ~cDrive() override;                          // writes Drive.ini

    int32_t Alert(int32_t i) const;
    void SetAlert(int32_t i, int32_t value);
    QString DriveRoot(int32_t i) const;
    QString VolumeLabel(int32_t i) const;
    void SetVolumeLabel(int32_t i, const QString& label);
    QString SerialNumber(int32_t i) const;
    QString FileSystemName(int32_t i) const;
    QString FileSystemAttribute(int32_t i) const;
    QString FileNameMaxLength(int32_t i) const;
    float FreeBytes(int32_t i);
    float TotalBytes(int32_t i);
    int32_t StatusByte() const;
    void SetStatusByte(int32_t value);  // 0 to 3; anything else is ignored
    void GetHDD();
    void GetHDDInfo();
};
