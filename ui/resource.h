// Control ids and resource names; #defines only, so the resource script can
// include it too.
#pragma once

#define IDC_STAMP        3144
#define IDC_ADD          3145
#define IDC_REMOVE       3146
#define IDC_SAVE         3147
#define IDC_INFO         3148
#define IDC_TODAY        3149
#define IDC_NOW          3150
#define IDC_SET_CREATED  3153
#define IDC_COLLECTIONS  3154
#define IDC_NAME_LABEL   3134
#define IDC_SUMMARY      3135
#define IDC_DATE_LABEL   3136
#define IDC_TIME_LABEL   3137
#define IDC_FILE_LIST    3174
#define IDC_NAME         3184
#define IDC_DATE         3185
#define IDC_TIME         3186
#define IDC_INFO_TEXT    768

#include "zelvan_version.h"   // ZELVAN_VERSION_TEXT, ZELVAN_TITLE (made by CMake)
