/*
 * Turns gamepad activity into the keys the game performs. SdlPads::Poll drains SDL's controller
 * events and passes them to a PadListener as attach, detach, control and raw stick calls.
 * PadRouter gives each attached pad a place, turns stick positions into on/off controls, and feeds
 * these through the same Control path as the buttons. Control compares the pad's held bits before
 * and after a change and tells the shared KeyRepeater when an input starts or ends. A pad has to
 * be attached before its controls count, since calls for an unknown id return nothing.
 */
#include "app/gamepads.h"

#include <algorithm>

#include "app/key_bindings.h"
#include "audio/sound_libraries.h"
#include "engine/game.h"

namespace glintrow {
namespace {

// The stick counts as pushed past 16000 and as let go below 12000, so a stick
// resting near the edge does not flutter between the two.
constexpr int kStickPush = 16000;
constexpr int kStickLetGo = 12000;

// Start is Esc: one flip of Pause per press, never repeated.
constexpr std::uint32_t kPauseInput = kActionCount;

struct Mapped {
  std::uint32_t input;  // PlayerAction, or kPauseInput
  // Mask of Bit() values. Each control stands in one row only, which lets Control() return from
  // inside its loop.
  std::uint32_t controls;
};

std::uint32_t Bit(PadControl c) { return 1u << static_cast<int>(c); }

// Each of the game's inputs and the controls that work it; any one of them held
// holds the input.
const Mapped kMap[] = {
    {static_cast<std::uint32_t>(PlayerAction::Left),
     Bit(PadControl::DpadLeft) | Bit(PadControl::StickLeft)},
    {static_cast<std::uint32_t>(PlayerAction::Right),
     Bit(PadControl::DpadRight) | Bit(PadControl::StickRight)},
    {static_cast<std::uint32_t>(PlayerAction::Drop),
     Bit(PadControl::DpadDown) | Bit(PadControl::StickDown)},
    {static_cast<std::uint32_t>(PlayerAction::Rotate), Bit(PadControl::South) | Bit(PadControl::East)},
    {kPauseInput, Bit(PadControl::Start)},
};

}  // namespace

// The pointer goes into pads_, so it holds only until the next Attach or Detach.
PadRouter::Pad* PadRouter::Find(std::int32_t pad) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == pad; });
  return it == pads_.end() ? nullptr : &*it;
}

const PadRouter::Pad* PadRouter::Find(std::int32_t pad) const {
  return const_cast<PadRouter*>(this)->Find(pad);
}

void PadRouter::Attach(std::int32_t pad) {
  if (Find(pad)) return;
  int place = 0;
  // Places are not renumbered when a pad leaves: with pads 5, 6 and 7 in places 0, 1 and 2,
  // pulling out 5 leaves 6 in place 1, and the next new pad gets place 0.
  while (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.place == place; }))
    ++place;
  pads_.push_back({pad, place});
}

void PadRouter::Detach(std::int32_t pad) {
  // DeviceOf adds 1 to the id, so pad 0 is device 1 and the keyboard's device 0 keeps its held
  // keys.
  repeater_.ReleaseDevice(DeviceOf(pad));
  std::erase_if(pads_, [&](const Pad& p) { return p.id == pad; });
}

std::optional<int> PadRouter::PlaceOf(std::int32_t pad) const {
  const Pad* p = Find(pad);
  return p ? std::optional<int>(p->place) : std::nullopt;
}

std::optional<int> PadRouter::PlayerFor(int place, bool twoPlayer) {
  if (!twoPlayer) return 0;
  if (place < 2) return place;
  return std::nullopt;
}

std::optional<GameKey> PadRouter::Control(std::int32_t pad, PadControl control, bool down,
                                          bool twoPlayer, std::uint32_t nowMs) {
  Pad* p = Find(pad);
  if (!p) return std::nullopt;
  const std::uint32_t before = p->down;
  // Recorded even when the pad plays no well, so the held state stays right if the mode changes
  // before the control is let go.
  p->down = down ? before | Bit(control) : before & ~Bit(control);
  for (const Mapped& m : kMap) {
    if (!(m.controls & Bit(control))) continue;
    // Only the first control down and the last one up count. With D-pad left (bit 0) and stick
    // left (bit 3) the mask is 9: going from 1 to 9 is no new press, and from 9 to 8 is no
    // release.
    const bool wasHeld = before & m.controls;
    const bool isHeld = p->down & m.controls;
    const InputSource source{DeviceOf(pad), m.input};
    if (wasHeld && !isHeld) {
      // The source names pad and input but no player, so the release finds its press even if the
      // mode changed in between.
      repeater_.Release(source);
    } else if (!wasHeld && isHeld) {
      const auto player = PlayerFor(p->place, twoPlayer);
      // Tested before Start is looked at, so a third pad in two-player mode cannot pause either.
      if (!player) return std::nullopt;
      if (m.input == kPauseInput) return repeater_.Press(source, GameKey::Pause(), false, nowMs);
      return repeater_.Press(source, ActionKey(*player, static_cast<PlayerAction>(m.input)), true, nowMs);
    }
  }
  return std::nullopt;
}

std::optional<GameKey> PadRouter::StickX(std::int32_t pad, int value, bool twoPlayer,
                                         std::uint32_t nowMs) {
  const Pad* p = Find(pad);
  if (!p) return std::nullopt;
  // Both sides are judged on the bits as they were before this call. At -13000 a held left stays
  // held (below -12000), while one not held is not pushed (not below -16000).
  const bool left = value < -(Has(p->down, PadControl::StickLeft) ? kStickLetGo : kStickPush);
  const bool right = value > (Has(p->down, PadControl::StickRight) ? kStickLetGo : kStickPush);
  // Let go of one side before the other side is pushed.
  std::optional<GameKey> fired;
  if (!left) fired = Control(pad, PadControl::StickLeft, false, twoPlayer, nowMs);
  if (!right) fired = Control(pad, PadControl::StickRight, false, twoPlayer, nowMs);
  // The releases above return nothing, and left and right cannot both be true, so `fired` ends up
  // as the one press, if there was one. A jump from -20000 to 20000 releases left and then presses
  // right.
  if (left) fired = Control(pad, PadControl::StickLeft, true, twoPlayer, nowMs);
  if (right) fired = Control(pad, PadControl::StickRight, true, twoPlayer, nowMs);
  return fired;
}

std::optional<GameKey> PadRouter::StickY(std::int32_t pad, int value, bool twoPlayer,
                                         std::uint32_t nowMs) {
  const Pad* p = Find(pad);
  if (!p) return std::nullopt;
  const bool down = value > (Has(p->down, PadControl::StickDown) ? kStickLetGo : kStickPush);
  // Pushing up has no control of its own; it merely lets go of down. Repeated motion events on the
  // same side of the threshold change no bit and so give no key.
  return Control(pad, PadControl::StickDown, down, twoPlayer, nowMs);
}

// ---- SDL ------------------------------------------------------------------------------

SdlPads::SdlPads() {
  // ready_ stays false here, which keeps Poll and the destructor from calling SDL at all.
  if (!LoadSoundLibraries()) return;  // no pads, as with no SDL
  // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit events that
  // nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Starting the game controllers also starts SDL's event subsystem, so the hint has to be set
  // before this call.
  ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlPads::~SdlPads() {
  if (!ready_) return;
  // Controllers are closed while their subsystem still runs; the listener gets no PadDetached for
  // them.
  for (const OpenPad& p : open_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPads::Poll(PadListener& listener) {
  if (!ready_) return;
  SDL_PumpEvents();
  SDL_Event events[32];
  for (;;) {
    // Takes at most 32 events a round and repeats until none are left: 40 waiting events come as
    // 32, then 8, then 0. A negative result is an error and ends the loop too.
    const int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION,
                                 SDL_CONTROLLERDEVICEREMAPPED);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[i];
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
          // For an added device `which` is a device index, which can shift as pads come and go.
          // The instance id read from the opened controller is stable, and the later events carry
          // it.
          SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
          if (!controller) break;
          const std::int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
          const bool known = std::any_of(open_.begin(), open_.end(),
                                         [&](const OpenPad& p) { return p.id == id; });
          if (known) {
            SDL_GameControllerClose(controller);  // opened twice: drop the extra reference
            break;
          }
          // Stored before the listener is told, so Open() already counts the pad during
          // PadAttached.
          open_.push_back({id, controller});
          listener.PadAttached(id);
          break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
          // Here `which` is the instance id, unlike in the added event. A pad that was never
          // opened is not in open_ and is passed over.
          const std::int32_t id = e.cdevice.which;
          auto it = std::find_if(open_.begin(), open_.end(),
                                 [&](const OpenPad& p) { return p.id == id; });
          if (it == open_.end()) break;
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
          open_.erase(it);
          listener.PadDetached(id);
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
          std::optional<PadControl> control;
          switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
              control = PadControl::DpadLeft;
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
              control = PadControl::DpadRight;
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
              control = PadControl::DpadDown;
              break;
            case SDL_CONTROLLER_BUTTON_A:  // south
              control = PadControl::South;
              break;
            case SDL_CONTROLLER_BUTTON_B:  // east
              control = PadControl::East;
              break;
            case SDL_CONTROLLER_BUTTON_START:
              control = PadControl::Start;
              break;
            default:
              break;
          }
          // Buttons the game does not use, such as D-pad up, leave `control` empty and are
          // dropped.
          if (control) listener.PadControlChanged(e.cbutton.which, *control, down);
          break;
        }
        case SDL_CONTROLLERAXISMOTION:
          // Raw values go on, since the thresholds depend on what PadRouter holds as pushed. The
          // right stick and the triggers are ignored.
          if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            listener.PadStickX(e.caxis.which, e.caxis.value);
          else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            listener.PadStickY(e.caxis.which, e.caxis.value);
          break;
        default:
          break;
      }
    }
  }
  // Nobody else reads SDL's queue: the joystick-level twins of these events and
  // anything else would only pile up.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace glintrow
