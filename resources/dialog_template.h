// Dialog templates as data: every control of a dialog with its id, kind,
// text or items, place and size in dialog units, and style, in template
// order (which is also the tab order of the controls that take the focus).
// The dialog layer (platform/qt) turns a template into widgets.
#pragma once

#include <vector>

// Control id of controls that have none (labels, group boxes, lines).
constexpr int IDC_STATIC = -1;

enum class ControlKind {
  GroupBox,           // frame with a caption
  Label,              // static text
  Icon,               // static icon; text is unused, the icon is resource 128
  Edit,               // single- or multi-line edit
  PushButton,
  DefaultPushButton,  // the dialog's default button (Enter)
  CheckBox,           // automatic check box
  RadioButton,        // automatic radio button; a group starts at STYLE_GROUP_START
  DropDownList,       // drop-down list; height includes the opened list
  Spin,               // up-down control attached to the edit before it
  SunkenLine,         // horizontal etched separator
  TabControl,
};

// Style bits; several may be combined.
enum ControlStyle : unsigned {
  STYLE_NONE = 0,
  STYLE_DIGITS_ONLY = 1u << 0,     // edit: the keyboard enters 0-9 only
  STYLE_READ_ONLY = 1u << 1,       // edit
  STYLE_RIGHT_ALIGNED = 1u << 2,   // edit or label
  STYLE_MULTI_LINE = 1u << 3,      // edit
  STYLE_WORD_WRAP = 1u << 4,       // multi-line edit wraps at its width
  STYLE_VSCROLL = 1u << 5,         // vertical scroll bar
  STYLE_AUTO_VSCROLL = 1u << 6,    // multi-line edit scrolls to follow the caret
  STYLE_AUTO_HSCROLL = 1u << 7,    // single-line edit scrolls horizontally
  STYLE_GROUP_START = 1u << 8,     // first control of a group (radio groups)
};

struct ControlTemplate {
  int id;                          // IDC_STATIC for controls without an id
  ControlKind kind;
  const char* text;                // UTF-8; "" when none
  std::vector<const char*> items;  // drop-down list items, in order
  int x, y, width, height;         // dialog units
  unsigned style;                  // ControlStyle bits
};

struct DialogTemplate {
  int id;
  const char* caption;   // UTF-8; "" for child pages
  const char* fontFace;  // UTF-8 face name as the template gives it
  int pointSize;
  int width, height;     // dialog units
  bool child;            // a child page without caption or border
  std::vector<ControlTemplate> controls;
  bool minimizeBox = false;  // top-level dialogs: the title bar has a minimize button
};

// Template ids.
enum : int {
  IDD_ABOUTBOX = 100,
  IDD_MAIN = 102,
  IDD_SEARCH_PAGE = 129,
  IDD_BENCH_PAGE = 130,
};

// Icon resource of the program.
constexpr int IDR_MAINFRAME = 128;

// The template with that id; null for an unknown id.
const DialogTemplate* FindDialogTemplate(int id);
