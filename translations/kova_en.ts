<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Exposition</name>
    <message>
        <source>%1 の後にメトリクス名がありません</source>
        <translation>No metric name after %1</translation>
    </message>
    <message>
        <source>TYPE に型がありません</source>
        <translation>TYPE without a type</translation>
    </message>
    <message>
        <source>メトリクス名に使えない文字があります</source>
        <translation>The metric name holds a character it may not</translation>
    </message>
    <message>
        <source>TYPE の後に余分な文字があります</source>
        <translation>Extra characters after TYPE</translation>
    </message>
    <message>
        <source>型 %1 は知られていません</source>
        <translation>Unknown type %1</translation>
    </message>
    <message>
        <source>ラベル名がありません</source>
        <translation>No label name</translation>
    </message>
    <message>
        <source>ラベル %1 の後に &quot;=&quot; がありません</source>
        <translation>No &quot;=&quot; after the label %1</translation>
    </message>
    <message>
        <source>ラベル %1 の値が &quot; で始まりません</source>
        <translation>The value of the label %1 does not start with &quot;</translation>
    </message>
    <message>
        <source>ラベル %1 の値が閉じていません</source>
        <translation>The value of the label %1 is not closed</translation>
    </message>
    <message>
        <source>ラベル %1 が重複しています</source>
        <translation>The label %1 appears twice</translation>
    </message>
    <message>
        <source>ラベルが多すぎます</source>
        <translation>Too many labels</translation>
    </message>
    <message>
        <source>ラベルの後に &quot;,&quot; か &quot;}&quot; がありません</source>
        <translation>No &quot;,&quot; or &quot;}&quot; after a label</translation>
    </message>
    <message>
        <source>メトリクス名で始まりません: %1</source>
        <translation>Does not start with a metric name: %1</translation>
    </message>
    <message>
        <source>%1 に値がありません</source>
        <translation>No value for %1</translation>
    </message>
    <message>
        <source>%1 の後に空白がありません</source>
        <translation>No blank after %1</translation>
    </message>
    <message>
        <source>値 %1 は数ではありません</source>
        <translation>The value %1 is not a number</translation>
    </message>
    <message>
        <source>時刻 %1 は整数ではありません</source>
        <translation>The timestamp %1 is not a whole number</translation>
    </message>
    <message>
        <source>時刻の後に余分な文字があります</source>
        <translation>Extra characters after the timestamp</translation>
    </message>
</context>
<context>
    <name>HostGauges</name>
    <message>
        <source>状態：応答あり</source>
        <translation>State: answering</translation>
    </message>
    <message>
        <source>状態：%1</source>
        <translation>State: %1</translation>
    </message>
    <message>
        <source>状態：応答なし（%1）</source>
        <translation>State: not answering (%1)</translation>
    </message>
    <message>
        <source>警告：%1°C以上</source>
        <translation>Warning: %1°C or more</translation>
    </message>
    <message>
        <source>Prometheus「%1」：%2</source>
        <translation>Prometheus &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>node_exporter：%1</source>
        <translation>node_exporter: %1</translation>
    </message>
    <message>
        <source>受信：%1 KB/s</source>
        <translation>Received: %1 KB/s</translation>
    </message>
    <message>
        <source>送信：%1 KB/s</source>
        <translation>Sent: %1 KB/s</translation>
    </message>
    <message>
        <source>回線速度：%1 KB/s（%2%）</source>
        <translation>Link speed: %1 KB/s (%2%)</translation>
    </message>
    <message>
        <source>%1：%2（上限 %3）</source>
        <translation>%1: %2 (limit %3)</translation>
    </message>
    <message>
        <source>このホストからの値がありません</source>
        <translation>No figure from this host</translation>
    </message>
</context>
<context>
    <name>HostList</name>
    <message>
        <source>URL がありません</source>
        <translation>No URL</translation>
    </message>
    <message>
        <source>URL が正しくありません</source>
        <translation>The URL is not valid</translation>
    </message>
    <message>
        <source>URL は http:// か https:// で始めてください</source>
        <translation>Start the URL with http:// or https://</translation>
    </message>
    <message>
        <source>URL にホスト名がありません</source>
        <translation>The URL has no host name</translation>
    </message>
    <message>
        <source>URL に利用者名やパスワードを書かないでください（TokenFile を使います）</source>
        <translation>Keep user names and passwords out of the URL (use the token file)</translation>
    </message>
    <message>
        <source>ユーザー名に「:」は使えません</source>
        <translation>A user name cannot hold &quot;:&quot;</translation>
    </message>
    <message>
        <source>ユーザー名に制御文字があります</source>
        <translation>The user name holds a control character</translation>
    </message>
    <message>
        <source>ユーザー名にはパスワードのファイル（TokenFile）が要ります</source>
        <translation>A user name needs a password file (the token file)</translation>
    </message>
</context>
<context>
    <name>HostPoller</name>
    <message>
        <source>応答を待っています</source>
        <translation>Waiting for an answer</translation>
    </message>
    <message>
        <source>次の取得までに応答がありませんでした</source>
        <translation>No answer before the next reading</translation>
    </message>
    <message>
        <source>応答がありません（%1 回続けて間に合いませんでした）</source>
        <translation>No answer (late %1 times in a row)</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>応答を読めません（%1 行目: %2）</source>
        <translation>Cannot read the answer (line %1: %2)</translation>
    </message>
    <message>
        <source>node_exporter のメトリクスがありません</source>
        <translation>No node_exporter metrics in the answer</translation>
    </message>
    <message>
        <source>Prometheus の応答の数が問い合わせと合いません</source>
        <translation>Prometheus gave a different number of answers than queries</translation>
    </message>
    <message>
        <source>ラベル条件に合うターゲットがありません</source>
        <translation>No target fits the Match labels</translation>
    </message>
    <message>
        <source>Prometheus がこのターゲットを読めていません（up が 1 ではありません）</source>
        <translation>Prometheus cannot scrape this target (up is not 1)</translation>
    </message>
</context>
<context>
    <name>HttpFetch</name>
    <message>
        <source>応答が大きすぎます（%1 MiB まで）</source>
        <translation>The answer is too large (%1 MiB at most)</translation>
    </message>
    <message>
        <source>応答がありません（%1 秒待ちました）</source>
        <translation>No answer (waited %1 s)</translation>
    </message>
    <message>
        <source>http と https のほかは使いません</source>
        <translation>Only http and https are used</translation>
    </message>
    <message>
        <source>別の相手へのリダイレクト（%1）には従いません</source>
        <translation>A redirect elsewhere (%1) is not followed</translation>
    </message>
    <message>
        <source>接続できません: %1</source>
        <translation>Cannot connect: %1</translation>
    </message>
    <message>
        <source>応答が途中で切れました: %1</source>
        <translation>The answer was cut short: %1</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>設定(&amp;O)</source>
        <translation>Settings(&amp;O)</translation>
    </message>
    <message>
        <source>ベスタモ(&amp;S)</source>
        <translation>Vestamo(&amp;S)</translation>
    </message>
    <message>
        <source>メーター設定</source>
        <translation>Meter settings</translation>
    </message>
    <message>
        <source>説明書(&amp;M)</source>
        <translation>Manual(&amp;M)</translation>
    </message>
    <message>
        <source>開発履歴(&amp;H)</source>
        <translation>History(&amp;H)</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)</source>
        <translation>Version(&amp;V)</translation>
    </message>
    <message>
        <source>重ねて表示(&amp;C)</source>
        <translation>Cascade(&amp;C)</translation>
    </message>
    <message>
        <source>上下に並べて表示(&amp;T)</source>
        <translation>Tile one above the other(&amp;T)</translation>
    </message>
    <message>
        <source>左右に並べて表示(&amp;S)</source>
        <translation>Tile side by side(&amp;S)</translation>
    </message>
    <message>
        <source>全ウィンドウを最小化(&amp;N)</source>
        <translation>Minimise all windows(&amp;N)</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>Undo minimise(&amp;U)</translation>
    </message>
    <message>
        <source>このデスクトップには、ほかのプログラムのウィンドウを並べる共通の方法がありません。</source>
        <translation>This desktop has no common way to arrange other programs&apos; windows.</translation>
    </message>
    <message>
        <source>ログオフ(&amp;L)</source>
        <translation>Log off(&amp;L)</translation>
    </message>
    <message>
        <source>再起動(&amp;R)</source>
        <translation>Restart(&amp;R)</translation>
    </message>
    <message>
        <source>電源を切る(&amp;U)</source>
        <translation>Power off(&amp;U)</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>Quit(&amp;X)</translation>
    </message>
    <message>
        <source>ベスタモを起動する前にKOVAを終了します。よろしいですか？</source>
        <translation>KOVA quits before Vestamo starts. Go on?</translation>
    </message>
    <message>
        <source>ベスタモがないので起動できません。</source>
        <translation>Vestamo cannot be started: it is not there.</translation>
    </message>
    <message>
        <source>%1 が見つかりません。</source>
        <translation>%1 was not found.</translation>
    </message>
    <message>
        <source>%1 を開けませんでした。</source>
        <translation>%1 could not be opened.</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>ログオフに失敗しました。</source>
        <translation>Logging off failed.</translation>
    </message>
    <message>
        <source>再起動に失敗しました。</source>
        <translation>Restarting failed.</translation>
    </message>
    <message>
        <source>シャットダウンに失敗しました。</source>
        <translation>Shutting down failed.</translation>
    </message>
    <message>
        <source>%1が存在しないので実行できませんでした。</source>
        <translation>%1 could not be run: it does not exist.</translation>
    </message>
    <message>
        <source>%1を実行できませんでした。</source>
        <translation>%1 could not be run.</translation>
    </message>
    <message>
        <source>ホスト(&amp;H)</source>
        <translation>Hosts(&amp;H)</translation>
    </message>
    <message>
        <source>このメーターはバーにありません。「設定」の順序で選ぶと設定できます。</source>
        <translation>This meter is not on the bar. Tick it in the order list of Settings to set it up.</translation>
    </message>
</context>
<context>
    <name>MeterBase</name>
    <message>
        <source>警告：%1以上</source>
        <translation>Warning: %1 or more</translation>
    </message>
    <message>
        <source>警告：%1%以下</source>
        <translation>Warning: %1% or less</translation>
    </message>
    <message>
        <source>使用：%1 / %2 %3（%4%）</source>
        <translation>Used: %1 / %2 %3 (%4%)</translation>
    </message>
    <message>
        <source>空き：%1 %2</source>
        <translation>Free: %1 %2</translation>
    </message>
</context>
<context>
    <name>MeterDialogs</name>
    <message>
        <source>100 ﾐﾘ秒</source>
        <translation>100 ms</translation>
    </message>
    <message>
        <source>500 ﾐﾘ秒</source>
        <translation>500 ms</translation>
    </message>
    <message>
        <source>1&#x3000;秒</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>2&#x3000;秒</source>
        <translation>2 s</translation>
    </message>
    <message>
        <source>3&#x3000;秒</source>
        <translation>3 s</translation>
    </message>
    <message>
        <source>4&#x3000;秒</source>
        <translation>4 s</translation>
    </message>
    <message>
        <source>5&#x3000;秒</source>
        <translation>5 s</translation>
    </message>
    <message>
        <source>出さない</source>
        <translation>None</translation>
    </message>
    <message>
        <source>5%以下</source>
        <translation>5% or less</translation>
    </message>
    <message>
        <source>10%以下</source>
        <translation>10% or less</translation>
    </message>
    <message>
        <source>15%以下</source>
        <translation>15% or less</translation>
    </message>
    <message>
        <source>20%以下</source>
        <translation>20% or less</translation>
    </message>
    <message>
        <source>25%以下</source>
        <translation>25% or less</translation>
    </message>
    <message>
        <source>30%以下</source>
        <translation>30% or less</translation>
    </message>
    <message>
        <source>50°C以上</source>
        <translation>50°C or more</translation>
    </message>
    <message>
        <source>60°C以上</source>
        <translation>60°C or more</translation>
    </message>
    <message>
        <source>70°C以上</source>
        <translation>70°C or more</translation>
    </message>
    <message>
        <source>75°C以上</source>
        <translation>75°C or more</translation>
    </message>
    <message>
        <source>80°C以上</source>
        <translation>80°C or more</translation>
    </message>
    <message>
        <source>85°C以上</source>
        <translation>85°C or more</translation>
    </message>
    <message>
        <source>90°C以上</source>
        <translation>90°C or more</translation>
    </message>
    <message>
        <source>95°C以上</source>
        <translation>95°C or more</translation>
    </message>
    <message>
        <source>100°C以上</source>
        <translation>100°C or more</translation>
    </message>
</context>
<context>
    <name>MeterKinds</name>
    <message>
        <source>リソース</source>
        <translation>Resources</translation>
    </message>
    <message>
        <source>メモリー</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>ドライブ</source>
        <translation>Drives</translation>
    </message>
    <message>
        <source>リソース(&amp;R)</source>
        <translation>Resources(&amp;R)</translation>
    </message>
    <message>
        <source>メモリー(&amp;M)</source>
        <translation>Memory(&amp;M)</translation>
    </message>
    <message>
        <source>CPU(&amp;C)</source>
        <translation>CPU(&amp;C)</translation>
    </message>
    <message>
        <source>ドライブ(&amp;D)</source>
        <translation>Drives(&amp;D)</translation>
    </message>
    <message>
        <source>ネットワーク</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>ネットワーク(&amp;N)</source>
        <translation>Network(&amp;N)</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>温度(&amp;T)</source>
        <translation>Temperature(&amp;T)</translation>
    </message>
    <message>
        <source>バッテリー</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>バッテリー(&amp;B)</source>
        <translation>Battery(&amp;B)</translation>
    </message>
    <message>
        <source>ディスク</source>
        <translation>Disk activity</translation>
    </message>
    <message>
        <source>ディスク(&amp;K)</source>
        <translation>Disk activity(&amp;K)</translation>
    </message>
</context>
<context>
    <name>PromQuery</name>
    <message>
        <source>Match に制御文字があります</source>
        <translation>Match holds a control character</translation>
    </message>
    <message>
        <source>Match が空です</source>
        <translation>Match is empty</translation>
    </message>
    <message>
        <source>Match の %1 文字目にラベル名がありません</source>
        <translation>Match: no label name at character %1</translation>
    </message>
    <message>
        <source>Match に __name__ は使えません</source>
        <translation>Match cannot use __name__</translation>
    </message>
    <message>
        <source>Match の %1 文字目に = != =~ !~ のどれかがありません</source>
        <translation>Match: none of = != =~ !~ at character %1</translation>
    </message>
    <message>
        <source>Match の %1 文字目に引用符で囲んだ値がありません</source>
        <translation>Match: no quoted value at character %1</translation>
    </message>
    <message>
        <source>Match の値が閉じていません</source>
        <translation>Match: a value is not closed</translation>
    </message>
    <message>
        <source>Match の %1 文字目に「,」がありません</source>
        <translation>Match: no &quot;,&quot; at character %1</translation>
    </message>
</context>
<context>
    <name>QueryAnswer</name>
    <message>
        <source>Prometheus の応答の形が違います（%1）</source>
        <translation>Prometheus&apos;s answer has the wrong shape (%1)</translation>
    </message>
    <message>
        <source>Prometheus の応答が大きすぎます</source>
        <translation>Prometheus&apos;s answer is too large</translation>
    </message>
    <message>
        <source>Prometheus の応答を読めません（%1 バイト目: %2）</source>
        <translation>Cannot read Prometheus&apos;s answer (byte %1: %2)</translation>
    </message>
    <message>
        <source>オブジェクトではありません</source>
        <translation>not an object</translation>
    </message>
    <message>
        <source>Prometheus のエラー: %1: %2</source>
        <translation>Prometheus error: %1: %2</translation>
    </message>
    <message>
        <source>status がありません</source>
        <translation>no status</translation>
    </message>
    <message>
        <source>data がありません</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>ベクトルではありません</source>
        <translation>not a vector</translation>
    </message>
    <message>
        <source>result がありません</source>
        <translation>no result</translation>
    </message>
    <message>
        <source>系列がオブジェクトではありません</source>
        <translation>a series is not an object</translation>
    </message>
    <message>
        <source>metric がありません</source>
        <translation>no metric</translation>
    </message>
    <message>
        <source>value がありません</source>
        <translation>no value</translation>
    </message>
    <message>
        <source>value が [時刻, &quot;値&quot;] ではありません</source>
        <translation>value is not [time, &quot;value&quot;]</translation>
    </message>
    <message>
        <source>値が数ではありません</source>
        <translation>a value is not a number</translation>
    </message>
    <message>
        <source>ラベルが多すぎます</source>
        <translation>too many labels</translation>
    </message>
    <message>
        <source>ラベルの値が文字列ではありません</source>
        <translation>a label&apos;s value is not a string</translation>
    </message>
</context>
<context>
    <name>SecretFile</name>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>あなたの持ち物ではありません</source>
        <translation>not owned by you</translation>
    </message>
    <message>
        <source>所有者以外も読み書きできます（chmod 600 にしてください）</source>
        <translation>others may read or write it (make it chmod 600)</translation>
    </message>
    <message>
        <source>認証ファイル %1: %2</source>
        <translation>Token file %1: %2</translation>
    </message>
    <message>
        <source>長すぎます</source>
        <translation>too long</translation>
    </message>
    <message>
        <source>空です</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>一行ではないか、制御文字があります</source>
        <translation>more than one line, or a control character</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>cBattery</name>
    <message>
        <source>警告：残り %1%以下</source>
        <translation>Warning: %1% left or less</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>充電量：%1%</source>
        <translation>Charge: %1%</translation>
    </message>
    <message>
        <source>状態：%1</source>
        <translation>State: %1</translation>
    </message>
    <message>
        <source>残り時間：%1</source>
        <translation>Time left: %1</translation>
    </message>
    <message>
        <source>満充電まで：%1</source>
        <translation>Full in: %1</translation>
    </message>
    <message>
        <source>残量：%1 / %2 %3</source>
        <translation>Left: %1 / %2 %3</translation>
    </message>
    <message>
        <source>電流：%1 A</source>
        <translation>Current: %1 A</translation>
    </message>
    <message>
        <source>電力：%1 W</source>
        <translation>Power: %1 W</translation>
    </message>
    <message>
        <source>充電中</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>放電中</source>
        <translation>Discharging</translation>
    </message>
    <message>
        <source>満充電</source>
        <translation>Full</translation>
    </message>
    <message>
        <source>充電停止中</source>
        <translation>Not charging</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>%1時間%2分</source>
        <translation>%1 h %2 min</translation>
    </message>
</context>
<context>
    <name>cCPU</name>
    <message>
        <source>使用率：%1%</source>
        <translation>Usage: %1%</translation>
    </message>
</context>
<context>
    <name>cCpuInfo</name>
    <message>
        <source>486系？</source>
        <translation>486 family?</translation>
    </message>
    <message>
        <source>Pentium系？</source>
        <translation>Pentium family?</translation>
    </message>
    <message>
        <source>Intel系?</source>
        <translation>Intel family?</translation>
    </message>
</context>
<context>
    <name>cDisk</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>稼働率：%1%</source>
        <translation>Busy: %1%</translation>
    </message>
    <message>
        <source>読み込み：%1（%2 回/秒）</source>
        <translation>Read: %1 (%2 per second)</translation>
    </message>
    <message>
        <source>書き込み：%1（%2 回/秒）</source>
        <translation>Written: %1 (%2 per second)</translation>
    </message>
</context>
<context>
    <name>cDrive</name>
    <message>
        <source>ﾌｧｲﾙ名大文字小文字維持</source>
        <translation>Case-preserving names</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名大文字小文字区別</source>
        <translation>Case-sensitive names</translation>
    </message>
    <message>
        <source>ACL維持</source>
        <translation>ACLs</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ圧縮</source>
        <translation>File compression</translation>
    </message>
    <message>
        <source>ﾎﾞﾘｭｰﾑ圧縮</source>
        <translation>Compressed volume</translation>
    </message>
    <message>
        <source>ｽﾄﾘｰﾑ</source>
        <translation>Named streams</translation>
    </message>
    <message>
        <source>暗号化</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>ｸｫｰﾀ</source>
        <translation>Quotas</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>%1 の情報が取得できませんでした</source>
        <translation>The information of %1 could not be read.</translation>
    </message>
    <message>
        <source>ボリュームラベルの設定に失敗しました</source>
        <translation>The volume label could not be set.</translation>
    </message>
    <message>
        <source>警告：空き %1%以下</source>
        <translation>Warning: %1% free or less</translation>
    </message>
</context>
<context>
    <name>cMemory</name>
    <message>
        <source>物理メモリ</source>
        <translation>Physical memory</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞﾌｧｲﾙ</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>仮想メモリ</source>
        <translation>Virtual memory</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
</context>
<context>
    <name>cNetwork</name>
    <message>
        <source>受信＋送信</source>
        <translation>in + out</translation>
    </message>
    <message>
        <source>受信</source>
        <translation>in</translation>
    </message>
    <message>
        <source>送信</source>
        <translation>out</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>接続されていません</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>受信：%1</source>
        <translation>Received: %1</translation>
    </message>
    <message>
        <source>送信：%1</source>
        <translation>Sent: %1</translation>
    </message>
    <message>
        <source>リンク速度：%1 Mbit/s（%2%）</source>
        <translation>Link speed: %1 Mbit/s (%2%)</translation>
    </message>
    <message>
        <source>上限：%1 Mbit/s（%2%）</source>
        <translation>Maximum: %1 Mbit/s (%2%)</translation>
    </message>
</context>
<context>
    <name>cResource</name>
    <message>
        <source>Windowsのﾘｿｰｽﾒｰﾀｰがｲﾝｽﾄｰﾙされていません。<byte value="xd"/>
ｱﾌﾟﾘｹｰｼｮﾝの追加と削除のWindowsﾌｧｲﾙからｲﾝｽﾄｰﾙしてください。</source>
        <translation>Windows&apos; Resource Meter is not installed.<byte value="xd"/>
Install it from Windows Setup in Add/Remove Programs.</translation>
    </message>
    <message>
        <source>ｼｽﾃﾑﾘｿｰｽ</source>
        <translation>System resources</translation>
    </message>
    <message>
        <source>ﾕｰｻﾞｰﾘｿｰｽ</source>
        <translation>User resources</translation>
    </message>
    <message>
        <source>GDI ﾘｿｰｽ</source>
        <translation>GDI resources</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>空き：%1%</source>
        <translation>Free: %1%</translation>
    </message>
</context>
<context>
    <name>cSensor</name>
    <message>
        <source>警告：%1°C以上</source>
        <translation>Warning: %1°C or more</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>温度：%1</source>
        <translation>Temperature: %1</translation>
    </message>
    <message>
        <source>臨界温度：%1</source>
        <translation>Critical: %1</translation>
    </message>
    <message>
        <source>上限温度：%1</source>
        <translation>Maximum: %1</translation>
    </message>
</context>
<context>
    <name>fBattery</name>
    <message>
        <source>KOVA - バッテリーメーター設定</source>
        <translation>KOVA - Battery settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>再検索</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>更新間隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Alert</translation>
    </message>
    <message>
        <source>警告色</source>
        <translation>Warned</translation>
    </message>
    <message>
        <source>バッテリー情報</source>
        <translation>Battery information</translation>
    </message>
    <message>
        <source>型番：</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>状態：</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>残量：</source>
        <translation>Left:</translation>
    </message>
    <message>
        <source>電力：</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>充電量</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>残り時間</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source>電流：</source>
        <translation>Current:</translation>
    </message>
    <message>
        <source>満充電まで</source>
        <translation>Full in</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
    <message>
        <source>%1  ﾊﾞｯﾃﾘｰ残量表示</source>
        <translation>Show the charge of %1</translation>
    </message>
</context>
<context>
    <name>fCpu</name>
    <message>
        <source>KOVA - CPUメーター設定</source>
        <translation>KOVA - CPU settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CPU使用率表示</source>
        <translation>Show CPU usage</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>更新間隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>CPU情報</source>
        <translation>CPU information</translation>
    </message>
    <message>
        <source>※&#x3000;上記のCPU情報は間違っている可能性があります。&#x3000;   間違っていたらお手数ですが作者までお願いします。</source>
        <translation>The CPU information above may be wrong. If it is, please tell the authors.</translation>
    </message>
    <message>
        <source>CPUごとに表示</source>
        <translation>Per processor</translation>
    </message>
</context>
<context>
    <name>fDisk</name>
    <message>
        <source>KOVA - ディスクメーター設定</source>
        <translation>KOVA - Disk activity settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>更新間隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸ情報</source>
        <translation>Disk information</translation>
    </message>
    <message>
        <source>ﾓﾃﾞﾙ：</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>種類：</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>稼働率</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>読み込み</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>書き込み</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>単位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>%1  ﾃﾞｨｽｸ稼働率表示</source>
        <translation>Show the activity of %1</translation>
    </message>
    <message>
        <source>取り外し可能</source>
        <translation>Removable</translation>
    </message>
    <message>
        <source>固定</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
</context>
<context>
    <name>fDrive</name>
    <message>
        <source>KOVA - ドライブメーター設定</source>
        <translation>KOVA - Drive settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>再検索</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>更新間隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Alert</translation>
    </message>
    <message>
        <source>ドライブ情報</source>
        <translation>Drive information</translation>
    </message>
    <message>
        <source>ﾎﾞﾘｭｰﾑﾗﾍﾞﾙ：</source>
        <translation>Label:</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙｼｽﾃﾑ名：</source>
        <translation>File system:</translation>
    </message>
    <message>
        <source>属性：</source>
        <translation>Features:</translation>
    </message>
    <message>
        <source>ｼﾘｱﾙﾅﾝﾊﾞｰ：</source>
        <translation>Serial no.:</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名最大長：</source>
        <translation>Name length:</translation>
    </message>
    <message>
        <source>単位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>空き容量</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>総容量</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>%1  ﾄﾞﾗｲﾌﾞ使用率表示</source>
        <translation>Show the usage of %1</translation>
    </message>
    <message>
        <source>警告色</source>
        <translation>Warned</translation>
    </message>
</context>
<context>
    <name>fHosts</name>
    <message>
        <source>物理メモリ</source>
        <translation>Physical</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞﾌｧｲﾙ</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>ﾙｰﾄ(/)</source>
        <translation>Root (/)</translation>
    </message>
    <message>
        <source>ﾈｯﾄﾜｰｸ</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>KOVA - ホストメーター設定</source>
        <translation>KOVA - Host settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>ホスト</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>http://ホスト:9100/metrics</source>
        <translation>http://host:9100/metrics</translation>
    </message>
    <message>
        <source>ﾗﾍﾞﾙ条件</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>Prometheus のとき： job=&quot;node&quot;</source>
        <translation>With Prometheus: job=&quot;node&quot;</translation>
    </message>
    <message>
        <source>ﾕｰｻﾞｰ名</source>
        <translation>User</translation>
    </message>
    <message>
        <source>更新間隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>認証ﾌｧｲﾙ</source>
        <translation>Token file</translation>
    </message>
    <message>
        <source>トークンかパスワードのファイル (chmod 600)</source>
        <translation>File with the token or password (chmod 600)</translation>
    </message>
    <message>
        <source>表示するﾒｰﾀｰ</source>
        <translation>Gauges shown</translation>
    </message>
    <message>
        <source>ﾃｽﾄ</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>ホスト%1</source>
        <translation>Host %1</translation>
    </message>
    <message>
        <source>使えません：%1</source>
        <translation>Cannot be used: %1</translation>
    </message>
    <message>
        <source>読んでいます…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>読めません：%1</source>
        <translation>Cannot read: %1</translation>
    </message>
    <message>
        <source>読めました（インスタンス %1）</source>
        <translation>Read successfully (instances: %1)</translation>
    </message>
    <message>
        <source>読めました（CPU とﾈｯﾄﾜｰｸは 1 秒後に）</source>
        <translation>Read successfully (CPU and network in 1 second)</translation>
    </message>
    <message>
        <source>読めました</source>
        <translation>Read successfully</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>fMemory</name>
    <message>
        <source>KOVA - メモリーメーター設定</source>
        <translation>KOVA - Memory settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>物理メモリ</source>
        <translation>Physical</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞﾌｧｲﾙ</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>仮想メモリ</source>
        <translation>Virtual</translation>
    </message>
    <message>
        <source>物理メモリ使用率表示</source>
        <translation>Show physical memory usage</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞﾌｧｲﾙ使用率表示</source>
        <translation>Show swap usage</translation>
    </message>
    <message>
        <source>仮想メモリ使用率表示</source>
        <translation>Show virtual memory usage</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字 ：</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>空き（利用可能）</source>
        <translation>Free (available)</translation>
    </message>
    <message>
        <source>合計</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>更新間隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>単位：</source>
        <translation>Unit:</translation>
    </message>
</context>
<context>
    <name>fNetwork</name>
    <message>
        <source>無線LAN</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>ﾎﾞﾝﾃﾞｨﾝｸﾞ</source>
        <translation>Bond</translation>
    </message>
    <message>
        <source>ﾌﾞﾘｯｼﾞ</source>
        <translation>Bridge</translation>
    </message>
    <message>
        <source>仮想</source>
        <translation>Virtual</translation>
    </message>
    <message>
        <source>ｲｰｻﾈｯﾄ</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>KOVA - ネットワークメーター設定</source>
        <translation>KOVA - Network settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>更新間隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>受信＋送信</source>
        <translation>In + out</translation>
    </message>
    <message>
        <source>受信</source>
        <translation>In</translation>
    </message>
    <message>
        <source>送信</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>Mbit/s（ﾘﾝｸ速度が不明のとき）</source>
        <translation>Mbit/s (where the link speed is unknown)</translation>
    </message>
    <message>
        <source>ﾈｯﾄﾜｰｸ情報</source>
        <translation>Network information</translation>
    </message>
    <message>
        <source>種類：</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>状態：</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>ﾘﾝｸ速度：</source>
        <translation>Link speed:</translation>
    </message>
    <message>
        <source>所属：</source>
        <translation>Member of:</translation>
    </message>
    <message>
        <source>単位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>%1  ﾈｯﾄﾜｰｸ使用率表示</source>
        <translation>Show the throughput of %1</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>接続</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>切断</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
</context>
<context>
    <name>fOption</name>
    <message>
        <source>KOVA&#x3000;設定</source>
        <translation>KOVA Settings</translation>
    </message>
    <message>
        <source>O  K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>メーター</source>
        <translation>Meters</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>ポジション</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>スキン名：</source>
        <translation>Skin:</translation>
    </message>
    <message>
        <source>常に最前面に表示</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>順序 ：</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>上へ</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下へ</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>デフォルト</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>以下の項目を右クリックメニューに表示する</source>
        <translation>Show these items on the right-click menu</translation>
    </message>
    <message>
        <source>デスクトップ上のウィンドウを操作する</source>
        <translation>Commands for the windows on the desktop</translation>
    </message>
    <message>
        <source>重ねて表示</source>
        <translation>Cascade</translation>
    </message>
    <message>
        <source>上下に並べて表示</source>
        <translation>Tile one above the other</translation>
    </message>
    <message>
        <source>左右に並べて表示</source>
        <translation>Tile side by side</translation>
    </message>
    <message>
        <source>全ウィンドウを最小化</source>
        <translation>Minimise all windows</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo minimise</translation>
    </message>
    <message>
        <source>Windowsの終了コマンドを使用する</source>
        <translation>Commands to end the session</translation>
    </message>
    <message>
        <source>ログオフ</source>
        <translation>Log off</translation>
    </message>
    <message>
        <source>再起動</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>電源を切る</source>
        <translation>Power off</translation>
    </message>
    <message>
        <source>ｽｷﾝﾌｧｲﾙ %1.kvs が見つかりません。</source>
        <translation>The skin file %1.kvs was not found.</translation>
    </message>
</context>
<context>
    <name>fResource</name>
    <message>
        <source>KOVA - ﾘｿｰｽﾒｰﾀｰ設定</source>
        <translation>KOVA - Resource settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｼｽﾃﾑﾘｿｰｽ使用率表示</source>
        <translation>Show system resources</translation>
    </message>
    <message>
        <source>ﾕｰｻﾞｰﾘｿｰｽ使用率表示</source>
        <translation>Show user resources</translation>
    </message>
    <message>
        <source>GDI ﾘｿｰｽ使用率表示</source>
        <translation>Show GDI resources</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Alert</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>更新間隔</source>
        <translation>Interval</translation>
    </message>
</context>
<context>
    <name>fSensor</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>KOVA - 温度メーター設定</source>
        <translation>KOVA - Temperature settings</translation>
    </message>
    <message>
        <source>O   K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>再検索</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>更新間隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>温度表示</source>
        <translation>Show this temperature</translation>
    </message>
    <message>
        <source>文字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌ色</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>表示文字</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Alert</translation>
    </message>
    <message>
        <source>警告色</source>
        <translation>Warned</translation>
    </message>
    <message>
        <source>センサー情報</source>
        <translation>Sensor information</translation>
    </message>
    <message>
        <source>チップ：</source>
        <translation>Chip:</translation>
    </message>
    <message>
        <source>ラベル：</source>
        <translation>Label:</translation>
    </message>
    <message>
        <source>臨界温度：</source>
        <translation>Critical:</translation>
    </message>
    <message>
        <source>上限温度：</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>（異常値）</source>
        <translation> (implausible)</translation>
    </message>
    <message>
        <source>取得できませんでした</source>
        <translation>Could not be read</translation>
    </message>
</context>
<context>
    <name>fVestamo</name>
    <message>
        <source>スキン名&#x3000;：</source>
        <translation>Skin:</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>表示サイズ&#x3000;：</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>大きめ</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>小さめ</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>表示モード&#x3000;：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>ファントム</source>
        <translation>Phantom</translation>
    </message>
    <message>
        <source>Windows2000 or WindowsXP用</source>
        <translation>Translucency</translation>
    </message>
    <message>
        <source>フェードイン・フェードアウト(未実装)</source>
        <translation>Fade in and out (not available)</translation>
    </message>
    <message>
        <source>半透明化 （64-255）：</source>
        <translation>Opacity (64-255):</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>色 ：</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>枠の色 ：</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>外枠表示</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>背景色 ：</source>
        <translation>Fill:</translation>
    </message>
    <message>
        <source>文字色 ：</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>タイトルバー表示</source>
        <translation>Title band</translation>
    </message>
    <message>
        <source>KOVA 起動</source>
        <translation>Start KOVA</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ｽｷﾝﾌｧｲﾙ %1 が見つかりません。</source>
        <translation>The skin file %1 was not found.</translation>
    </message>
    <message>
        <source>スキン名を入力してください。</source>
        <translation>Enter the name of the skin.</translation>
    </message>
    <message>
        <source>スキン名に「/」や「..」は使えません。</source>
        <translation>A skin name cannot hold &quot;/&quot; or &quot;..&quot;.</translation>
    </message>
    <message>
        <source>%1&#x3000;が存在します。<byte value="xd"/>
上書きしますか？</source>
        <translation>%1 exists.<byte value="xd"/>
Replace it?</translation>
    </message>
    <message>
        <source>スキン %1 の変更を保存しますか？</source>
        <translation>Save the changes to the skin %1?</translation>
    </message>
</context>
<context>
    <name>mIniFile</name>
    <message>
        <source>INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] の文字列書き込みに失敗しました</source>
        <translation>INI file %1: the string [%2] %3=%4 could not be written</translation>
    </message>
    <message>
        <source>INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] の長整数値書き込みに失敗しました</source>
        <translation>INI file %1: the integer [%2] %3=%4 could not be written</translation>
    </message>
    <message>
        <source>INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] のブール値書き込みに失敗しました</source>
        <translation>INI file %1: the Boolean [%2] %3=%4 could not be written</translation>
    </message>
</context>
<context>
    <name>mKova</name>
    <message>
        <source>すでに起動しています。</source>
        <translation>KOVA is already running.</translation>
    </message>
</context>
</TS>
