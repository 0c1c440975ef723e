#pragma once
// Profile (INI) files with the semantics of the Windows profile functions the
// settings format grew up with. Every call goes to the file; nothing is cached.

#include <QString>
#include <QStringList>
#include <cstdint>

QString ReadIniString(const QString& section, const QString& key, const QString& def, const QString& file);
int32_t ReadIniLong(const QString& section, const QString& key, int32_t def, const QString& file);
bool ReadIniBool(const QString& section, const QString& key, bool def, const QString& file);
void WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file);
void WriteIniLong(const QString& section, const QString& key, int32_t value, const QString& file);
void WriteIniBool(const QString& section, const QString& key, bool value, const QString& file);
// Section names in file order (duplicates listed twice); returns their count.
int32_t ReadIniSectionNames(QStringList& names, const QString& file);

// KOVA reports a failed write in a message box; Vestamo's build passes in silence.
void SetIniWriteFailureReporting(bool report);
