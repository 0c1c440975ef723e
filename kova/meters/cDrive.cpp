/*
 * Shows how full each drive root is and, on request, its volume details. The roots are the
 * sections of the meter's file other than Status and Main, or the platform's fixed drives when the
 * file has no sections. SampledUsed stores each reading in spaces_, which Figures and AlertMeasure
 * then read without asking the platform again, while Used, FreeBytes and TotalBytes ask afresh on
 * each call. GetHDDInfo fills volumes_ for the volume getters, which return empty values until it
 * has run.
 */
#include "kova/meters/cDrive.h"

#include <QCoreApplication>

#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"
#include "platform/Platform.h"

namespace {

// Units run from 0 to this value; SetStatusByte ignores anything outside that range.
constexpr int32_t kLastUnit = 3;

// The file-system features in the order they are listed.
struct Feature {
    uint32_t Flag;
    const char* Text;
};
// Flags missing from this table never appear in the list, and a set flag is listed in table order.
constexpr Feature kFeatures[] = {
    {FsFlag::CasePreservedNames, QT_TRANSLATE_NOOP("cDrive", "ﾌｧｲﾙ名大文字小文字維持")},
    {FsFlag::CaseSensitiveSearch, QT_TRANSLATE_NOOP("cDrive", "ﾌｧｲﾙ名大文字小文字区別")},
    {FsFlag::UnicodeOnDisk, "UNICODE"},
    {FsFlag::PersistentAcls, QT_TRANSLATE_NOOP("cDrive", "ACL維持")},
    {FsFlag::FileCompression, QT_TRANSLATE_NOOP("cDrive", "ﾌｧｲﾙ圧縮")},
    {FsFlag::VolumeIsCompressed, QT_TRANSLATE_NOOP("cDrive", "ﾎﾞﾘｭｰﾑ圧縮")},
    {FsFlag::NamedStreams, QT_TRANSLATE_NOOP("cDrive", "ｽﾄﾘｰﾑ")},
    {FsFlag::SupportsEncryption, QT_TRANSLATE_NOOP("cDrive", "暗号化")},
    {FsFlag::VolumeQuotas, QT_TRANSLATE_NOOP("cDrive", "ｸｫｰﾀ")},
};

QString Unavailable() { return cDrive::tr("取得できませんでした"); }

QStringList FeatureTexts(uint32_t flags) {
    // Zero flags count as unread and give the unavailable text rather than an empty list.
    if (flags == 0) return {Unavailable()};
    QStringList texts;
    for (const Feature& f : kFeatures)
        if (flags & f.Flag) texts << QCoreApplication::translate("cDrive", f.Text);
    return texts;
}

}  // namespace

cDrive::cDrive(QObject* parent) : MeterBase(MeterKind::Drive, parent) {
    QStringList sections;
    QStringList roots;
    // A file whose only sections are Status and Main gives no gauges and does not fall back to the
    // fixed drives.
    if (FileExists(FilePath()) && ReadIniSectionNames(sections, FilePath()) > 0) {
        for (const QString& name : sections)
            if (name != QLatin1String("Status") && name != QLatin1String("Main")) roots << name;
        SetSections(roots);
    } else {
        GetHDD();
    }
    LoadSettings();
}

cDrive::~cDrive() { SaveSettings(); }

QString cDrive::DriveRoot(int32_t i) const { return i >= 0 && i < Num() ? Sections()[i] : QString(); }

void cDrive::GetHDD() {
    QStringList roots;
    for (const LogicalDrive& drive : CurrentPlatform().GetLogicalDrives())
        if (drive.Kind == DriveKind::Fixed && !drive.Root.isEmpty()) roots << drive.Root;
    SetSections(roots);
}

DiskSpace cDrive::Space(int32_t i) const {
    // An index outside the gauges returns a value-initialised DiskSpace instead of calling the
    // platform.
    if (i < 0 || i >= Num()) return {};
    return CurrentPlatform().GetDiskFreeSpace(DriveRoot(i));
}

int32_t cDrive::Used(int32_t i) {
    const DiskSpace space = Space(i);
    if (!space.Ok) return 0;
    return MeterMath::UsedPercentRoundedUp(space.FreeBytesAvailable, space.TotalBytes);
}

int32_t cDrive::SampledUsed(int32_t i) {
    if (i < 0 || i >= Num()) return 0;
    // Grows when gauges were added after the last sample; it never shrinks.
    if (spaces_.size() < static_cast<size_t>(Num())) spaces_.resize(static_cast<size_t>(Num()));
    const DiskSpace& space = spaces_[i] = Space(i);
    return space.Ok ? MeterMath::UsedPercentRoundedUp(space.FreeBytesAvailable, space.TotalBytes) : 0;
}

QString cDrive::Figures(int32_t i) const {
    // Before the first SampledUsed for this gauge there is nothing stored, so the result is empty.
    if (i < 0 || static_cast<size_t>(i) >= spaces_.size()) return QString();
    const DiskSpace& space = spaces_[i];
    const QString root = DriveRoot(i) + QLatin1Char('\n');
    if (!space.Ok) return root + tr("取得できませんでした");
    return root + ByteFigures(space.FreeBytesAvailable, space.TotalBytes, displayUnit_, Shown(i).value_or(0));
}

// The levels are shares of the drive left free for the user, exact rather
// than the rounded share the gauge shows.
std::optional<double> cDrive::AlertMeasure(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= spaces_.size()) return std::nullopt;
    const DiskSpace& space = spaces_[i];
    // A total of zero gives no level, which avoids a division by zero; 20 GB free of 200 GB gives
    // 10.0.
    if (!space.Ok || space.TotalBytes == 0) return std::nullopt;
    return static_cast<double>(space.FreeBytesAvailable) / static_cast<double>(space.TotalBytes) * 100.0;
}

QString cDrive::AlertText(int32_t i) const { return tr("警告：空き %1%以下").arg(Alert(i)); }

float cDrive::FreeBytes(int32_t i) {
    const DiskSpace space = Space(i);
    // Converts to the chosen unit, with kLastUnit as the highest allowed.
    return space.Ok ? MeterMath::InUnit(space.FreeBytesAvailable, displayUnit_, kLastUnit) : 0.0f;
}

float cDrive::TotalBytes(int32_t i) {
    const DiskSpace space = Space(i);
    return space.Ok ? MeterMath::InUnit(space.TotalBytes, displayUnit_, kLastUnit) : 0.0f;
}

int32_t cDrive::StatusByte() const { return displayUnit_; }

void cDrive::SetStatusByte(int32_t value) {
    if (value >= 0 && value <= kLastUnit) displayUnit_ = value;
}

void cDrive::GetHDDInfo() {
    // Starts from blank entries; the first drive that cannot be read shows a message and stops the
    // loop, so later drives keep blank entries.
    volumes_.assign(static_cast<size_t>(Num()), Volume{});
    for (int32_t i = 0; i < Num(); ++i) {
        const VolumeInfo info = CurrentPlatform().GetVolumeInformation(DriveRoot(i));
        if (!info.Ok) {
            Ui().MessageBox(tr("%1 の情報が取得できませんでした").arg(DriveRoot(i)), MsgButtons::Ok, MsgIcon::None,
                            QString());
            return;
        }
        Volume& v = volumes_[i];
        v.Label = info.Label;
        // A serial of 0 counts as unavailable; otherwise it is upper-case hex, so 0x1A2B3C4D gives
        // "1A2B3C4D".
        v.Serial = info.SerialNumber != 0 ? QString::number(info.SerialNumber, 16).toUpper() : Unavailable();
        v.FileSystem = info.FileSystemName;
        // A maximum length of 0 counts as unavailable rather than as a real limit.
        v.MaxLength = info.MaxComponentLength != 0 ? QString::number(info.MaxComponentLength) : Unavailable();
        v.Attributes = FeatureTexts(info.FileSystemFlags);
    }
}

QString cDrive::VolumeLabel(int32_t i) const {
    return i >= 0 && i < int(volumes_.size()) ? volumes_[i].Label : QString();
}

void cDrive::SetVolumeLabel(int32_t i, const QString& label) {
    if (i < 0 || i >= Num()) return;
    if (!CurrentPlatform().SetVolumeLabel(DriveRoot(i), label))
        Ui().MessageBox(tr("ボリュームラベルの設定に失敗しました"), MsgButtons::Ok, MsgIcon::Exclamation, QString());
    // Grows volumes_ when GetHDDInfo has not run, so the index below exists.
    if (volumes_.size() < static_cast<size_t>(Num())) volumes_.resize(static_cast<size_t>(Num()));
    // The new label is stored whether or not the platform accepted it.
    volumes_[i].Label = label;
}

QString cDrive::SerialNumber(int32_t i) const {
    return i >= 0 && i < int(volumes_.size()) ? volumes_[i].Serial : QString();
}
QString cDrive::FileSystemName(int32_t i) const {
    return i >= 0 && i < int(volumes_.size()) ? volumes_[i].FileSystem : QString();
}
// Joins the translated feature texts with single spaces.
QString cDrive::FileSystemAttribute(int32_t i) const { return FileSystemAttributes(i).join(QLatin1Char(' ')); }
QStringList cDrive::FileSystemAttributes(int32_t i) const {
    return i >= 0 && i < int(volumes_.size()) ? volumes_[i].Attributes : QStringList();
}
QString cDrive::FileNameMaxLength(int32_t i) const {
    return i >= 0 && i < int(volumes_.size()) ? volumes_[i].MaxLength : QString();
}
