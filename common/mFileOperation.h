#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

bool FileExists(const QString& path);
QString QuotePath(const QString& path);
QString RemoveExtension(const QString& path);
// Above 32 when the document's opener (or the program) started; failedLater
// is called when the opener then reports that it could not open it.
int32_t ShellOpen(const QString& path, std::function<void()> failedLater = nullptr);
// Appends matching names (not paths) to names in directory order; '*' and '?'
// wildcards, matched without regard to case. Returns how many were found.
int32_t FindFiles(const QString& folder, const QString& pattern, QStringList& names);
QStringList ListSkinNames(const QString& folder);
