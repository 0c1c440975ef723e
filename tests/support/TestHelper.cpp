/*
 * Keeps a name-to-function table that KOVA_TEST_HELPER fills during static initialisation. It runs
 * the helper named by the environment, or starts this program again as one.
 */
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const char* kHelperVariable = "KOVA_TEST_HELPER";

std::map<std::string, TestHelperMain>& Helpers() {
    // A function-local static, so registrations from other files' static initialisers find the map
    // built, whatever order those initialisers run in.
    static std::map<std::string, TestHelperMain> helpers;
    return helpers;
}

}  // namespace

bool RegisterTestHelper(const char* name, TestHelperMain main) {
    // A second registration under the same name replaces the first.
    Helpers()[name] = main;
    return true;
}

std::optional<int> RunTestHelperFromEnvironment() {
    const QByteArray name = qgetenv(kHelperVariable);
    if (name.isEmpty()) return std::nullopt;
    const auto it = Helpers().find(name.toStdString());
    if (it == Helpers().end()) {
        std::fprintf(stderr, "no test helper named %s\n", name.constData());
        // An unknown name exits with 2 instead of falling through to the tests.
        return 2;
    }
    return it->second();
}

void StartTestHelper(QProcess& process, const QString& name, const QProcessEnvironment& env,
                     const QStringList& runner) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    // The helper name is inserted last, so a KOVA_TEST_HELPER entry in env cannot override it.
    all.insert(QString::fromLatin1(kHelperVariable), name);
    process.setProcessEnvironment(all);
    // Forwarded channels: the helper writes straight to this process's standard output and error,
    // so the QProcess reads none of it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (runner.isEmpty())
        process.start(QCoreApplication::applicationFilePath(), {});
    else
        process.start(runner.front(), runner.mid(1) << QCoreApplication::applicationFilePath());
}
