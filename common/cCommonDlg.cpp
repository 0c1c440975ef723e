/*
 * Holds a common dialog's state: the filter, action, colour, cancel flag and error number. Setting
 * the action to 3 runs the colour chooser through the UI seam. Error numbers map to fixed Japanese
 * texts.
 */
#include "common/cCommonDlg.h"

#include "common/UiSeam.h"

void cCommonDlg::SetFilter(const QString& filter) {
    // The text as given is kept apart from the buffer form.
    filter_ = filter;
    filterBuffer_ = filter;
    // "Text|*.txt" becomes "Text\0*.txt\0": each '|' turns into a NUL and one closing NUL is added
    // when missing.
    filterBuffer_.replace(QLatin1Char('|'), QChar(0));
    if (!filterBuffer_.endsWith(QChar(0))) filterBuffer_.append(QChar(0));
}

void cCommonDlg::SetAction(int16_t action) {
    action_ = action;
    // Only 3 opens a dialog; any other action is just stored.
    if (action == 3) ShowColor();
}

void cCommonDlg::ShowColor() {
    // The seam starts every dialog with sixteen white custom colours, so
    // nothing the user defined last time carries over.
    const std::optional<uint32_t> chosen = Ui().ChooseColor(form_, static_cast<uint32_t>(color_));
    // A chosen colour clears the cancel flag and replaces color_; on cancel, color_ keeps its old
    // value.
    if (chosen) {
        cancelButton_ = false;
        color_ = static_cast<int32_t>(*chosen);
    } else {
        // A cancel carries no extended error; ErrNumber is not reset by a later success.
        errNumber_ = 0;
        cancelButton_ = true;
    }
}

QString cCommonDlg::CommonDialogErrorText(int32_t errNumber) {
    // Each listed number has a fixed text, and numbers not listed get the default text.
    switch (errNumber) {
        case -32768:
            return QStringLiteral("関数がダイアログ ボックスをロードできません。");
        case 20476:
            return QStringLiteral("メンバ lpstrFile が指すバッファが小さすぎます。");
        case 20477:
            return QStringLiteral("ファイル名が無効です。");
        case 20478:
            return QStringLiteral("メモリ不足のために、リスト ボックスをサブクラス化できません。");
        case 24574:
            return QStringLiteral("フォントが存在しません。");
        case 28660:
            return QStringLiteral(
                "WIN.INI ファイル内の [devices] セクションに、必要なプリンタについてのエントリがありません。");
        case 28661:
            return QStringLiteral("PrintDlg 関数が情報コンテキストを作成できません。");
        case 28662:
            return QStringLiteral("DevMode データ構造と DevNames データ構造のデータが異なるプリンタを指しています。");
        case 28663:
            return QStringLiteral("通常使うプリンタが設定されていません。");
        case 28664:
            return QStringLiteral("プリンタ ドライバが見つかりません。");
        case 28665:
            return QStringLiteral("PrintDlg 関数を初期化できません。");
        case 28666:
            return QStringLiteral("プリンタ ドライバが DevMode データ構造を初期化できません。");
        case 28667:
            return QStringLiteral("PrintDlg 関数が、指定したプリンタ ドライバをロードできません。");
        case 28668:
        // 28668 and 28671 share one text, as do 32760 and 32761.
        case 28671:
            return QStringLiteral(
                "PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 "
                "ではありません。");
        case 28669:
            return QStringLiteral("CommonDialog 関数が WIN.INI の [devices] セクションの文字列を解析できません。");
        case 28670:
            return QStringLiteral("必要なリソースを読み込めません。");
        case 32751:
            return QStringLiteral("Microsoft Windows のヘルプを呼び出せません。");
        case 32752:
            return QStringLiteral("FileName プロパティまたは Filter プロパティにメモリを割り当てられません。");
        case 32755:
            return QStringLiteral("[キャンセル] ボタンが選択されました。");
        case 32757:
            return QStringLiteral("関数が、ハンドルに関連付けられたメモリをロックできません。");
        case 32758:
            return QStringLiteral("関数が、内部のデータ構造にメモリを割り当てられません。");
        case 32759:
            return QStringLiteral("関数が指定したリソースをロックできません。");
        case 32760:
        case 32761:
            return QStringLiteral("関数が指定したリソースをロードできません。");
        case 32765:
            return QStringLiteral("関数を初期化できません。");
        default:
            // Any number without a case, 0 included, gives this text.
            return QStringLiteral("未知のｴﾗｰです。");
    }
}
