// The check before the toolkit starts: which display, what is said when there
// is none, and the real programs stopping cleanly without one.
#include "platform/x11/DisplayCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

#include "tests/platform/QtPrinters.h"

namespace {

TEST(DisplayCheck, TheDisplayArgumentComesBeforeTheVariable) {
    const struct {
        std::vector<const char*> args;
        QByteArray environment, chosen;
    } cases[] = {
        {{"kova"}, ":1", ":1"},
        {{"kova", "-display", ":7"}, ":1", ":7"},
        {{"kova", "--display", "host:2.0"}, "", "host:2.0"},
        {{"kova", "-display"}, ":1", ":1"},  // no value: the toolkit's business
        {{"kova", "-platform", "xcb"}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ChosenDisplay(int(argv.size()), argv.data(), c.environment), c.chosen) << c.args.size();
    }
}

TEST(DisplayCheck, OneLineSaysWhatIsMissing) {
    EXPECT_EQ(DisplayProblem("KOVA", "", false, false), "kova: KOVA needs an X11 display, and DISPLAY is not set");
    EXPECT_EQ(DisplayProblem("Vestamo", ":9", false, false),
              "vestamo: Vestamo needs an X11 display, and none answers at DISPLAY=:9");
    EXPECT_EQ(DisplayProblem("KOVA", ":9", true, false),
              "kova: KOVA needs an X11 display, and none answers at -display :9");
    EXPECT_TRUE(DisplayProblem("KOVA", ":9", false, true).isEmpty());
}

// A display number no X server listens on.
QByteArray DeadDisplay() {
    for (;;) {
        const quint32 n = 5000 + QRandomGenerator::global()->bounded(4000u);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
        if (!QFileInfo::exists(socket) && !QFileInfo::exists(lock)) return ":" + QByteArray::number(n);
    }
}

// The built programs, started with no X display to be had: status 1, one line
// of their own on standard error, and not a file written.
TEST(DisplayCheck, WithoutAnXDisplayTheProgramsStopWithOneLineAndWriteNothing) {
    const QByteArray dead = DeadDisplay();
    const struct {
        const char* what;
        QList<QPair<QString, QString>> set;  // variables set; DISPLAY and QT_QPA_PLATFORM are unset first
        QStringList args;
        QString says;
    } cases[] = {
        {"no DISPLAY", {}, {}, "needs an X11 display, and DISPLAY is not set"},
        {"a Wayland session only",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         {},
         "DISPLAY is not set"},
        {"xcb asked for by name", {{"QT_QPA_PLATFORM", "xcb"}}, {}, "DISPLAY is not set"},
        {"no X server at DISPLAY",
         {{"DISPLAY", QString::fromLatin1(dead)}},
         {},
         "none answers at DISPLAY=" + QString::fromLatin1(dead)},
        {"no X server at -display",
         {},
         {"-display", QString::fromLatin1(dead)},
         "none answers at -display " + QString::fromLatin1(dead)},
    };
    for (const char* program : {"kova", "vestamo"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.what);
            QTemporaryDir home;
            ASSERT_TRUE(home.isValid());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(QString::fromLatin1(name));
            env.insert("KOVA_HOME", home.filePath("kova"));
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
            for (const auto& [name, value] : c.set) env.insert(name, value);
            ASSERT_TRUE(QDir().mkpath(home.filePath("kova")));

            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(KOVA_BIN_DIR "/") + QString::fromLatin1(program), c.args);
            ASSERT_TRUE(p.waitForFinished(60000)) << "did not end";
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.startsWith(QString::fromLatin1(program) + ": ")) << err.toStdString();
            EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
            EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
            EXPECT_TRUE(err.endsWith('\n'));
            EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
            const QStringList written =
                QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(written, QStringList{"kova"});
            EXPECT_TRUE(QDir(home.filePath("kova")).isEmpty());
        }
    }
}

}  // namespace
