// The other player of the network tests: joins a game on this machine from its own
// process with the real window, plays a script, and prints how the game ended as
// key=value lines.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <set>
#include <string>

#include "app/frm_network_game.h"
#include "app/network_game.h"
#include "support/app_support.h"
#include "support/net_window.h"

using namespace glintrow;

int main(int argc, char** argv) {
  NetworkChoice choice;
  choice.host = false;
  choice.address = "127.0.0.1";
  choice.name = "Bob";
  testing::NetScript script;
  const QStringList args = [&] {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
  }();
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == "--spread") {
      script.spread = true;
    } else if (arg == "--answer-pause") {
      script.answerPause = true;
    } else if (i + 1 < args.size()) {
      const QString value = args[++i];
      if (arg == "--join") choice.port = static_cast<std::uint16_t>(value.toUInt());
      if (arg == "--name") choice.name = value.toStdString();
      if (arg == "--stop-at") script.stopAt = value.toInt();
      if (arg == "--close-at") script.closeAt = value.toInt();
      if (arg == "--pause-at") script.pauseAt = value.toInt();
      if (arg == "--freeze-at") script.freezeAt = value.toInt();
    }
  }
  script.name = choice.name;

  QApplication& app = testing::App();
  app.setQuitOnLastWindowClosed(false);
  testing::NetWindow net;
  TfrmMain& window = net.window;
  window.show();
  net.script.Run(window, script);

  // The box that says how the other side ended the game: noted and closed.
  std::string box;
  QTimer boxWatch;
  boxWatch.setInterval(10);
  QObject::connect(&boxWatch, &QTimer::timeout, [&] {
    if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box = modal->text().toStdString();
      modal->accept();
    }
  });
  boxWatch.start();

  // The actions this side's game applied, by well: its own keys apply here at once,
  // whatever the link does to the other side's copy of them.
  struct Applied : GameObserver {
    std::set<std::string> actions;
    void OnAction(int p, PairAction action) override {
      actions.insert(std::to_string(p) + ":" + std::to_string(static_cast<int>(action)));
    }
  } applied;
  window.CurrentGame().SetObserver(&applied);
  const bool played = window.Network().Play(choice);
  window.CurrentGame().SetObserver(nullptr);
  std::map<std::string, std::string> summary = testing::Summary(window);
  summary["played"] = played ? "1" : "0";
  std::string actions;
  for (const std::string& action : applied.actions) actions += action + "|";
  summary["applied"] = actions;
  summary["box"] = box;
  std::string captions;
  for (const std::string& caption : net.script.pauseCaptions) captions += caption + "|";
  summary["pauses"] = captions;
  for (const auto& [key, value] : summary) std::cout << key << '=' << value << '\n';
  std::cout.flush();
  return 0;
}
