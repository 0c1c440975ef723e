#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

bool FileExists(const QString& path);
QString QuotePath(const QString& path);
QString RemoveExtension(const QString& path);
int32_t ShellOpen(const QString& path);
// Appends matching names (not paths) to names in directory order; '*' and '?'
// wildcards, matched without regard to case. Returns how many were found.
int32_t FindFiles(const QString& folder, const QString& pattern, QStringList& names);
QStringList ListSkinNames(const QString& folder);
