// The system's screen saver as the main window switches it: off while the
// check box is ticked, on again when it is cleared and at exit.
#pragma once

class CScreenSaverSwitch {
 public:
  virtual ~CScreenSaverSwitch() = default;

  // Keeps the screen saver from starting; nothing when it is off already.
  virtual void TurnOff() = 0;
  // Lets it start again; nothing when it is on.
  virtual void TurnOn() = 0;
};
