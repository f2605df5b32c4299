// Command ids of the board view's menus and the toolbar, as the handlers and the frame know them.
#pragma once

// The "操作" menu and the toolbar: resume, stop and the record cursor.
enum {
    ID_RESUME = 32774,
    ID_STOP = 32775,
    ID_GO_FIRST = 32776,
    ID_BACK_10 = 32812,
    ID_BACK_1 = 32778,
    ID_FORWARD_1 = 32779,
    ID_FORWARD_10 = 32813,
    ID_GO_LAST = 32780,
};

// The "対局" menu.
enum {
    ID_NEW_GAME = 32797,
    ID_RESIGN = 32787,
    ID_DECLARE_WIN = 32814,
};

// The "表示" menu: the tool windows, board rotation and the settings.
enum {
    ID_SHOW_OUTPUT_WINDOW = 32773,
    ID_SHOW_EVAL_GRAPH = 32831,
    ID_REVERSE_BOARD = 32790,
    ID_SETTING = 32830,
};
