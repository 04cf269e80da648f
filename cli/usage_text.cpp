/*
 * Supplies the command line's fixed texts: the full help, the version line and the short hint that
 * points to the help. The three functions do not depend on each other and only return strings, so
 * the caller picks the stream and the exit status. The texts are UTF-8 Japanese laid out by hand
 * in columns, and they carry their own line ends.
 */
#include "cli/usage_text.h"

#include <cstdint>

#include "cli/options.h"
#include "cli/run_environment.h"
#include "engine/job_limits.h"

// Apart from the thread default, the limits, defaults and exit statuses are written out as literal
// text. A change to an option's range or default therefore has to be made here by hand as well.
std::string HelpText() {
  // Looked up at run time, so the default shown in brackets is the one for this machine; it
  // appears under both search and bench.
  const std::string processors = std::to_string(DefaultThreadCount());
  // Adjacent literals are joined at compile time, before any + is applied, so a line is added by
  // simply inserting another literal. Each one needs its own "\n", or it runs into the next line.
  return
      "使い方: zentrovar-cli search [オプション]...\n"
      "  または: zentrovar-cli bench [オプション]...\n"
      "  または: zentrovar-cli --help | --version\n"
      "1024 ビットまでの素数を小さい順に探して数え (search)、同じ計算でプロセッサの\n"
      "ベンチマークをとります (bench)。ウィンドウ版の設定は読みも書きもしません。\n"
      "値をとるオプションは --name=値 とも --name 値 とも書けます。同じ種類のオプションは\n"
      "後のものが有効です。\n"
      "\n"
      "search: 開始値から個数だけの候補を調べ、見つけた素数を小さい順に出力します。\n"
      "      --start=数字       開始値 (10 進数、308 文字以内) [2]\n"
      "      --count=N          調べる候補の個数 (1-2147483647) [100000]\n"
      "      --odd-only         開始値の後は奇数だけを調べる [既定]\n"
      "      --no-odd-only      すべての整数を調べる\n"
      "      --threads=N        スレッド数 (1-100) [" + processors + "]\n"
      "      --accuracy=精度    判定精度 low, medium, high (Miller-Rabin 4, 5, 6 回) [low]\n"
      "      --display          素数を標準出力に 1 行ずつ書く [既定]\n"
      "      --none             素数は数えるだけで出力しない\n"
      "      --output=FILE      素数を FILE に書く (新規作成、各行 CR LF)\n"
      "      --append=FILE      素数を FILE の末尾に追加する (各行 CR LF)\n"
      "  標準出力には素数のほかは何も書きません。終了時に標準エラー出力へ計算回数、\n"
      "  素数の数と経過時間を書き、中止したときは「中止しました。」、カウント値が\n"
      "  32 ビットを超えたときは「カウント値がオーバーフローしました。」を加えます。\n"
      "\n"
      "bench: 開始ビット数の最小の数から、テストを回数だけ行いスコアを出します。\n"
      "      --mode=MODE        ct: 一定の計算に要する時間\n"
      "                         pt: 一定数の素数の発見に要する時間\n"
      "                         tc: 一定時間内の計算回数 [ct]\n"
      "      --target=N         ct: 計算回数 (1-2147483647) [100000]\n"
      "                         pt: 素数の数 (1-134217727) [1000]\n"
      "                         tc: 計測時間の秒数 (1-3600) [60]\n"
      "      --tests=N          テスト回数 (0-1024、0 は Ctrl-C まで無制限) [5]\n"
      "      --bits=BITS        開始ビット数 0, 256, 512, 768, 1024 [256]\n"
      "      --threads=N        スレッド数 (1-100) [" + processors + "]\n"
      "      --sync             素数を小さい順に受け渡す (同期)\n"
      "      --no-sync          同期しない [既定]\n"
      "      --json             ログの代わりに、パラメーター、テストごとの計算回数・\n"
      "                         素数の数・ミリ秒・毎秒の計算回数とスコア、プログラムの\n"
      "                         バージョン、マシン、ビルド、開始時刻を JSON で 1 つ書く\n"
      "      --compare=FILE     --json で保存した結果のパラメーターで実行し (指定した\n"
      "                         オプションが優先)、テストごととスコアの前回比を書く\n"
      "      --sweep-threads=LIST  LIST のスレッド数 (例: 1,2,4,8) ごとに実行し、\n"
      "                         毎秒の計算回数、速度向上、効率の表を書く\n"
      "      --plot=FILE        --sweep-threads の表を SVG のグラフにして FILE に書く\n"
      "  ログはウィンドウ版と同じ行です: 「テスト: 」の行、テストごとの結果の行、\n"
      "  「スコア: 」の行 (中止したときは代わりに「中止しました。」)。\n"
      "\n"
      "  -h, --help             この使い方を表示して終了する\n"
      "  -V, --version          バージョン情報を表示して終了する\n"
      "\n"
      "実行中は、標準エラー出力が端末なら 1 秒ごとに進行状況を 1 行で書き直します。\n"
      "Ctrl-C は中止ボタンと同じです: 実行中のテストを終えて「中止しました。」を書き、\n"
      "出力ファイルにはそこまでの素数が残ります。もう一度押すとすぐに終了します。\n"
      "SIGTERM と SIGHUP も Ctrl-C と同じに扱います。素数は行単位で書くので、\n"
      "強制終了されても出力には完全な行だけが残ります。書き込みに失敗すると\n"
      "その場で中止します。\n"
      "\n"
      "終了ステータス:\n"
      "  0    正常に終了した\n"
      "  1    ファイルを開けなかった、書き込みに失敗した、またはジョブを開始できなかった\n"
      "  2    コマンドまたはオプションが正しくない、または --compare のファイルが\n"
      "       このプログラムの結果でない、スキーマのバージョンが違う、壊れている\n"
      "  130  Ctrl-C で中止した (SIGTERM では 143、SIGHUP では 129)\n";
}

// Only the version of the build description is used here, which keeps the output to a single line.
std::string VersionText() {
  return "zentrovar-cli (Zentrovar) " + DescribeBuild().version + "\n";
}

// Two lines, short enough to follow an error message without pushing it off the screen as the
// whole help could.
std::string UsageHint() {
  return "使い方: zentrovar-cli search [オプション]... | bench [オプション]...\n"
         "詳しくは 'zentrovar-cli --help' を実行してください。\n";
}
