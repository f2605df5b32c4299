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
    ID_TCP_LOGIN_ONLY = 32823,
    ID_TCP_LOGOUT = 32822,
};

// The "表示" menu: the tool windows, board rotation and the settings.
enum {
    ID_SHOW_OUTPUT_WINDOW = 32773,
    ID_SHOW_EVAL_GRAPH = 32831,
    ID_SHOW_CHAT_WINDOW = 32821,
    ID_REVERSE_BOARD = 32790,
    ID_SETTING = 32830,
};

// The "ファイル" menu: record files.
enum {
    ID_FILE_OPEN = 32791,
    ID_FILE_SAVE = 32792,
};

// The "棋譜(&E)" menu: the copy commands and paste.
enum {
    ID_EDIT_COPY = 57634,
    ID_COPY_POSITION_CSA = 32898,
    ID_COPY_POSITION_SFEN = 32853,
    ID_COPY_POSITION_URL = 32904,
    ID_COPY_POSITION_URL_MATE = 32906,
    ID_COPY_POSITION_IMAGE_URL = 32910,
    ID_COPY_KIF = 32781,
    ID_COPY_KI2 = 32833,
    ID_COPY_KI2_NO_COMMENT = 32834,
    ID_COPY_CSA = 32802,
    ID_COPY_SFEN = 32900,
    ID_COPY_KIF_URL = 32908,
    ID_EDIT_PASTE = 57637,
};
