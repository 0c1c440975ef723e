// The skin editor shows every caption and every colour code whole, the eight
// digits of a system colour included, for skins of both sizes, in Japanese and
// in English; in English it holds no Japanese.
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <ostream>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/TempFolder.h"
#include "vestamo/fVestamo.h"

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

namespace {

class VestamoTextFit : public ::testing::TestWithParam<std::tuple<SkinSize, const char*>> {
protected:
    VestamoTextFit() : language_(QLatin1String(std::get<1>(GetParam()))) {
        QDir(folder.Path()).mkpath(QStringLiteral("Skin"));
        fake->Version = VersionInfo{5 + LinuxKernelMajorOffset, 15, 0, 2};
        fake->Translucent = true;
    }

    TempFolder folder;
    ScopedFakePlatform fake;
    RecordingUi ui;
    ScopedRestore<PlatformFamily> platformId_{PlatformId};
    ScopedRestore<QString> versionName_{WindowsVersionName};
    ScopedLanguage language_;
};

TEST_P(VestamoTextFit, EveryTextShowsWhole) {
    // The widest colour codes: a system colour (switched-off groups are saved
    // as button face) and six digits with no narrow ones.
    SkinSettingsRecord s;
    s.Size = std::get<0>(GetParam());
    s.Mode = SkinMode::Phantom;
    s.TitleBar = true;
    s.OuterFrame = true;
    s.TitleBackColor = static_cast<int32_t>(0x8000000F);
    s.TitleForeColor = 0x009370DB;
    s.BackColor = 0x00888888;
    s.FrameColor = static_cast<int32_t>(0x8000000F);
    SaveSkinFile(folder.File(QStringLiteral("Skin/Default.kvs")), s, QStringLiteral("0.20"));
    SaveSkinFile(folder.File(QStringLiteral("Skin/Graphite.kvs")), s, QStringLiteral("0.20"));

    fVestamo f;
    f.show();
    ASSERT_EQ(f.txtHexColor(0)->text(), QStringLiteral("8000000F"));
    ASSERT_EQ(f.txtHexColor(1)->text(), QStringLiteral("9370DB"));
    const QList<TextCut> cuts = CutTexts(&f);
    EXPECT_TRUE(cuts.isEmpty()) << "cut texts:\n" << Describe(cuts);
    if (std::get<1>(GetParam()) == std::string("en")) EXPECT_EQ(JapaneseTexts(&f), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothSkinSizesBothLanguages, VestamoTextFit,
                         ::testing::Combine(::testing::Values(SkinSize::Large, SkinSize::Small),
                                            ::testing::Values("ja", "en")),
                         [](const ::testing::TestParamInfo<std::tuple<SkinSize, const char*>>& info) {
                             return std::string(std::get<0>(info.param) == SkinSize::Large ? "Large" : "Small") + "_" +
                                    std::get<1>(info.param);
                         });

}  // namespace
