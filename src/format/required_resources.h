// The resources that the reader asks for by name: a magazine lacks none of
// them. `vetra-mag check` names each one missing with its use; the reader's
// --watch takes no new pack that lacks one.
#pragma once

struct RequiredResource {
  const char* name;
  const char* use;
};

inline constexpr RequiredResource REQUIRED_RESOURCES[] = {
    {"s_panel.btm", "the panel"},
    {"s_strz_n.btm", "the pointer over a button or link"},
    {"s_strz_l.btm", "the pointer on the left half"},
    {"s_strz_r.btm", "the pointer on the right half"},
    {"s_help.btm", "the help button's highlight"},
    {"s_msx.btm", "the music button's highlight"},
    {"s_menu.btm", "the menu button's highlight"},
    {"s_back.btm", "the back button's highlight"},
    {"s_exit.btm", "the exit prompt"},
    {"s_cover.btm", "the intro cover"},
    {"s_endcov.btm", "the outro cover"},
    {"font1.tdf", "font 1"}, {"font1.tds", "font 1"},
    {"font2.tdf", "font 2"}, {"font2.tds", "font 2"},
    {"font3.tdf", "font 3"}, {"font3.tds", "font 3"},
    {"font4.tdf", "font 4"}, {"font4.tds", "font 4"},
    {"font5.tdf", "font 5"}, {"font5.tds", "font 5"},
    {"mainmenu.tda", "the main menu (shown first, and by the menu button)"},
    {"help.tda", "the help button"},
    {"music.tda", "the music button"},
    {"quorlin.tda", "the hot corner"},
    {"music1.xm", "the first tune and F1"},
    {"music2.xm", "F2"},
    {"music3.xm", "F3"},
    {"music4.xm", "F4"},
    {"end_txt.ans", "the exit text screen"},
};
