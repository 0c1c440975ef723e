#pragma once
// A bearer token or password kept in a file of its own, which only its owner,
// the user running KOVA, may read or write. The secret is read for the
// request's header and never written anywhere else: not to the host list,
// not to a reason, not to standard error.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct Secret {
    QByteArray Value;
    QString Problem;  // why the file was refused; never holds any of its content
    bool Ok() const { return Problem.isEmpty(); }
};

namespace SecretFile {

// A secret longer than this is refused.
constexpr qsizetype kMaxBytes = 4096;

// Why a file with these attributes may not hold a secret of user; empty when
// it may: a regular file, owned by the user, with no permission for anyone
// else (mode 0600 or 0400).
QString Problem(bool regularFile, uint32_t mode, uint32_t owner, uint32_t user);

// Reads the secret of path, taken from folder when relative: the file's text
// without the blanks and line end around it. Refused when the file fails the
// check above, or is empty, too long, or more than one line.
Secret Read(const QString& path, const QString& folder);

}  // namespace SecretFile
