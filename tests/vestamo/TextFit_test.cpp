// The skin editor shows every caption and every colour code whole, the eight
// digits of a system colour included, for skins of both sizes.
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/TempFolder.h"
#include "vestamo/fVestamo.h"

namespace {

class VestamoTextFit : public ::testing::TestWithParam<SkinSize> {
protected:
    VestamoTextFit() {
        QDir(folder.Path()).mkpath(QStringLiteral("Skin"));
        fake->Version = VersionInfo{5 + LinuxKernelMajorOffset, 15, 0, 2};
        fake->Translucent = true;
    }

    TempFolder folder;
    ScopedFakePlatform fake;
    RecordingUi ui;
    ScopedRestore<PlatformFamily> platformId_{PlatformId};
    ScopedRestore<QString> versionName_{WindowsVersionName};
};

TEST_P(VestamoTextFit, EveryTextShowsWhole) {
    // The widest colour codes: a system colour (switched-off groups are saved
    // as button face) and six digits with no narrow ones.
    SkinSettingsRecord s;
    s.Size = GetParam();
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
}

INSTANTIATE_TEST_SUITE_P(BothSkinSizes, VestamoTextFit, ::testing::Values(SkinSize::Large, SkinSize::Small),
                         [](const ::testing::TestParamInfo<SkinSize>& info) {
                             return info.param == SkinSize::Large ? std::string("Large") : std::string("Small");
                         });

}  // namespace
