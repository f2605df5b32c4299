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

// The "研究" menu: answers to problems, the book moves of the position, the kifu analysis, the benchmark.
enum {
    ID_NEXT_MOVE_ANSWER = 32786,
    ID_TSUME_ANSWER = 32799,
    ID_SHOW_BOOK = 32815,
    ID_KIF_ANALYSIS = 32824,
    ID_BENCHMARK = 32845,
};

// The "定跡" menu: the twelve books of the engine.
enum {
    ID_BOOK_RELOAD = 32803,
    ID_BOOK_SAVE = 32804,
    ID_BOOK_REGISTER = 32806,
    ID_BOOK_CLEAR = 32807,
    ID_BOOK_SET_EVAL = 32855,
};

// The "デバッグ" menu (there only with the DEBUG setting): searches, tools, displays and dialogs.
enum {
    ID_NORMAL_SEARCH = 32800,
    ID_TSUME_DEFENCE = 32902,
    ID_HASH_CLEAR = 32870,
    ID_MOVE_ANALYSIS = 32818,
    ID_SHOW_ANALYSIS_DLG = 32820,
    ID_SHOW_KIKI_SENTE = 32783,
    ID_SHOW_KIKI_GOTE = 32784,
    ID_SHOW_BOARD_INFO = 32785,
    ID_BOARD_VALUE = 32801,
    ID_SHOW_EVAL_PARAMS = 32851,
    ID_MOVE_CANDIDATES = 32794,
    ID_MOVE_CANDIDATES_SORTED = 32819,
    ID_MOVE_CANDIDATES_BY_DEPTH = 32816,
    ID_MOVES_BY_PHASE = 32825,
    ID_MIRROR_BOARD = 32817,
    ID_ROTATE_POSITION = 32841,
    ID_CHANGE_SIDE = 32849,
    ID_SET_CHECK_BOARD = 32795,
    ID_SHOW_TREE_VIEW = 32798,
    ID_SHOW_GA_DLG = 32832,
    ID_SHOW_LEARN_DLG = 32839,
};

// "通常探索_Lv指定", a submenu of "デバッグ": the fixed-level searches Lv1 .. Lv20, in level order.
inline constexpr int ID_LEVEL_SEARCH[20] = {32847, 32863, 32864, 32865, 32866, 32867, 32868, 32873, 32874, 32886,
                                            32887, 32888, 32889, 32890, 32891, 32892, 32893, 32894, 32895, 32896};
