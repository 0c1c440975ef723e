#pragma once
// A test program started again as a helper process of one of its own tests
// (a second writer, a process to be killed): with KOVA_TEST_HELPER=<name> in
// its environment it runs the helper registered under that name in place of
// its tests and exits with the helper's result. Helpers are no tests, so test
// discovery never lists them.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

using TestHelperMain = int (*)();

bool RegisterTestHelper(const char* name, TestHelperMain main);

// Defines and registers a helper: KOVA_TEST_HELPER(SecondWriter) { ...; return 0; }
#define KOVA_TEST_HELPER(name)                                                                                      \
    static int name##_TestHelper();                                                                                 \
    [[maybe_unused]] static const bool name##_TestHelperRegistered = RegisterTestHelper(#name, &name##_TestHelper); \
    static int name##_TestHelper()

// The result of the helper the environment names; nothing when it names none.
std::optional<int> RunTestHelperFromEnvironment();

// Starts this program as the helper name, with env added to the environment;
// under runner when given (a command that runs the one after it, as setpriv does).
void StartTestHelper(QProcess& process, const QString& name, const QProcessEnvironment& env = QProcessEnvironment(),
                     const QStringList& runner = {});
