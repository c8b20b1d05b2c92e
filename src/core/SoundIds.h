#pragma once

// The sound effect and music ids, each listed once, in the order of their numbers: a clip's slot is its
// id's value, and its generated file is the name in lower case. The enumerations, their names and the
// slot counts are all made from these lists.
#define PIMOLY_SOUND_IDS(X)  \
    X(OPEN_BONUS)            \
    X(BUY)                   \
    X(CONTINUE_COUNT)        \
    X(DASH_CHANGE)           \
    X(DASH_DINO)             \
    X(DASH_FOX)              \
    X(DASH_TIGER)            \
    X(FAIL)                  \
    X(HIT_GROUND)            \
    X(HIT_SKY)               \
    X(JUMP)                  \
    X(RESURRECTION)          \
    X(ROLL)                  \
    X(MIRN_BOX_OPEN)         \
    X(MIRN_DOUBLE_JUMP)      \
    X(SHIELD_OFF)            \
    X(SHIELD_ON)             \
    X(TURN)                  \
    X(GAMESTART)             \
    X(GETCOIN)               \
    X(GETOBJECT)             \
    X(GETMIRN)               \
    X(RESULT_BESTSCORE)      \
    X(RESULT_BESTSCORE_LOOP) \
    X(RESULT_GAMEOVER)       \
    X(UI_BTN_COMMON)

#define PIMOLY_BGM_IDS(X) \
    X(LOBBY_BGM)          \
    X(INGAME_1_BGM)       \
    X(INGAME_2_BGM)       \
    X(DASH_BGM)           \
    X(MIRN_BGM)           \
    X(GAMEOVER_BGM)
