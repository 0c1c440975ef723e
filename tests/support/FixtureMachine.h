#pragma once
// The fixture machines of tests/fixtures/machines: small trees of /proc and
// /sys in the shapes the kernel gives them, for the Linux platform to read
// from (a laptop, a server, a board without hwmon).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The folder of the fixture machine of that name.
QString FixtureMachinePath(const QString& name);

// A copy of a fixture machine in a temporary folder, for a test that changes
// it: devices that come and go, files that change between two readings.
class FixtureMachineCopy {
public:
    explicit FixtureMachineCopy(const QString& name);
    bool IsValid() const { return valid_; }
    QString Path() const { return dir_.path(); }
    QString File(const QString& relative) const { return dir_.filePath(relative); }
    // Writes relative afresh (in place, as the kernel makes its files anew),
    // making its folder as needed.
    void Write(const QString& relative, const QByteArray& bytes) const;
    QByteArray Read(const QString& relative) const;
    // A symbolic link at relative pointing at target, as sysfs links are.
    void Link(const QString& target, const QString& relative) const;
    // Removes a file, link or whole folder.
    void Remove(const QString& relative) const;
    // How many descriptors of this process are open on files under relative
    // (the folder the file lies in, links resolved).
    int DescriptorsOpenUnder(const QString& relative) const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};
