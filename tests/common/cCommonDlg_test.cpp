/*
 * Tests cCommonDlg, whose colour chooser goes through the UI seam. A RecordingUi in scope answers
 * each chooser call from ColourAnswers and records the start colour and owner of each call.
 * ShowColor, or setting Action to 3, passes the stored Color and Form to the chooser. A returned
 * colour is stored and clears CancelButton; no answer sets CancelButton and leaves Color as it
 * was. Filter keeps its text and also builds a NUL-separated FilterBuffer, and
 * CommonDialogErrorText maps error numbers to fixed Japanese messages.
 */
#include "common/cCommonDlg.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "common/mFunction.h"
#include "tests/support/RecordingUi.h"

namespace {

// This is the separator FilterBuffer uses in place of '|'.
const QChar Nul(0);

TEST(cCommonDlg, FreshObject) {
    cCommonDlg dlg;
    EXPECT_EQ(dlg.Form(), nullptr);
    EXPECT_EQ(dlg.Color(), 0);
    EXPECT_EQ(dlg.flags(), 0);
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_EQ(dlg.Action(), 0);
    EXPECT_FALSE(dlg.CancelError());
    EXPECT_EQ(dlg.Filter(), "");
    // A fresh object has an empty Filter, but its buffer already holds an all-files pair, each
    // part ending in NUL. Setting Filter to "" instead gives a single NUL.
    EXPECT_EQ(dlg.FilterBuffer(), "All Files (*.*)" + QString(Nul) + "*.*" + Nul);
    EXPECT_EQ(dlg.DialogTitle(), "Open File");
}

TEST(cCommonDlg, ChosenColourIsTaken) {
    RecordingUi ui;
    ui.ColourAnswers.push_back(0x00123456u);
    QWidget form;
    cCommonDlg dlg;
    dlg.SetForm(&form);
    // The chooser receives this start colour as an unsigned value, together with the owning form.
    dlg.SetColor(14898176);
    dlg.ShowColor();
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.Color(), 0x00123456);
    // ToHexColorText gives six hex digits for the colour, for example 0x00123456 gives 123456.
    EXPECT_EQ(ToHexColorText(dlg.Color()), "123456");
    ASSERT_EQ(ui.ColourStarts.size(), 1);
    EXPECT_EQ(ui.ColourStarts[0], 14898176u);
    EXPECT_EQ(ui.ColourOwners[0], &form);
}

TEST(cCommonDlg, CancelKeepsTheColour) {
    RecordingUi ui;  // no answer queued: the user cancels
    cCommonDlg dlg;
    dlg.SetColor(255);
    dlg.ShowColor();
    EXPECT_TRUE(dlg.CancelButton());
    EXPECT_EQ(dlg.Color(), 255);
    // A cancel is not an error: ErrNumber stays 0, and its description is the text used for
    // unknown numbers.
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_EQ(dlg.ErrDescription(), "未知のｴﾗｰです。");
    // A later choice clears CancelButton again.
    ui.ColourAnswers.push_back(0x00FF00u);
    dlg.ShowColor();
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.Color(), 0x00FF00);
}

TEST(cCommonDlg, SystemColourStartsUnchanged) {
    RecordingUi ui;
    cCommonDlg dlg;
    dlg.SetColor(-2147483633);
    dlg.ShowColor();
    // -2147483633 reaches the chooser as its 32-bit pattern 0x8000000F. With no answer, the stored
    // value stays negative.
    EXPECT_EQ(ui.ColourStarts, QList<uint32_t>{0x8000000Fu});
    EXPECT_EQ(dlg.Color(), -2147483633);
}

TEST(cCommonDlg, EveryObjectAsksAfresh) {
    RecordingUi ui;
    // Answers are used in queue order, one per call. The first object takes 0x0000FF and the
    // second gets nullopt and is cancelled, so the two objects share no state.
    ui.ColourAnswers = {0x0000FFu, std::nullopt};
    cCommonDlg first;
    first.ShowColor();
    cCommonDlg second;
    second.SetColor(7);
    second.ShowColor();
    EXPECT_EQ(ui.ColourStarts, QList<uint32_t>({0u, 7u}));
    EXPECT_FALSE(first.CancelButton());
    EXPECT_TRUE(second.CancelButton());
}

TEST(cCommonDlg, ActionThreeOpensTheDialog) {
    RecordingUi ui;
    cCommonDlg dlg;
    // Any Action other than 3, negative values included, is only stored and opens nothing.
    for (int16_t a : {int16_t(0), int16_t(1), int16_t(2), int16_t(4), int16_t(-3)}) {
        dlg.SetAction(a);
        EXPECT_EQ(dlg.Action(), a);
    }
    EXPECT_TRUE(ui.ColourStarts.isEmpty());
    ui.ColourAnswers.push_back(0x0000FFu);
    dlg.SetAction(3);
    EXPECT_EQ(dlg.Action(), 3);
    EXPECT_EQ(ui.ColourStarts.size(), 1);
    EXPECT_EQ(dlg.Color(), 0x0000FF);
}

TEST(cCommonDlg, FilterKeepsItsTextAndBuildsTheConvertedCopy) {
    // Each '|' becomes a NUL, and one more NUL is appended unless the text already ends in '|'. So
    // "" gives one NUL, "||" gives two, and "Skins|*.kvs|" gives the same buffer as "Skins|*.kvs".
    struct Case {
        QString text;
        QString buffer;
    } cases[] = {
        {"Skins|*.kvs", "Skins" + QString(Nul) + "*.kvs" + Nul},
        {"Skins|*.kvs|", "Skins" + QString(Nul) + "*.kvs" + Nul},
        {"a|b|c|d", "a" + QString(Nul) + "b" + Nul + "c" + Nul + "d" + Nul},
        {"", QString(Nul)},
        {"||", QString(Nul) + Nul},
    };
    cCommonDlg dlg;
    for (const Case& c : cases) {
        dlg.SetFilter(c.text);
        EXPECT_EQ(dlg.Filter(), c.text);
        EXPECT_EQ(dlg.FilterBuffer(), c.buffer) << c.text.toStdString();
    }
}

TEST(cCommonDlg, StoredOnlyProperties) {
    RecordingUi ui;
    cCommonDlg dlg;
    dlg.SetDialogTitle("Colour");
    dlg.SetCancelError(true);
    dlg.SetFlags(0x100);
    dlg.ShowColor();  // cancelled: no error is raised whatever CancelError says
    EXPECT_EQ(dlg.DialogTitle(), "Colour");
    EXPECT_TRUE(dlg.CancelError());
    EXPECT_EQ(dlg.flags(), 0x100);
    EXPECT_TRUE(dlg.CancelButton());
    // No message was recorded for the cancel, even though CancelError is true.
    EXPECT_TRUE(ui.Messages.isEmpty());
}

// Some numbers share one text: 28668 and 28671, 32760 and 32761. 0, gaps such as 32756, 32768 and
// -1 all give the unknown-error text. So does 0x4FFC + 0x10000, which shows the full value is
// matched, not just its low 16 bits.
TEST(cCommonDlg, ErrorDescriptions) {
    struct Case {
        int32_t number;
        const char* text;
    } cases[] = {
        {-32768, "関数がダイアログ ボックスをロードできません。"},
        {20476, "メンバ lpstrFile が指すバッファが小さすぎます。"},
        {20477, "ファイル名が無効です。"},
        {20478, "メモリ不足のために、リスト ボックスをサブクラス化できません。"},
        {24574, "フォントが存在しません。"},
        {28660, "WIN.INI ファイル内の [devices] セクションに、必要なプリンタについてのエントリがありません。"},
        {28661, "PrintDlg 関数が情報コンテキストを作成できません。"},
        {28662, "DevMode データ構造と DevNames データ構造のデータが異なるプリンタを指しています。"},
        {28663, "通常使うプリンタが設定されていません。"},
        {28664, "プリンタ ドライバが見つかりません。"},
        {28665, "PrintDlg 関数を初期化できません。"},
        {28666, "プリンタ ドライバが DevMode データ構造を初期化できません。"},
        {28667, "PrintDlg 関数が、指定したプリンタ ドライバをロードできません。"},
        {28668,
         "PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 "
         "ではありません。"},
        {28671,
         "PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 "
         "ではありません。"},
        {28669, "CommonDialog 関数が WIN.INI の [devices] セクションの文字列を解析できません。"},
        {28670, "必要なリソースを読み込めません。"},
        {32751, "Microsoft Windows のヘルプを呼び出せません。"},
        {32752, "FileName プロパティまたは Filter プロパティにメモリを割り当てられません。"},
        {32755, "[キャンセル] ボタンが選択されました。"},
        {32757, "関数が、ハンドルに関連付けられたメモリをロックできません。"},
        {32758, "関数が、内部のデータ構造にメモリを割り当てられません。"},
        {32759, "関数が指定したリソースをロックできません。"},
        {32760, "関数が指定したリソースをロードできません。"},
        {32761, "関数が指定したリソースをロードできません。"},
        {32765, "関数を初期化できません。"},
        {0, "未知のｴﾗｰです。"},
        {32756, "未知のｴﾗｰです。"},
        {32768, "未知のｴﾗｰです。"},
        {0x4FFC + 0x10000, "未知のｴﾗｰです。"},
        {-1, "未知のｴﾗｰです。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cCommonDlg::CommonDialogErrorText(c.number), QString::fromUtf8(c.text)) << c.number;
}

}  // namespace
