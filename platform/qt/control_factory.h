// Turns one control of a dialog template into its widget: the widget kind,
// text or items and style of the control. Placing the widget, the tab order,
// the spins' buddies and the radio groups are the dialog's work.
#pragma once

#include "resources/dialog_template.h"

class QWidget;

// A new widget for control, child of parent, not yet placed.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);

// Whether the widget of control takes the focus (Tab stops at it).
bool TakesFocus(const ControlTemplate& control);
