#include "kova/dialogs/fCpu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kova/meters/cCPU.h"
#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

const QString kFile = QStringLiteral("CPU.ini");

class CpuDialog : public DialogTest {
protected:
    CpuDialog() {
        // A processor without a time-stamp counter: the clock reads 0 at once.
        fake->TimeStampCounter = std::nullopt;
        // ForeColor=65280 is 0x00FF00, which the hex field shows as "00FF00"; GraphColor=255 is
        // read back unchanged from picGraphColor.
        Write(kFile, QStringLiteral("[CPU]\nEnabled=False\nGraphColor=255\nForeColor=65280\nTitle=Proc\n"
                                    "[Main]\nGraph=0\nInterval=500\n"));
    }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
};

TEST_F(CpuDialog, LoadsTheGaugeFromTheProfile) {
    QPointer<fCpu> f = Open<fCpu>();
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->chkMeter->text(), QStringLiteral("CPU使用率表示"));
    EXPECT_EQ(f->picGraphColor->Colour(), 255);
    EXPECT_EQ(f->txtHexForeColor->text(), QStringLiteral("00FF00"));
    EXPECT_EQ(f->txtChar->text(), QStringLiteral("Proc"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("500 ﾐﾘ秒"));
    // The check box greys nothing.
    EXPECT_TRUE(f->txtChar->isEnabled() && f->picForeColor->isEnabled());
    EXPECT_TRUE(f->lblTitle4->wordWrap());
}

// The information list always has six lines, in order, whatever the processor.
TEST_F(CpuDialog, InformationLinesForScriptedProcessors) {
    // Each case gives the system info and the values expected. The family is the info's third
    // field, and the fourth field's high byte is the model and its low byte the stepping: for
    // example, 0x9E0A gives model 158 and stepping 10.
    const struct {
        SystemInfo system;
        QString architecture, name;
        int family, model, stepping;
    } cases[] = {
        {{0, 4, 6, 0x0801}, "INTEL", QStringLiteral("Pentium Ⅲ"), 6, 8, 1},
        {{0, 1, 15, 0x0203}, "INTEL", QStringLiteral("Pentium 4"), 15, 2, 3},
        {{0, 8, 6, 0x9E0A}, "INTEL", QStringLiteral("Pentium系？"), 6, 158, 10},
        {{2, 1, 21264, 0}, "ALPHA", QStringLiteral("Alpha ProcessorLebel 21264"), 21264, 0, 0},
        {{5, 4, 0, 0}, "ARM", "ARM", 0, 0, 0},
        {{0xFFFF, 1, 0, 0}, "UNKNOWN", "Unknown CPU", 0, 0, 0},
        // An architecture outside the table names nothing.
        {{9, 1, 3, 0x0102}, "", "", 3, 1, 2},
    };
    for (const auto& c : cases) {
        fake->System = c.system;
        QPointer<fCpu> f = Open<fCpu>();
        // The expected text has one tab after "Architecture" and two after every other label.
        const QString t = QStringLiteral("\t");
        EXPECT_EQ(Lines(f->lstCpuInfo), (QStringList{
                                            "Architecture" + t + c.architecture,
                                            "Processor" + t + t + c.name,
                                            "Family" + t + t + QString::number(c.family),
                                            "Model" + t + t + QString::number(c.model),
                                            "Stepping" + t + t + QString::number(c.stepping),
                                            "Clock" + t + t + "0 MHz",
                                        }))
            << c.system.ProcessorArchitecture;
        // Deletes the dialog so that the next case's Open builds a new one, which reads the new
        // fake->System.
        delete f.data();
    }
}

// Tab stops at 20 and 30 quarter base units (80 and 120 pixels at 96 DPI):
// after "Family" and two tabs the value starts at the second stop.
TEST_F(CpuDialog, ValuesAreDrawnAtTheTabStops) {
    QPointer<fCpu> f = Open<fCpu>();
    ASSERT_EQ(f->CpuInfoDelegate()->TabStops(), (QList<int>{80, 120}));

    QListWidget* list = f->lstCpuInfo;
    // White base, black text and no selection or current row, so the only dark pixels are the
    // glyphs; a qGray value below 128 counts as ink.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    list->setPalette(palette);
    list->clearSelection();
    list->setCurrentRow(-1);
    const QRect row = list->visualItemRect(list->item(2));  // "Family\t\t6"
    const QImage image = list->viewport()->grab().toImage();
    // Scans the columns from..to, clipped at the image's right edge, over the full height of the
    // row.
    auto inkIn = [&](int from, int to) {
        for (int x = from; x <= to && x < image.width(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(row.left(), row.left() + 60));         // the label
    // The gap and the value's search meet just before 120, the second stop.
    EXPECT_FALSE(inkIn(row.left() + 60, row.left() + 118));  // the gap the tabs leave
    EXPECT_TRUE(inkIn(row.left() + 119, row.left() + 140));  // the value at the second stop
}

TEST_F(CpuDialog, OkStoresAndCancelDoesNot) {
    {
        QPointer<fCpu> f = Open<fCpu>();
        // Queued answer for the colour chooser that the picGraphColor click opens.
        ui.ColourAnswers = {std::optional<uint32_t>(0x00ABCDEFu)};
        QTest::mouseClick(f->picGraphColor, Qt::LeftButton);
        f->txtChar->setText(QStringLiteral("中央"));
        ClickBox(f->chkMeter);
        // Item 6 is the 5000 ms interval, as the OK half checks.
        f->cmbTimer->setCurrentIndex(6);
        QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
        Flush();
        // After Cancel and Flush the dialog is gone and every key keeps its profile value.
        EXPECT_TRUE(f.isNull());
        EXPECT_EQ(Key("CPU", "GraphColor"), "255");
        EXPECT_EQ(Key("CPU", "Title"), "Proc");
        EXPECT_EQ(Key("CPU", "Enabled"), "False");
        EXPECT_EQ(Key("Main", "Interval"), "500");
    }
    EXPECT_TRUE(TakeDone());
    {
        QPointer<fCpu> f = Open<fCpu>();
        ui.ColourAnswers = {std::optional<uint32_t>(0x00ABCDEFu)};
        QTest::mouseClick(f->picGraphColor, Qt::LeftButton);
        f->txtChar->setText(QStringLiteral("中央"));
        ClickBox(f->chkMeter);
        f->cmbTimer->setCurrentIndex(6);
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        Flush();
        EXPECT_TRUE(f.isNull());
        EXPECT_TRUE(TakeDone());
        EXPECT_EQ(Key("CPU", "GraphColor"), QString::number(0x00ABCDEF));
        EXPECT_EQ(Key("CPU", "Title"), QStringLiteral("中央"));
        EXPECT_EQ(Key("CPU", "Enabled"), "True");
        EXPECT_EQ(Key("Main", "Interval"), "5000");
    }
}

// 250 ms is not one of the timer list's items, so nothing is selected (-1); OK then keeps the
// stored 250 rather than writing an item's value.
TEST_F(CpuDialog, UnlistedIntervalSurvivesOk) {
    Write(kFile, QStringLiteral("[Main]\nInterval=250\n"));
    QPointer<fCpu> f = Open<fCpu>();
    EXPECT_EQ(f->cmbTimer->currentIndex(), -1);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("Main", "Interval"), "250");
}

// One gauge per processor is offered where the platform counts each
// processor's time; choosing it is stored with OK only, and a CPU.ini that
// never had the choice gets no key from a dialog that left it alone.
TEST_F(CpuDialog, TheGaugePerProcessorIsChosenWhereThePlatformCountsEachProcessor) {
    {
        QPointer<fCpu> f = Open<fCpu>();
        // The fake gives no per-processor figures yet, so the box is disabled and OK writes no
        // PerProcessor key.
        EXPECT_FALSE(f->chkPerProcessor->isEnabled()) << "no figures of each processor";
        EXPECT_FALSE(f->chkPerProcessor->isChecked());
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        Flush();
        EXPECT_EQ(Key("Main", "PerProcessor"), "<none>");
    }
    // From here the fake plays Linux devices, which offer the per-processor gauge.
    fake->PlayLinuxDevices();
    {
        QPointer<fCpu> f = Open<fCpu>();
        ASSERT_TRUE(f->chkPerProcessor->isEnabled());
        ClickBox(f->chkPerProcessor);
        // Cancel drops the check, so there is still no key.
        QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
        Flush();
        EXPECT_EQ(Key("Main", "PerProcessor"), "<none>");
    }
    {
        QPointer<fCpu> f = Open<fCpu>();
        ClickBox(f->chkPerProcessor);
        f->txtChar->setText(QStringLiteral("P"));
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        Flush();
        EXPECT_EQ(Key("Main", "PerProcessor"), "True");
    }
    {
        // Opened on the processors' gauges: the one section holds them all.
        QPointer<fCpu> f = Open<fCpu>();
        EXPECT_TRUE(f->chkPerProcessor->isChecked());
        EXPECT_EQ(f->MeterObject()->Num(), 2);
        EXPECT_EQ(f->txtChar->text(), QStringLiteral("P"));
        ui.ColourAnswers = {std::optional<uint32_t>(0x00123456u)};
        QTest::mouseClick(f->picGraphColor, Qt::LeftButton);
        // Unchecking stores "False" rather than removing the key, while the colour and title keep
        // going to the [CPU] section.
        ClickBox(f->chkPerProcessor);
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        Flush();
        EXPECT_EQ(Key("Main", "PerProcessor"), "False");
        EXPECT_EQ(Key("CPU", "GraphColor"), QString::number(0x00123456));
        EXPECT_EQ(Key("CPU", "Title"), QStringLiteral("P"));
    }
}

}  // namespace
