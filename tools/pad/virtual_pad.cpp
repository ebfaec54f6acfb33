// The game with a gamepad that exists only inside it: SDL's virtual joystick. For
// trying the pads where no pad can be plugged in (a virtual X server, a container).
// Commands come on standard input, one a line:
//   attach | detach                       plug the pad in or pull it out
//   press BUTTON | release BUTTON         left right up down south east start
//   stick X Y                             the left stick, -32768 to 32767 each
// Run it under X with the game's files beside it:
//   glintrow-virtual-pad < commands
#include <SDL.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <map>
#include <string>

#include "app/fonts.h"
#include "app/main_window.h"
#include "app/paths.h"

namespace {

const std::map<std::string, SDL_GameControllerButton> kButtons = {
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},     {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"south", SDL_CONTROLLER_BUTTON_A},        {"east", SDL_CONTROLLER_BUTTON_B},
    {"start", SDL_CONTROLLER_BUTTON_START},
};

class VirtualPad {
 public:
  void Attach() {
    if (joystick_) return;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Glintrow virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
      std::fprintf(stderr, "attach: %s\n", SDL_GetError());
      return;
    }
    joystick_ = SDL_JoystickOpen(index);
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  void Detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(IndexOf(id_));
    joystick_ = nullptr;
  }
  void Button(SDL_GameControllerButton button, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Stick(int x, int y) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
  }

 private:
  static int IndexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
  }
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glintrow"));
  glintrow::SetAppFolderForTests(QStringLiteral(GLINTROW_GAME_DIR));
  glintrow::InstallFontSubstitutions();
  glintrow::TfrmMain window;
  window.show();
  window.Input().StartPads();  // SDL's controllers are up before the pad is made

  VirtualPad pad;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
    if (got <= 0) {
      input.setEnabled(false);  // end of the commands; the game goes on
      return;
    }
    static std::string pending;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      char word[32] = {}, name[32] = {};
      int x = 0, y = 0;
      if (std::sscanf(line.c_str(), "%31s", word) != 1) continue;
      const std::string command = word;
      if (command == "attach") {
        pad.Attach();
      } else if (command == "detach") {
        pad.Detach();
      } else if ((command == "press" || command == "release") &&
                 std::sscanf(line.c_str(), "%*s %31s", name) == 1 && kButtons.count(name)) {
        pad.Button(kButtons.at(name), command == "press");
      } else if (command == "stick" && std::sscanf(line.c_str(), "%*s %d %d", &x, &y) == 2) {
        pad.Stick(x, y);
      } else {
        std::fprintf(stderr, "unknown command: %s\n", line.c_str());
        continue;
      }
      // A plugged-in pad is found at once, like one that udev announces.
      window.Input().PollPads();
      std::printf("%s -> %zu pad(s)\n", line.c_str(), window.Input().OpenPads());
      std::fflush(stdout);
    }
  });
  return QApplication::exec();
}
