#pragma once
// A fresh program folder for one test: KOVA_HOME points at it while it lives.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const;  // full path of name inside
    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
    bool hadHome_ = false;
};
