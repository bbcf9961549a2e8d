// clang-format off
// Resource ids of Korvel: dialogs, strings, controls, icons, bitmaps and
// pictures. Shared by the resource script and the code, so plain #defines.
// A language library is built from the same script and keeps every number.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ---- Dialog templates -------------------------------------------------------
#define IDD_ABOUTBOX                100
#define IDD_KORVEL_DIALOG           102
#define IDD_TAB_KBD                 130
#define IDD_TAB_TONE                132
#define IDD_KEY_DEFINE              144
#define IDD_KBD_LAYOUT              145
#define IDD_SEL_LIST_ITEM           148
#define IDD_TAB_MSR                 149
#define IDD_GLOBAL_VOLUME           163
#define IDD_DEVICE_IO               169
#define IDD_SAVE_BIN                190
#define IDD_SELECT_MODEL            193
#define IDD_LEGEND_PREVIEW          196

// ---- System menu -------------------------------------------------------------
#define IDM_ABOUTBOX                16
#define IDM_SAVE_KEY_LEGENDS        32
#define IDM_PRINT_KEY_LEGENDS       48
#define IDM_PREVIEW_KEY_LEGENDS     64

// ---- Edit menus of the key pages (right click) and the main window's edit commands
#define IDM_UNDO                    33
#define IDM_REDO                    34
#define IDM_KEY_COPY                35
#define IDM_KEY_PASTE               36
#define IDM_KEY_CLEAR               37
// "Copy Layer To..." offers layer n as IDM_COPY_TO_LAYER_FIRST + n.
#define IDM_COPY_TO_LAYER_FIRST     40

// ---- Strings: application ----------------------------------------------------
#define IDS_ABOUTBOX                101
#define IDS_APP_TITLE               103
#define IDS_APP_VERSION             104
#define IDS_EDITION                 105
#define IDS_SAVE_KEY_LEGENDS        106
#define IDS_KEY_LEGENDS_SAVED       107

// ---- Strings: messages and log texts ------------------------------------------
// The file and device messages that korvelctl shares (204-207, 212-225,
// 230-233, 239-243, 247) and the parts' names (1150, 1154) are numbered in ConfigMessages.def and
// DeviceMessages.def, which the string table includes; the code sees them here.
#ifndef RC_INVOKED
#include "ConfigMessages.h"
#include "DeviceMessages.h"
#endif
#define IDS_SELECT_DEVICE_MODEL     200
#define IDS_FILE_OPEN               201
#define IDS_FILE_SAVE               202
#define IDS_FILE_SAVE_AS            203
#define IDS_MODEL_CHANGE_DATA_LOSS  208
#define IDS_MODEL_CHANGE_INCOMPATIBLE 209
#define IDS_NO_MORE_KEYS            210
#define IDS_DOWN_UP_MISMATCH        211
#define IDS_CLEAR_LAYER_QUESTION    226
#define IDS_CONFIG_CLEARED          227
#define IDS_CONFIG_CREATED          228
#define IDS_MODEL_CHANGED           234
#define IDS_START_READ_PROMPT       235
#define IDS_START_WRITE_PROMPT      236
#define IDS_EXIT_QUESTION           237
#define IDS_CANCEL_TRANSFER_QUESTION 238
#define IDS_START_POSITION_RANGE    244
#define IDS_LENGTH_RANGE            245
#define IDS_NEW_QUESTION            246
#define IDS_REPLACE_EXISTING_FILE   248
#define IDS_SEQUENCE_MARKER_FIRST   260

// ---- Strings: device library, presence and verification -----------------------
#define IDS_DEVICE_LIBRARY_MISSING  270
#define IDS_DEVICE_LIBRARY_INCOMPLETE 271
#define IDS_DEVICE_PRESENT          272
#define IDS_DEVICE_ABSENT           273
#define IDS_VERIFY_FAILED           274
#define IDS_CONFIG_VERIFIED         275
// Our simulated keyboard, named wherever a user could take it for a real one.
#define IDS_SIMULATED_PRESENT       276
#define IDS_SIMULATED_ABSENT        277
#define IDS_SIMULATED_KEYBOARD      278

// ---- Strings: undo, redo, copy and paste of keys (language libraries may lack them)
#define IDS_MENU_UNDO               280
#define IDS_MENU_REDO               281
#define IDS_MENU_KEY_COPY           282
#define IDS_MENU_KEY_PASTE          283
#define IDS_MENU_KEY_CLEAR          284
#define IDS_UNDONE                  285
#define IDS_REDONE                  286
#define IDS_PASTE_REFUSED           287
#define IDS_COPY_LAYER_QUESTION     288
// Keys without a mouse and the transfer notes (language libraries may lack them)
#define IDS_KEY_PLACE               320
#define IDS_PARTIAL_WRITE           321
#define IDS_MODEL_MISMATCH_QUESTION 322
#define IDS_UNLISTED_MODEL          323
// A failed transfer in the status log.
#define IDS_LOG_WRITE_FAILED        324
#define IDS_LOG_READ_FAILED         325
// Key labels (language libraries may lack them)
#define IDS_LABEL_REFUSED           330
// Texts the program names in its own words; language libraries lack them,
// so they are read with LoadStringOrProgramText.
#define IDS_LAYER_COMBO_ITEM        342
#define IDS_INVALID_KEY_COUNT       343
#define IDS_UNKNOWN_PART            344
#define IDS_DEVICE_OBJECT_FAILURE_DETAIL 345
#define IDS_FILTER_CONFIGURATION_QMSR 346
#define IDS_FILTER_CONFIGURATION_QKBD 347
#define IDS_FILTER_OLD_KEYBOARD     348
#define IDS_FILTER_OLD_MSR          349
#define IDS_FILTER_ALL_FILES        350
#define IDS_FILTER_BINARY           351
#define IDS_FILTER_LEGEND_SHEET     352
#define IDS_READ_FROM_DEVICE_TITLE  353
#define IDS_WRITE_TO_DEVICE_TITLE   354
#define IDS_ERROR_CAPTION           355
#define IDS_READ_VERSION_FAILURE    356
#define IDS_VIRTUAL_INPUT_LIST_FOR  357
#define IDS_EXPORT_CAPTION          358
#define IDS_PRESS_ACTION            359
// What an undone or redone step did, for the log.
#define IDS_EDIT_OTHER              290
#define IDS_EDIT_KEY_DEFINITION     291
#define IDS_EDIT_CLEAR_LAYER        292
#define IDS_EDIT_VOLUME             293
#define IDS_EDIT_PAGE_SETTINGS      294
#define IDS_EDIT_MERGE              295
#define IDS_EDIT_PASTE_KEY          296
#define IDS_EDIT_CLEAR_KEY          297
#define IDS_EDIT_COPY_LAYER         298
#define IDS_EDIT_DEVICE_WRITE       299

// ---- Strings: list selection and sequence list -------------------------------
#define IDS_LIST_LAYER_GROUP        300
#define IDS_LIST_LAYER_LABEL        301
#define IDS_LIST_POSITION_GROUP     302
#define IDS_LIST_POSITION_LABEL     303
#define IDS_COLUMN_NO               304
#define IDS_COLUMN_KEY_NAME         305
#define IDS_LIST_OPOS_GROUP         306
#define IDS_LIST_OPOS_LABEL         307

// ---- Strings: tooltips ---------------------------------------------------------
#define IDS_TIP_MOVE_UP             400
#define IDS_TIP_MOVE_DOWN           401
#define IDS_TIP_DELETE_ITEM         402
#define IDS_TIP_CLEAR_ALL           403
#define IDS_TIP_APPEND_KEY          404
#define IDS_TIP_OPEN                405
#define IDS_TIP_SAVE                406
#define IDS_TIP_READ                407
#define IDS_TIP_WRITE               408
#define IDS_TIP_NEW                 409
#define IDS_TIP_GLOBAL_VOLUME       410
#define IDS_TIP_EXIT                411
#define IDS_TIP_INFO                412
#define IDS_TIP_ALL_DEVICES         413
#define IDS_TIP_SAVE_AS_BINARY      414
#define IDS_TIP_MERGE               415

// ---- Controls (a control's text, if localised, is the string of its id) -------
// About (100)
#define IDC_ABOUT_VERSION           1000
#define IDC_ABOUT_LIBRARY_VERSION   1134
#define IDC_ABOUT_NOTICE            1197

// Main window (102)
#define IDC_MODEL_COMBO             1001
#define IDC_TAB                     1002
#define IDC_SAVE                    1016
#define IDC_OPEN                    1017
#define IDC_READ                    1018
#define IDC_WRITE                   1019
#define IDC_NEW                     1020
#define IDC_EXIT                    1021
#define IDC_INFO                    1022
#define IDC_SAVE_AS_BINARY          1028
#define IDC_MERGE                   1029
#define IDC_FW_VERSION              1130
#define IDC_DEVICE_PRESENCE         1211
#define IDC_STATUS_LIST             1135
#define IDC_ALL_DEVICES             1144
#define IDC_SELECT_MODEL            1166

// Keyboard and Keylock pages (130)
#define IDC_KEY_FRAME               1007
#define IDC_VOLUME_BUTTON           1031
#define IDC_LAYER_COMBO             1050
#define IDC_CLEAR_LAYER             1051
#define IDC_NOTIFY_KEYLOCK          1198
#define IDC_COPY_LAYER              1212

// Key definition (144)
#define IDC_TYPE_VIRTUAL_INPUT      1053
#define IDC_TYPE_LAYER              1054
#define IDC_TYPE_OPOS_KEY           1055
#define IDC_FUNCTION_TYPE_GROUP     1080
#define IDC_KEY_LABEL_CAPTION       1230
#define IDC_KEY_LABEL               1231

// List selection (148)
#define IDC_LIST_GROUP              1007
#define IDC_LIST_COMBO              1065
#define IDC_LIST_LABEL              1066
#define IDC_LIST_NUMBER_EDIT        1126

// Virtual input editor (145)
#define IDC_KEYBOARD_PICTURE        1033
#define IDC_MOVE_UP                 1068
#define IDC_SPECIAL_KEYS            1069
#define IDC_MOVE_DOWN               1070
#define IDC_DELETE_ITEM             1071
#define IDC_CLEAR_ALL               1072
#define IDC_PROTECT                 1073
#define IDC_AUTO_REPEAT             1075
#define IDC_LOW_SPEED_REPEAT        1076
#define IDC_APPEND_KEY              1077
#define IDC_SEQUENCE_LIST           1078
#define IDC_SEQUENCE_GROUP          1079
#define IDC_LANGUAGE_COMBO          1090
#define IDC_KEY_SOUND               1114
#define IDC_TYPE_TO_ADD             1213
#define IDC_SOUND_LABEL             1115
#define IDC_SPECIAL_KEYS_GROUP      1190
#define IDC_OPTIONS_GROUP           1191
#define IDC_LANGUAGE_LABEL          1192

// MSR page (149)
#define IDC_TRACK1_READ             1012
#define IDC_TRACK2_READ             1013
#define IDC_TRACK3_READ             1014
#define IDC_TRACK1_ENTER            1023
#define IDC_TRACK2_ENTER            1024
#define IDC_TRACK3_ENTER            1025
#define IDC_OPOS_MODE               1032
#define IDC_READER_TYPE             1052
#define IDC_TRACK1_SUFFIX           1084
#define IDC_TRACK2_SUFFIX           1085
#define IDC_TRACK3_SUFFIX           1086
#define IDC_TRACK1_PREFIX           1088
#define IDC_TRACK2_PREFIX           1089
#define IDC_TRACK3_PREFIX           1090
#define IDC_READING_SEQUENCE        1092
#define IDC_SOUND_OFF               1093
#define IDC_SOUND_ON                1094
#define IDC_REVERSE_ON              1095
#define IDC_REVERSE_OFF             1096
#define IDC_READING_SEQUENCE_GROUP  1097
#define IDC_REVERSE_GROUP           1098
#define IDC_TRACK1_ROW_LABEL        1099
#define IDC_TRACK2_ROW_LABEL        1100
#define IDC_TRACK3_ROW_LABEL        1101
#define IDC_PREFIX_SUFFIX_GROUP     1103
#define IDC_TRACK1_FILTER_LABEL     1106
#define IDC_TRACK2_FILTER_LABEL     1107
#define IDC_TRACK3_FILTER_LABEL     1108
#define IDC_MSR_SOUND_LEVEL         1114
#define IDC_TRACK1_START_LABEL      1120
#define IDC_TRACK2_START_LABEL      1121
#define IDC_TRACK3_START_LABEL      1122
#define IDC_TRACK1_LENGTH_LABEL     1123
#define IDC_TRACK2_LENGTH_LABEL     1124
#define IDC_TRACK3_LENGTH_LABEL     1125
#define IDC_CHANGE_FILTERING        1157
#define IDC_TRACK1_START            1158
#define IDC_TRACK2_START            1159
#define IDC_TRACK3_START            1160
#define IDC_TRACK1_LENGTH           1161
#define IDC_TRACK2_LENGTH           1162
#define IDC_TRACK3_LENGTH           1163
#define IDC_FILTER_GROUP            1164

// Global volume (163)
#define IDC_VOLUME_MUTE             1109
#define IDC_VOLUME_LOW              1110
#define IDC_VOLUME_MIDDLE           1111
#define IDC_VOLUME_HIGH             1112
#define IDC_USE_GLOBAL_SOUND        1113
#define IDC_VOLUME_PROMPT           1195
#define IDC_VOLUME_GROUP            1196

// Device transfer (169)
#define IDC_PROGRESS                1116
#define IDC_TRANSFER_OK             1117
#define IDC_PERCENT                 1119
#define IDC_KEYBOARD_DONE_ICON      1131
#define IDC_MSR_DONE_ICON           1132
#define IDC_KEYLOCK_DONE_ICON       1133
#define IDC_KEYBOARD_PART_LABEL     1136
#define IDC_MSR_PART_LABEL          1137
#define IDC_KEYLOCK_PART_LABEL      1138
#define IDC_KEYBOARD_PART           1139
#define IDC_MSR_PART                1140
#define IDC_KEYLOCK_PART            1141
#define IDC_START                   1142
#define IDC_TRANSFER_CANCEL         1143
#define IDC_TRANSFER_PROMPT         1194
#define IDC_VERIFY_AFTER_WRITE      1210

// Save as binary (190)
#define IDC_SOURCE_PATH             1145
#define IDC_TARGET_PATH             1146
#define IDC_BROWSE_SOURCE           1147
#define IDC_BROWSE_TARGET           1148
#define IDC_KEYBOARD_OFFSET         1149
#define IDC_DUMP_KEYBOARD           1150
#define IDC_MSR_OFFSET              1151
#define IDC_DUMP_MSR                1152
#define IDC_KEYLOCK_OFFSET          1153
#define IDC_DUMP_KEYLOCK            1154
#define IDC_SAVE_BIN_PROMPT         1155
#define IDC_SOURCE_SIZE             1156
#define IDC_DEVICE_ID               1157
#define IDC_MODEL_TYPE              1158
#define IDC_MODEL_TYPE_LABEL        1175
#define IDC_FUNCTION_KEYBOARD       1176
#define IDC_FUNCTION_MSR            1177
#define IDC_FUNCTION_KEYLOCK        1178
#define IDC_FUNCTION_TONE           1179
#define IDC_SOURCE_LABEL            1180
#define IDC_TARGET_LABEL            1181
#define IDC_DUMP_GROUP              1182
#define IDC_OFFSET_LABEL            1183
#define IDC_DEVICE_ID_GROUP         1184
#define IDC_DEVICE_ID_LABEL         1185
#define IDC_FUNCTIONS_GROUP         1186

// Model selection (193)
#define IDC_MODEL_PICTURE           1170
#define IDC_SELECT_MODEL_OK         1117
#define IDC_SELECT_MODEL_CANCEL     1143

// Texts that name things rather than controls
#define IDS_MSR                     1152
#define IDS_POSITION                1199
#define IDS_KEYBOARD_LOCK           1200
#define IDS_LAYER                   1201
#define IDS_TONE_INDICATOR          1214
// The MSR page's lists: reader types and sound levels, in the order of their values
#define IDS_READER_TRACK_2          1215
#define IDS_READER_TRACK_1_2        1216
#define IDS_READER_TRACK_2_3        1217
#define IDS_READER_TRACK_1_2_3      1218
#define IDS_SOUND_MUTE              1219
#define IDS_SOUND_LOW               1220
#define IDS_SOUND_MIDDLE            1221
#define IDS_SOUND_HIGH              1222

// ---- Icons ------------------------------------------------------------------
#define IDR_MAINFRAME               128
#define IDI_READ                    149
#define IDI_WRITE                   150
#define IDI_OPEN                    151
#define IDI_SAVE                    152
#define IDI_NEW                     153
#define IDI_VOLUME_MIXED            156
#define IDI_VOLUME_MUTE             157
#define IDI_VOLUME_LOW              158
#define IDI_VOLUME_MIDDLE           159
#define IDI_VOLUME_HIGH             160
#define IDI_MOVE_DOWN               172
#define IDI_MOVE_UP                 173
#define IDI_APPEND_KEY              175
#define IDI_READ_KEYLOCK            177
#define IDI_READ_MSR                178
#define IDI_WRITE_KEYLOCK           179
#define IDI_WRITE_MSR               180
#define IDI_EXIT                    183
#define IDI_PART_DONE               186
#define IDI_INFO                    187
#define IDI_SAVE_AS_BINARY          189
#define IDI_MERGE                   191

// ---- Bitmaps ------------------------------------------------------------------
#define IDB_BACKGROUND              131
#define IDB_HIT_TEST_KIND0          146
#define IDB_HIT_TEST_KIND1          147
// Keyboard picture of key-name language n is IDB_KEYBOARD_PICTURE_FIRST + n.
#define IDB_KEYBOARD_PICTURE_FIRST  200
#define IDB_KEYBOARD_PICTURE_LAST   210

// ---- Model pictures (resource type "PNG"), chosen by a model's pictureId -----
#define IDP_PICTURE_ALDER           205
#define IDP_PICTURE_LINDEN          206
#define IDP_PICTURE_ASPEN           207
#define IDP_PICTURE_BIRCH           208
#define IDP_PICTURE_CEDAR           209
#define IDP_PICTURE_HAZEL           210
#define IDP_PICTURE_LARCH           211
#define IDP_PICTURE_MAPLE           212
#define IDP_PICTURE_OLIVE           213
#define IDP_PICTURE_ROWAN           214
#define IDP_PICTURE_SPRUCE          215
#define IDP_PICTURE_WILLOW          216
#define IDP_PICTURE_STORK           218

// ---- Printing the key legends and their preview (196) -------------------------
#define IDS_PRINT_KEY_LEGENDS       1260
#define IDS_PREVIEW_KEY_LEGENDS     1261
#define IDS_KEY_LEGENDS_PRINTED     1262
#define IDS_KEY_LEGENDS_NOT_PRINTED 1263
#define IDS_LEGEND_PREVIEW_PAGE     1264
#define IDC_LEGEND_PAGE             1270
#define IDC_LEGEND_PAGE_TEXT        1271
#define IDC_LEGEND_PRINT            1272
#define IDC_LEGEND_PREVIOUS         1273
#define IDC_LEGEND_NEXT             1274
