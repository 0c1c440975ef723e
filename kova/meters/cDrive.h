#pragma once
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Used space of every fixed drive ("Drive.ini", one section per drive root).
class cDrive : public MeterBase {
    Q_OBJECT
public:
    explicit cDrive(QObject* parent = nullptr);  // builds the drive list, reads Drive.ini
    ~cDrive() override;                          // writes Drive.ini

    int32_t Used(int32_t i) override;

    QString DriveRoot(int32_t i) const;
    QString VolumeLabel(int32_t i) const;
    void SetVolumeLabel(int32_t i, const QString& label);
    QString SerialNumber(int32_t i) const;
    QString FileSystemName(int32_t i) const;
    // The file system's features, joined by single blanks.
    QString FileSystemAttribute(int32_t i) const;
    // The same one by one: a feature's name may hold blanks in another language.
    QStringList FileSystemAttributes(int32_t i) const;
    QString FileNameMaxLength(int32_t i) const;
    float FreeBytes(int32_t i);
    float TotalBytes(int32_t i);
    int32_t StatusByte() const;
    void SetStatusByte(int32_t value);  // 0 to 3; anything else is ignored
    // Rebuilds the drive list from the fixed drives present. Drives beyond the
    // list the object was created with get the default settings.
    void GetHDD();
    // Reads the volume information of every listed drive; stops with a message
    // at the first drive that gives none.
    void GetHDDInfo();

protected:
    // Each drive's space of a tick is kept for its tooltip and its level.
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    std::optional<double> AlertMeasure(int32_t i) const override;
    QString AlertText(int32_t i) const override;

private:
    DiskSpace Space(int32_t i) const;

    std::vector<DiskSpace> spaces_;  // of the last tick

    struct Volume {
        QString Label;
        QString Serial;
        QString FileSystem;
        QString MaxLength;
        QStringList Attributes;
    };
    std::vector<Volume> volumes_;
};
