/*
 * Converts a SkinSettingsRecord to and from a skin profile file. LoadSkinFile reads each key,
 * using the default record's field as the fallback. SaveSkinFile writes every field and a version
 * key through one IniBatch, so the file is read, edited and replaced once. SkinFilePath and
 * ResolveSkinFolder build the paths that both take.
 */
#include "common/mSkinFile.h"

#include <QFileInfo>

#include "common/ProgramFolder.h"
#include "common/mIniFile.h"

// Holds the record's member defaults until a loaded skin is assigned to it.
SkinSettingsRecord SkinSettings;

namespace {
// The editor that writes skins is version 0.20.
constexpr int SkinEditorMajor = 0;
constexpr int SkinEditorMinor = 20;
}  // namespace

// The name goes without its extension: folder "Skin" and name "Blue" give "Skin/Blue.kvs".
QString SkinFilePath(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name + QStringLiteral(".kvs");
}

QString ResolveSkinFolder(const QString& stored, const QString& programFolder) {
    // A relative folder would depend on where the program was started from.
    const QFileInfo folder(stored);
    // An absolute path that names a file, or nothing at all, falls back just as a relative one
    // does.
    if (folder.isAbsolute() && folder.isDir()) return stored;
    return PathJoin(programFolder, QStringLiteral("Skin"));
}

SkinSettingsRecord LoadSkinFile(const QString& path) {
    // Each key's fallback comes from this default record, so a missing key leaves that field at
    // its default, such as Transparency 128.
    const SkinSettingsRecord d;
    SkinSettingsRecord s;
    // The stored number is cast unchecked: a Size of 5 stays 5.
    s.Size = static_cast<SkinSize>(
        ReadIniLong(QStringLiteral("Main"), QStringLiteral("Size"), static_cast<int32_t>(d.Size), path));
    s.Mode = static_cast<SkinMode>(
        ReadIniLong(QStringLiteral("Main"), QStringLiteral("Mode"), static_cast<int32_t>(d.Mode), path));
    s.Fader = ReadIniBool(QStringLiteral("Main"), QStringLiteral("Fader"), d.Fader, path);
    s.Transparency = ReadIniLong(QStringLiteral("Main"), QStringLiteral("Transparency"), d.Transparency, path);
    s.Clear = ReadIniBool(QStringLiteral("Main"), QStringLiteral("Clear"), d.Clear, path);
    s.TitleBar = ReadIniBool(QStringLiteral("TitleBar"), QStringLiteral("Title"), d.TitleBar, path);
    // The editor writes "BackColor"; KOVA has always asked for "Backcolor". Names match without case.
    s.TitleBackColor = ReadIniLong(QStringLiteral("TitleBar"), QStringLiteral("Backcolor"), d.TitleBackColor, path);
    s.TitleForeColor = ReadIniLong(QStringLiteral("TitleBar"), QStringLiteral("ForeColor"), d.TitleForeColor, path);
    s.BackColor = ReadIniLong(QStringLiteral("BackGround"), QStringLiteral("BackColor"), d.BackColor, path);
    s.OuterFrame = ReadIniBool(QStringLiteral("Outer"), QStringLiteral("Frame"), d.OuterFrame, path);
    s.FrameColor = ReadIniLong(QStringLiteral("Outer"), QStringLiteral("Color"), d.FrameColor, path);
    return s;
}

void SaveSkinFile(const QString& path, const SkinSettingsRecord& values, const QString& version) {
    // The keys in this order, so a new file comes out with its sections and
    // keys laid out the way the editor has always written them.
    IniBatch ini(path);
    // Enums are written as their numbers, so Small goes out as 1.
    ini.WriteLong(QStringLiteral("Main"), QStringLiteral("Size"), static_cast<int32_t>(values.Size));
    ini.WriteLong(QStringLiteral("Main"), QStringLiteral("Mode"), static_cast<int32_t>(values.Mode));
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Fader"), values.Fader);
    ini.WriteLong(QStringLiteral("Main"), QStringLiteral("Transparency"), values.Transparency);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Clear"), values.Clear);
    ini.WriteBool(QStringLiteral("TitleBar"), QStringLiteral("Title"), values.TitleBar);
    ini.WriteLong(QStringLiteral("TitleBar"), QStringLiteral("BackColor"), values.TitleBackColor);
    ini.WriteLong(QStringLiteral("TitleBar"), QStringLiteral("ForeColor"), values.TitleForeColor);
    ini.WriteLong(QStringLiteral("BackGround"), QStringLiteral("BackColor"), values.BackColor);
    ini.WriteBool(QStringLiteral("Outer"), QStringLiteral("Frame"), values.OuterFrame);
    ini.WriteLong(QStringLiteral("Outer"), QStringLiteral("Color"), values.FrameColor);
    // Stored as given in its own section; LoadSkinFile never reads it back.
    ini.WriteString(QStringLiteral("Version"), QStringLiteral("SkinVer"), version);
    // The result goes unused: a failed write is already reported the way IniBatch reports it.
    ini.Commit();
}

QString SkinVersionText() {
    // The minor part is printed as an integer, so 20 gives "0.20" and 5 would give "0.5".
    return QString::number(SkinEditorMajor) + QLatin1Char('.') + QString::number(SkinEditorMinor);
}
