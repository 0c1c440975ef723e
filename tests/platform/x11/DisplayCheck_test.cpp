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

// The value after -display or --display is taken over the DISPLAY value passed in. When the option
// is last with nothing after it, the variable's value is kept.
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
        // argv is built as plain char pointers to match the argc and argv pair the function takes;
        // the argument count printed on failure tells the cases apart.
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ChosenDisplay(int(argv.size()), argv.data(), c.environment), c.chosen) << c.args.size();
    }
}

// -platform and --platform work the same way, and when the option appears twice the later value
// wins, xcb here.
TEST(DisplayCheck, TheLastPlatformArgumentComesBeforeTheVariable) {
    const struct {
        std::vector<const char*> args;
        QByteArray environment, chosen;
    } cases[] = {
        {{"kova"}, "wayland", "wayland"},
        {{"kova", "-platform", "offscreen"}, "wayland", "offscreen"},
        {{"kova", "-platform", "wayland", "--platform", "xcb"}, "", "xcb"},
        {{"kova", "-platform"}, "minimal", "minimal"},
        {{"kova", "-display", ":1"}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ChosenPlatform(int(argv.size()), argv.data(), c.environment), c.chosen) << c.args.size();
    }
}

// A desktop platform the user named (wayland, as many sway and Hyprland users
// set for Qt programs) gives way to X11 wherever there is an X display; a
// platform without a desktop, named for tests, is left as it is.
TEST(DisplayCheck, TheRouteFollowsThePlatformAndTheDisplaysThere) {
    using R = ToolkitRoute;
    // Each case gives the platform, DISPLAY and WAYLAND_DISPLAY. A wayland platform, even padded
    // or listed before xcb, still goes to X11 when DISPLAY is set. Without DISPLAY, a Wayland
    // socket gives NeedsXWayland and its absence gives NoDisplay. Every case whose first platform
    // is offscreen, minimal or vnc is AsNamed, whatever displays exist.
    const struct {
        QByteArray platform, display, wayland;
        ToolkitRoute route;
    } cases[] = {
        {"", ":0", "", R::X11},
        {"", ":0", "wayland-0", R::X11},  // XWayland
        {"xcb", ":0", "", R::X11},
        {"xcb:nomitshm", ":0", "", R::X11},
        {"wayland", ":0", "wayland-0", R::X11},
        {"wayland-egl", ":0", "wayland-1", R::X11},
        {"wayland;xcb", ":0", "wayland-0", R::X11},
        {" wayland ", ":0", "wayland-0", R::X11},
        {"", "", "", R::NoDisplay},
        {"xcb", "", "", R::NoDisplay},
        {"wayland", "", "", R::NoDisplay},
        {"", "", "wayland-0", R::NeedsXWayland},
        {"wayland", "", "wayland-0", R::NeedsXWayland},
        {"xcb", "", "wayland-0", R::NeedsXWayland},
        {"offscreen", ":0", "", R::AsNamed},
        {"offscreen", "", "", R::AsNamed},
        {"minimal", "", "wayland-0", R::AsNamed},
        {"offscreen;xcb", ":0", "", R::AsNamed},
        {"vnc:size=800x600", "", "", R::AsNamed},
    };
    // A failure prints the three inputs, separated by bars.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseToolkitRoute(c.platform, c.display, c.wayland), c.route)
            << c.platform.constData() << " | " << c.display.constData() << " | " << c.wayland.constData();
}

// Each line begins with the name in lower case and a colon. The fourth argument chooses between
// naming -display and DISPLAY=, and NoScreen reports the screen number after the dot.
TEST(DisplayCheck, OneLineSaysWhatIsMissing) {
    using R = ToolkitRoute;
    using A = DisplayAnswer;
    EXPECT_EQ(DisplayProblem("KOVA", R::NoDisplay, "", false, A::NoServer),
              "kova: KOVA needs an X11 display, and DISPLAY is not set");
    EXPECT_EQ(DisplayProblem("KOVA", R::NeedsXWayland, "", false, A::NoServer),
              "kova: KOVA needs XWayland (an X11 display) in this Wayland session, and DISPLAY is not set");
    EXPECT_EQ(DisplayProblem("Vestamo", R::X11, ":9", false, A::NoServer),
              "vestamo: Vestamo needs an X11 display, and none answers at DISPLAY=:9");
    EXPECT_EQ(DisplayProblem("KOVA", R::X11, ":9", true, A::NoServer),
              "kova: KOVA needs an X11 display, and none answers at -display :9");
    EXPECT_EQ(DisplayProblem("KOVA", R::X11, ":9.3", false, A::NoScreen),
              "kova: KOVA needs an X11 display, and the X server at DISPLAY=:9.3 has no screen 3");
    EXPECT_EQ(DisplayProblem("KOVA", R::X11, "host:9.12", true, A::NoScreen),
              "kova: KOVA needs an X11 display, and the X server at -display host:9.12 has no screen 12");
    // No line at all when the server answers, or for an AsNamed route whatever the answer.
    EXPECT_TRUE(DisplayProblem("KOVA", R::X11, ":9", false, A::Answers).isEmpty());
    EXPECT_TRUE(DisplayProblem("KOVA", R::AsNamed, "", false, A::NoServer).isEmpty());
}

// A display number no X server listens on.
QByteArray DeadDisplay() {
    // Draws display numbers from 5000 to 8999 until one has neither an X socket nor a lock file
    // under /tmp, with no limit on the tries.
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
    // Drawn once, so every case of both programs points at the same silent display.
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
         "needs XWayland"},
        {"a Wayland session only, Wayland named for Qt programs",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "wayland"}},
         {},
         "needs XWayland"},
        {"xcb asked for by name", {{"QT_QPA_PLATFORM", "xcb"}}, {}, "DISPLAY is not set"},
        {"Wayland named, no display at all", {{"QT_QPA_PLATFORM", "wayland"}}, {}, "DISPLAY is not set"},
        {"Wayland named as an argument", {}, {"-platform", "wayland"}, "DISPLAY is not set"},
        {"no X server at DISPLAY",
         {{"DISPLAY", QString::fromLatin1(dead)}},
         {},
         "none answers at DISPLAY=" + QString::fromLatin1(dead)},
        {"no X server at -display",
         {},
         {"-display", QString::fromLatin1(dead)},
         "none answers at -display " + QString::fromLatin1(dead)},
    };
    // Each program runs once per case, each time with a fresh temporary home.
    for (const char* program : {"kova", "vestamo"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.what);
            QTemporaryDir home;
            ASSERT_TRUE(home.isValid());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The variables that choose a display are removed, so the session running the test
            // cannot supply one; each case then sets its own.
            for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(QString::fromLatin1(name));
            // KOVA_HOME, HOME and the XDG folders all lie inside the temporary directory, so
            // anything a program wrote would show up there.
            env.insert("KOVA_HOME", home.filePath("kova"));
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
            for (const auto& [name, value] : c.set) env.insert(name, value);
            // The kova folder is made here, which is why the final check expects it to be present
            // but empty.
            ASSERT_TRUE(QDir().mkpath(home.filePath("kova")));

            QProcess p;
            p.setProcessEnvironment(env);
            // The program is started from the folder the KOVA_BIN_DIR macro names.
            p.start(QStringLiteral(KOVA_BIN_DIR "/") + QString::fromLatin1(program), c.args);
            // Waits up to 60 seconds, so a program that hangs fails the case instead of stalling
            // the run.
            ASSERT_TRUE(p.waitForFinished(60000)) << "did not end";
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.startsWith(QString::fromLatin1(program) + ": ")) << err.toStdString();
            EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
            // Exactly one newline, placed last as endsWith checks, means exactly one line on
            // standard error.
            EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
            EXPECT_TRUE(err.endsWith('\n'));
            EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
            // Hidden entries are listed too, so a dot file written into HOME would also fail the
            // comparison.
            const QStringList written =
                QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(written, QStringList{"kova"});
            EXPECT_TRUE(QDir(home.filePath("kova")).isEmpty());
        }
    }
}

}  // namespace
