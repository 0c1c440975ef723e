#pragma once
#include <QString>
#include <cstdint>

// The stored values of "Mode" and "Size". Other stored numbers are kept as
// they are: the bar treats them as neither.
enum class SkinMode : int32_t { Standard = 0, Phantom = 1 };
enum class SkinSize : int32_t { Large = 0, Small = 1 };

// The look of the bar, as one skin file (*.kvs) holds it.
struct SkinSettingsRecord {
    SkinMode Mode = SkinMode::Standard;
    SkinSize Size = SkinSize::Large;
    bool Fader = true;
    int32_t Transparency = 128;
    bool Clear = true;
    bool TitleBar = true;
    int32_t TitleBackColor = 14898176;
    int32_t TitleForeColor = 16777215;
    int32_t BackColor = 0;
    bool OuterFrame = true;
    int32_t FrameColor = 14898176;
    bool operator==(const SkinSettingsRecord&) const = default;
};

// KOVA's current skin, read once at start-up.
extern SkinSettingsRecord SkinSettings;

QString SkinFilePath(const QString& folder, const QString& name);
// The skin folder to use: the stored one when it is an existing folder; else
// (a path written on Windows, a program folder moved since) the Skin folder
// of the program folder.
QString ResolveSkinFolder(const QString& stored, const QString& programFolder);
SkinSettingsRecord LoadSkinFile(const QString& path);
void SaveSkinFile(const QString& path, const SkinSettingsRecord& values, const QString& version);
// The editor's version as "major.minor" ("0.20").
QString SkinVersionText();
