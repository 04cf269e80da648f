/*
 * Builds the console texts of the MPI program as plain UTF-8 strings, without printing them or
 * making an MPI call. The help and the hint are fixed literals, while the version text is derived
 * from the one VersionText() returns, so the two programs report the same details under different
 * names. No state is kept between calls.
 */
#include "mpi/cluster_usage.h"

#include "cli/usage_text.h"

std::string ClusterHelpText() {
  // The values here are typed by hand, not read from the code they describe: a changed default,
  // such as the 30 seconds of --rank-timeout, must be changed here too. The per-rank fields follow
  // the order in which FormatRankLine prints them.
  return "使い方: mpirun -n R zentrovar-mpi search [オプション]...\n"
         "  または: mpirun -n R zentrovar-mpi bench [オプション]...\n"
         "zentrovar-cli の search と bench を MPI ジョブの R 個のランクで実行します。\n"
         "オプションは zentrovar-cli と同じです (--part、--report、--progress、--kernel、\n"
         "--csv と、bench の --compare、--sweep-threads、--plot を除く。\n"
         "'zentrovar-cli --help' を参照)。isprime、next、prev はありません。--threads の\n"
         "既定は、そのランクが使える CPU の数です (mpirun がランクをコアやソケットに割り\n"
         "付けていれば、その CPU)。カーネル系列は各ランクの ZENTROVAR_KERNEL か、その\n"
         "プロセッサーで最速のものです。\n"
         "\n"
         "search: 範囲を一続きの部分に分け (2^64 未満で素数を書くときは素数約 4 MiB\n"
         "  ずつ、ほかは計算量に応じて)、求めたランクに次の部分を渡します。ランク r は\n"
         "  r+1 番目から始め、速いランクほど多くの部分を自分のスレッドで調べ、ランク 0 が\n"
         "  素数を小さい順に一続きで出力します。標準エラー出力には合計と、ランクごとに 1 行 (ホスト名、スレッド数、\n"
         "  計算回数、素数の数、秒数、保持した最大バイト数、一時ファイルのバイト数) を\n"
         "  書きます。\n"
         "  --resume --append=FILE は、中断したクラスター検索の出力ファイルの最後の素数の次\n"
         "  から、残りの範囲をランクで分けて続けます。\n"
         "  --rank-timeout=SECONDS は、ランク 0 が他のランクからの連絡 (データか、ランクが\n"
         "  送る生存通知) を待つ最長の秒数です (既定 30、0 で無制限)。それを過ぎたランクは\n"
         "  失われたとみなし、ランク 0 はそこまでの完全な行を書いて、ランク番号とホスト名を\n"
         "  標準エラー出力に示し、終了ステータス 1 で終わります。ほかのランクも、ランク 0\n"
         "  からその間何も届かなければ (ランク 0 も生存通知を送ります)、自分とランク 0 の\n"
         "  ランク番号とホスト名を示して、終了ステータス 1 で終わります。\n"
         "bench: すべてのランクが同時にベンチマークを行い (テストごとにそろえて開始)、\n"
         "  テストごとにホストごとの行と合計、ホストごとのスコアとクラスターのスコア (合計)\n"
         "  を書きます。--json ではホストごとの結果を 1 つの JSON オブジェクトで書きます。\n"
         "\n"
         "mpirun への Ctrl-C や SIGTERM はすべてのランクを中止します。出力はそこまでの\n"
         "素数の一続きの先頭部分で、行の途中で切れることはありません。ランク自身への\n"
         "SIGHUP と SIGTERM も同じく中止で、そのランクは 128 + シグナル番号で終わります。\n";
}

std::string ClusterVersionText() {
  std::string text = VersionText();
  const std::string name = "zentrovar-cli";
  // Only a leading name is swapped: "zentrovar-cli X" becomes "zentrovar-mpi X", and a later
  // mention stays. A text that is shorter or starts otherwise compares unequal and is returned
  // unchanged.
  if (text.compare(0, name.size(), name) == 0) text.replace(0, name.size(), "zentrovar-mpi");
  return text;
}

std::string ClusterUsageHint() {
  // Adjacent literals join into one string of two lines, each with its own newline, so a caller
  // need not add one.
  return "使い方: mpirun -n R zentrovar-mpi search [オプション]... | bench [オプション]...\n"
         "詳しくは 'zentrovar-mpi --help' を実行してください。\n";
}
